// The CSV text table: the verbose merge, the language columns, "%app%" and lookups that stay in the table.
#include "core/text_table.h"

#include <strings.h>

#include <algorithm>
#include <string>

#include "platform/log/debug_log.h"

namespace {

const char kVerboseSuffix[] = " Verbose";
const char kAppNameMark[] = "%app%";

// The assertions of an id outside the table name these, so the log reads the same on every build.
constexpr const char* kAssertSource = "TextManager";
constexpr int kAssertIdBelow = 76;
constexpr int kAssertIdAbove = 77;

} // namespace

cCSVTextTable::cCSVTextTable(const char* path, int id, const char* language) : cCSVFile(path), cTextTable(id)
{
    count = rows;
    MergeDetailedTexts();
    SelectLanguage(language);
}

// A detailed tool tip shows the short text, the font's line break "^" and the detailed text.
void cCSVTextTable::MergeDetailedTexts()
{
    if (rows == 0)
        return;
    for (int column = 0; column < columns; ++column) {
        const std::string& name = cells[column][0];
        if (name.find(kVerboseSuffix) != std::string::npos)
            continue;
        const std::string verboseName = name + kVerboseSuffix;
        for (int verbose = 0; verbose < columns; ++verbose) {
            if (cells[verbose][0] != verboseName)
                continue;
            for (int row = 1; row < rows; ++row) {
                std::string& detailed = cells[verbose][row];
                const std::string& text = cells[column][row];
                if (!text.empty() && !detailed.empty())
                    detailed = text + "^" + detailed;
            }
            break;
        }
    }
}

void cCSVTextTable::SelectLanguage(const char* language)
{
    const std::string name = language ? language : "";
    const std::string verboseName = name + kVerboseSuffix;
    languageColumn = 0;
    int verboseColumn = -1;
    bool found = false;
    for (int column = 0; column < columns && rows > 0; ++column) {
        const char* header = cells[column][0].c_str();
        if (!found && strcasecmp(header, name.c_str()) == 0) {
            languageColumn = column;
            found = true;
        }
        if (verboseColumn < 0 && strcasecmp(header, verboseName.c_str()) == 0)
            verboseColumn = column;
    }
    detailedColumn = verboseColumn >= 0 ? verboseColumn : languageColumn;
}

void cCSVTextTable::ApplyAppName(const char* appName)
{
    ASSERT(appName != nullptr);
    if (!appName)
        return;
    const size_t markLength = sizeof(kAppNameMark) - 1;
    for (std::vector<std::string>& column : cells)
        for (std::string& cell : column) {
            const size_t at = cell.find(kAppNameMark);
            if (at != std::string::npos)
                cell.replace(at, markLength, appName);
        }
}

int cCSVTextTable::RowOf(int id) const
{
    if (id < 0)
        AssertFailure(kAssertSource, kAssertIdBelow);
    if (id >= rows - 1)
        AssertFailure(kAssertSource, kAssertIdAbove);
    if (rows < 2)
        return 0;
    return std::clamp(id + 1, 1, rows - 1);
}

const char* cCSVTextTable::GetTextForToolTipMode(int id, int toolTipMode) const
{
    const int row = RowOf(id);
    if (row == 0)
        return "";
    if (toolTipMode == 2) {
        const char* detailed = GetCell(detailedColumn, row);
        if (*detailed)
            return detailed;
    }
    return GetCell(languageColumn, row);
}

const char* cCSVTextTable::GetText(int id) const
{
    // TODO(wire): cToolTipBodge's mode (its copy of SETTING_TOOL_TIPS) in place of 2, that setting's default
    return GetTextForToolTipMode(id, 2);
}

const char* cCSVTextTable::GetPlainText(int id) const
{
    return GetTextForToolTipMode(id, 0);
}
