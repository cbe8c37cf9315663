// The text manager: the list of text tables, table 0 being the language table, and the GetText shortcut.
#pragma once
#include <memory>
#include <vector>

#include "core/text_table.h"

// The language table, read from the working folder, and its table id.
inline constexpr const char* LANGUAGE_TABLE_PATH = "Language\\Language.csv";
inline constexpr int LANGUAGE_TABLE_ID = -1;

class TextManager
{
public:
    // Reads the language table with the columns of language; it becomes table 0.
    explicit TextManager(const char* language);
    ~TextManager();
    TextManager(const TextManager&) = delete;
    TextManager& operator=(const TextManager&) = delete;

    // The index of the table; a table whose id is already listed is dropped and the listed one's index
    // returned.
    int AddTable(std::unique_ptr<cTextTable> table);
    cTextTable* FindTable(int tableId) const;
    int FindTableIndex(int tableId) const;
    int GetTableCount() const { return static_cast<int>(tables.size()); }

    // The table's text of id; "" for a table index outside the list.
    const char* GetText(int id, int tableIndex) const;
    const char* GetPlainText(int id, int tableIndex) const;

private:
    const cTextTable* TableAt(int tableIndex) const;

    std::vector<std::unique_ptr<cTextTable>> tables;
};

// The global text manager's text of id; "" before the text manager exists.
const char* GetText(int id, int tableIndex = 0);
