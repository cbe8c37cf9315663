// Texts fitted to a width with "...".
#include "gfx/text_fit.h"

#include "gfx/font.h"

namespace {

// Shortens names and paths until the font measures them within a width, putting "..." where
// characters were dropped. FitPathToWidth cuts the folder part and keeps the last name whole; a
// path without a separator goes to FitTextToWidth, which drops folders and cuts the end of the
// name. Without a font a text measures 0.
float WidthOf(const Font* font, const std::string& text)
{
    return font ? font->GetTextWidth(text.c_str(), 0) : 0.0f;
}

// Characters dropped from the end of text until its width is at most room.
std::string CutToWidth(std::string text, const Font* font, float room)
{
    while (!text.empty() && WidthOf(font, text) > room)
        text.pop_back();
    return text;
}

} // namespace

void FitTextToWidth(const std::string& text, std::string& out, const Font* font, float width)
{
    const size_t separator = text.find_last_of("\\/");
    const std::string name = separator == std::string::npos ? text : text.substr(separator + 1);
    if (WidthOf(font, name) <= width) {
        out = name;
        return;
    }
    out = CutToWidth(name, font, width - WidthOf(font, "...")) + "...";
}

void FitPathToWidth(const std::string& path, std::string& out, const Font* font, float width)
{
    const size_t separator = path.find_last_of("\\/");
    if (separator == std::string::npos) {
        FitTextToWidth(path, out, font, width);
        return;
    }
    if (WidthOf(font, path) <= width) {
        out = path;
        return;
    }
    // The tail starts at the separator, so C:\maps\town.map may become C:\ma...\town.map. The tail
    // itself is never cut, even when it alone is wider than width.
    const std::string tail = "..." + path.substr(separator);
    out = CutToWidth(path.substr(0, separator), font, width - WidthOf(font, tail)) + tail;
}
