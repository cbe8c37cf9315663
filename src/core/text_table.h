// Numbered text tables: the interface every table offers, and the one read from a CSV file with a column
// per language and optional " Verbose" columns of detailed texts for tool tips.
#pragma once
#include "core/csv_file.h"

class cTextTable
{
public:
    explicit cTextTable(int id) : tableId(id) {}
    virtual ~cTextTable() = default;

    // Puts the application name in place of the first "%app%" of every text.
    virtual void ApplyAppName(const char* appName) = 0;
    // The text of id, the detailed one when tool tips are detailed; never null.
    virtual const char* GetText(int id) const = 0;
    // The text of id, never the detailed one; never null.
    virtual const char* GetPlainText(int id) const = 0;

    int GetCount() const { return count; }
    int GetTableId() const { return tableId; }

protected:
    int count = 0;
    int tableId;
};

class cCSVTextTable : public cCSVFile, public cTextTable
{
public:
    // Row 0 names the columns; text id N is row N + 1. The language chooses the columns.
    cCSVTextTable(const char* path, int tableId, const char* language);

    // Language column: the one named language, ignoring case (column 0 when none is); detailed column:
    // the one named language + " Verbose", or the language column when there is none.
    void SelectLanguage(const char* language);

    void ApplyAppName(const char* appName) override;
    const char* GetText(int id) const override;
    const char* GetPlainText(int id) const override;
    // The text of id as a tool tip mode shows it: mode 2 (detailed) prefers a non-empty detailed cell.
    const char* GetTextForToolTipMode(int id, int toolTipMode) const;

    int GetLanguageColumn() const { return languageColumn; }
    int GetDetailedColumn() const { return detailedColumn; }

private:
    void MergeDetailedTexts();
    // The data row of id, kept within the table; 0 when the table has no data rows.
    int RowOf(int id) const;

    int languageColumn = 0;
    int detailedColumn = 0;
};
