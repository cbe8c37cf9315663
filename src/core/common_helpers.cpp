// The common helpers of the screen and of texts: hit tests, clamping, powers of two, size and time texts
// and the single-byte to wide conversion.
#include "core/common_helpers.h"

#include "core/global_scope.h"
#include "core/text_manager.h"

namespace {

// Windows-1251, bytes 0x80 to 0xFF. 0x98 is undefined in the code page and keeps its own value.
constexpr char16_t kUpperCodePoints[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// An x or y of -1 asks for the mouse position.
void ResolveMousePoint(float&, float&)
{
    // TODO(wire): InputState mouse position for a coordinate of -1; until then -1 is a coordinate
}

} // namespace

HRESULT PointInRect(float x, float y, const RectF& rect)
{
    ResolveMousePoint(x, y);
    // Inclusive on both ends, so a point on the edge shared by two touching rectangles hits both.
    const bool inside = x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
    // S_OK is 0, so a caller must compare the result or use SUCCEEDED, not test it as a bool.
    return inside ? S_OK : E_FAIL;
}

HRESULT PointInArea(float x, float y, float left, float top, float width, float height)
{
    ResolveMousePoint(x, y);
    // Half-open ranges: where two areas meet at x = 100, only the right-hand one takes the point
    // at 100, and a zero width or height is never hit.
    const bool inside = x >= left && x < left + width && y >= top && y < top + height;
    return inside ? S_OK : E_FAIL;
}

// Each axis is handled on its own, and a null pointer skips it. With a screen 1000 wide, a box of
// width 200 at x = 900 moves to 800.
void ClampToScreen(float* x, float* y, float width, float height)
{
    const GlobalScope& scope = GetGlobalScope();
    if (x && *x + width > scope.screenWidth)
        *x = scope.screenWidth - width;
    if (y && *y + height > scope.screenHeight)
        *y = scope.screenHeight - height;
}

int NextPowerOfTwo(int n)
{
    // 2^30 is the largest power of two an int holds; past it the doubling below would overflow
    // before reaching n.
    if (n > (1 << 30))
        return -1;
    int power = 1;
    // 100 gives 128 and 64 stays 64; zero and negative n never enter the loop and give 1.
    while (power < n)
        power <<= 1;
    return power;
}

// The limits are 2^10, 2^20 and 2^30 bytes, and each branch divides by its own unit: 1572864 bytes
// show as 1.5 with text 32. Every size below 1024, 0 included, shows as 1.
void FormatFileSize(int64_t bytes, std::string& out)
{
    char text[256];
    const double size = static_cast<double>(bytes);
    if (bytes < 1024)
        std::snprintf(text, sizeof(text), "1%s", GetText(31));
    else if (bytes < 1048576)
        std::snprintf(text, sizeof(text), "%.0f%s", size / 1024.0, GetText(31));
    else if (bytes < 1073741824)
        std::snprintf(text, sizeof(text), "%.1f%s", size / 1048576.0, GetText(32));
    else
        std::snprintf(text, sizeof(text), "%.1f%s", size / 1073741824.0, GetText(33));
    out = text;
}

void FormatTime(int32_t seconds, std::string& out, bool dashesWhenNegative)
{
    if (seconds < 0 && dashesWhenNegative) {
        out = "--:--";
        return;
    }
    char text[32];
    // Minutes never carry into hours: 125 seconds give "02:05" and 3600 give "60:00".
    std::snprintf(text, sizeof(text), "%02.0f:%02.0f", static_cast<double>(seconds / 60),
                  static_cast<double>(seconds % 60));
    out = text;
}

void WidenText(const char* text, std::wstring& out)
{
    // Emptied before the null check, so a null text yields an empty string and not the previous
    // content.
    out.clear();
    if (!text)
        return;
    // Read as unsigned, since a signed char from 0x80 up would be negative and miss the table.
    // Byte 0xC0 takes entry 0x40, which is 0x0410.
    for (const unsigned char* byte = reinterpret_cast<const unsigned char*>(text); *byte; ++byte)
        out.push_back(*byte < 0x80 ? static_cast<wchar_t>(*byte) : static_cast<wchar_t>(kUpperCodePoints[*byte - 0x80]));
}

int NarrowCodePoint(uint32_t codePoint)
{
    if (codePoint < 0x80)
        return static_cast<int>(codePoint);
    // The index found is the byte's distance from 0x80: 0x0410 sits at entry 64 and gives 0xC0.
    for (int i = 0; i < 128; ++i)
        if (kUpperCodePoints[i] == codePoint)
            return 0x80 + i;
    return -1;
}
