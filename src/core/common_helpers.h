// Small helpers many parts share: hit tests, screen clamping, size and time texts, 8-bit texts to wide
// strings, and file and path helpers on program paths (backslashes; files are opened through NativePath).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "d3d9.h"
#include "platform/d3d9/d3dx9_math.h"
#include "platform/win32.h"

struct RectF
{
    float left;
    float top;
    float right;
    float bottom;
};

// Hit tests in screen pixels; an x or y of -1 stands for the mouse position. S_OK inside, E_FAIL outside.
// PointInRect counts all four edges inside.
HRESULT PointInRect(float x, float y, const RectF& rect);
// PointInArea counts the far edges (left + width, top + height) outside.
HRESULT PointInArea(float x, float y, float left, float top, float width, float height);
// Moves a box that sticks out past the right or bottom of the screen back onto it.
void ClampToScreen(float* x, float* y, float width, float height);
// The smallest of 1, 2, 4, ..., 2^30 that is at least n; -1 when n exceeds 2^30.
int NextPowerOfTwo(int n);

// Device helpers. SetClipViewport keeps the viewport it replaces in the saved viewport, then sets the
// box (in screen pixels) cut to the screen; a box without width or height changes nothing more.
void SetClipViewport(float x, float y, float width, float height);
const D3DVIEWPORT9& GetSavedViewport();
// The viewport of the whole main window, depth 0 to 1.
void ResetViewport();
// Back buffer 0 as render target 0 again, after drawing into a texture.
void RestoreBackBuffer();
// A texture-fill callback that makes every texel (u, v, 0, 0): the texture is cleared to alpha 0.
void FillTransparent(D3DXVECTOR4* out, const D3DXVECTOR2* texCoord, const D3DXVECTOR2* texelSize, void* data);

// "1" plus text 31 below 1 KiB, whole KiB with text 31, then tenths of MiB (text 32) and GiB (text 33).
void FormatFileSize(int64_t bytes, std::string& out);
// "mm:ss"; "--:--" for a negative time when dashesWhenNegative is set.
void FormatTime(int32_t seconds, std::string& out, bool dashesWhenNegative);
// Each byte of the single-byte code page (Windows-1251) as its code point.
void WidenText(const char* text, std::wstring& out);
// The byte of the code page that stands for a code point, the reverse of WidenText; -1 for none.
int NarrowCodePoint(uint32_t codePoint);

// A path as the run-time library splits it: drive ("C:"), folder (ending in a separator), name and
// extension (with its dot).
struct PathParts
{
    std::string drive;
    std::string folder;
    std::string name;
    std::string extension;
};
PathParts SplitPath(const std::string& path);

// A file or folder of that path exists.
bool FileExists(const std::string& path);
// The size of the file; -1 when it cannot be opened.
int64_t GetFileSizeByName(const std::string& path);
// The size of an open file; its position does not change. -1 when it cannot be found.
int64_t GetStreamSize(FILE* stream);
// The text after the last '.' is ext, ignoring case; false without a '.'.
bool HasExtension(const std::string& path, const char* ext);
// The path with its extension replaced by ext, in the same folder.
void ChangeExtension(const std::string& path, std::string& out, const char* ext);
// In place: doubled backslashes lose one, '/' becomes '\' and ':' becomes '-'.
void MakeFileNameSafe(std::string& text);
// Creates every level of the path's folder part in turn; true when the folder exists afterwards. The
// compress flag asks for file-system compression of the first new level, which Linux file systems lack.
bool CreateFolders(const std::string& path, bool compress);
// In place: a name ending in four digits counts up (9999 wraps to 0000, the character in front of the
// digits goes); any other name is cut to maxNameLength - 5 characters and gets " 0000".
void NextNumberedName(std::string& path, int maxNameLength);
