// System message boxes in the shape of Win32 MessageBox; headless runs log and never block.
#pragma once
#include "platform/win32.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_ICONSTOP = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONSTOP;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr UINT MB_TOPMOST = 0x00040000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// True when no display can show a message box (SDL's offscreen or dummy video driver, or no display at all).
bool IsHeadless();

// Shows the box and returns the button chosen. Headless, it returns at once with the first button
// (IDOK or IDYES), after the caller has logged what it had to say.
int MessageBox(HWND owner, const char* text, const char* caption, UINT flags);

// The debug log's alert handler: a box titled "Alert" with the stop icon, owned by the alert owner.
void ShowAlert(const char* text);
// The window that owns alerts; the framework sets it while its main window lives.
void SetAlertOwner(HWND window);
