// The program's single-byte code page (Windows-1251) and its code points.
#pragma once
#include <cstdint>
#include <string>

// Each byte of the single-byte code page (Windows-1251) as its code point.
void WidenText(const char* text, std::wstring& out);
// The byte of the code page that stands for a code point, the reverse of WidenText; -1 for none.
int NarrowCodePoint(uint32_t codePoint);
// UTF-8 text (a file name) in the code page; what it cannot show, and bytes that are no UTF-8, become '?'.
std::string NarrowUtf8(const std::string& utf8);
