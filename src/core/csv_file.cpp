// The CSV reader: quoted fields with doubled quotes, short rows padded with empty texts.
#include "core/csv_file.h"

#include <string_view>

#include "core/file_io.h"

namespace {

enum class FieldEnd { Comma, LineEnd, TextEnd };

// The whole file with CR LF turned into LF (a lone CR stays).
bool LoadText(const char* path, std::string& text)
{
    text.clear();
    FileIO file;
    if (!path || !file.Load(path, "rt"))
        return false;
    text.assign(reinterpret_cast<const char*>(file.GetData()), file.GetSize());
    return true;
}

void PutFieldChar(std::string* out, char c)
{
    if (!out)
        return;
    // The code page's one-character ellipsis is spelt out, so fonts without it still show it.
    if (static_cast<unsigned char>(c) == 0x85)
        out->append("...");
    else
        out->push_back(c);
}

// Reads the field at pos into out (when given) and moves pos past it and its separator. A quoted field
// runs to its closing quote; one without a closing quote ends at the line end and keeps all it holds.
// Fields never run past a line end, so each line stays one row.
FieldEnd ReadField(std::string_view text, size_t& pos, std::string* out)
{
    if (out)
        out->clear();
    size_t i = pos;
    if (i < text.size() && text[i] == '"') {
        ++i;
        while (i < text.size() && text[i] != '\n') {
            if (text[i] == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    PutFieldChar(out, '"');
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            PutFieldChar(out, text[i++]);
        }
    }
    while (i < text.size() && text[i] != ',' && text[i] != '\n') {
        if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') {
            PutFieldChar(out, '"');
            i += 2;
            continue;
        }
        PutFieldChar(out, text[i++]);
    }
    if (i >= text.size()) {
        pos = i;
        return FieldEnd::TextEnd;
    }
    pos = i + 1;
    return text[i] == ',' ? FieldEnd::Comma : FieldEnd::LineEnd;
}

int CountColumns(std::string_view text)
{
    if (text.empty() || text[0] == '\n')
        return 0;
    int count = 1;
    size_t pos = 0;
    while (ReadField(text, pos, nullptr) == FieldEnd::Comma)
        ++count;
    return count;
}

int CountRows(std::string_view text)
{
    int count = 0;
    for (char c : text)
        if (c == '\n')
            ++count;
    if (!text.empty() && text.back() != '\n')
        ++count;
    return count;
}

} // namespace

cCSVFile::cCSVFile(const char* path)
{
    std::string text;
    if (!LoadText(path, text))
        return;
    columns = CountColumns(text);
    rows = CountRows(text);
    // Each row keeps only the fields its line holds, so the cells never outgrow the file.
    cells.resize(static_cast<size_t>(rows));

    size_t pos = 0;
    for (std::vector<std::string>& row : cells) {
        bool lineOpen = true;
        while (lineOpen && static_cast<int>(row.size()) < columns) {
            row.emplace_back();
            lineOpen = ReadField(text, pos, &row.back()) == FieldEnd::Comma;
        }
        while (lineOpen)
            lineOpen = ReadField(text, pos, nullptr) == FieldEnd::Comma;
    }
}

cCSVFile::~cCSVFile() = default;

const char* cCSVFile::GetCell(int column, int row) const
{
    if (column < 0 || column >= columns || row < 0 || row >= rows)
        return "";
    const std::vector<std::string>& line = cells[static_cast<size_t>(row)];
    return static_cast<size_t>(column) < line.size() ? line[static_cast<size_t>(column)].c_str() : "";
}
