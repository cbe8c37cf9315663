// The program's single-byte code page (Windows-1251) and its code points.
#pragma once
#include <cstdint>
#include <string>

// Each byte of the single-byte code page (Windows-1251) as its code point.
void WidenText(const char* text, std::wstring& out);
// The byte of the code page that stands for a code point, the reverse of WidenText; -1 for none.
int NarrowCodePoint(uint32_t codePoint);
