// Texts shortened with "..." to fit a width in a font: a file's name, and a path that keeps its file name.
#pragma once
#include <string>

class Font;

// The part after the last separator ('\' or '/'), or the whole text; when it is wider than width, characters go
// from its end until it fits with "..." appended.
void FitTextToWidth(const std::string& text, std::string& out, const Font* font, float width);
// The whole path when it fits; else the folder is shortened from its end and "..." + the separator + the name
// follows, so the file name stays whole. Without a separator FitTextToWidth.
void FitPathToWidth(const std::string& path, std::string& out, const Font* font, float width);
