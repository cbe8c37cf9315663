// The CSV text table: the verbose merge, the language columns, "%app%" and lookups that stay in the table.
#include "core/text_table.h"

#include <strings.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/global_scope.h"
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
    // One pass over the header finds every column's detailed column, however wide the header is; the
    // first column of a name wins, as everywhere else in the table.
    std::unordered_map<std::string_view, int> columnOfName;
    for (int column = columns - 1; column >= 0; --column)
        columnOfName[GetCell(column, 0)] = column;
    // A detailed column takes the text of one language column only: a second column of the same
    // language name would otherwise stack its texts in front of the first.
    std::vector<bool> merged(static_cast<size_t>(columns), false);
    for (int column = 0; column < columns; ++column) {
        const std::string name = GetCell(column, 0);
        if (name.find(kVerboseSuffix) != std::string::npos)
            continue;
        const auto found = columnOfName.find(name + kVerboseSuffix);
        if (found == columnOfName.end() || merged[static_cast<size_t>(found->second)])
            continue;
        const int verbose = found->second;
        merged[static_cast<size_t>(verbose)] = true;
        for (int row = 1; row < rows; ++row) {
            std::vector<std::string>& line = cells[static_cast<size_t>(row)];
            if (static_cast<size_t>(std::max(column, verbose)) >= line.size())
                continue;
            std::string& detailed = line[static_cast<size_t>(verbose)];
            const std::string& text = line[static_cast<size_t>(column)];
            if (!text.empty() && !detailed.empty())
                detailed = text + "^" + detailed;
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
        const char* header = GetCell(column, 0);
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
    for (std::vector<std::string>& row : cells)
        for (std::string& cell : row) {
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
    // The tool tip keeps a copy of the "Tool Tips" setting; without a scope, the setting's default.
    const GlobalScope* scope = GlobalScopeOrNull();
    return GetTextForToolTipMode(id, scope ? static_cast<int>(scope->toolTip.mode) : TOOLTIP_MODE_OWN_LINE);
}

const char* cCSVTextTable::GetPlainText(int id) const
{
    return GetTextForToolTipMode(id, 0);
}
