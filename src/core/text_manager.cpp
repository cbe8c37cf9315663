// The text manager's table list and the global text lookup.
#include "core/text_manager.h"

#include "platform/log/debug_log.h"
#include "core/global_scope.h"

// Keeps an owned list of text tables and answers lookups by a table's position in it. The
// constructor adds the language table first, giving it index 0. Tables are only appended, so an
// index from AddTable stays good.
TextManager::TextManager(const char* language)
{
    AddTable(std::make_unique<cCSVTextTable>(LANGUAGE_TABLE_PATH, LANGUAGE_TABLE_ID, language));
}

TextManager::~TextManager() = default;

int TextManager::AddTable(std::unique_ptr<cTextTable> table)
{
    if (!table)
        return -1;
    // Table ids are unique in the list: a second table with a known id is destroyed on return, and
    // the caller gets the first one's index.
    const int listed = FindTableIndex(table->GetTableId());
    if (listed >= 0)
        return listed;
    tables.push_back(std::move(table));
    return static_cast<int>(tables.size()) - 1;
}

cTextTable* TextManager::FindTable(int tableId) const
{
    const int index = FindTableIndex(tableId);
    return index >= 0 ? tables[index].get() : nullptr;
}

int TextManager::FindTableIndex(int tableId) const
{
    for (size_t i = 0; i < tables.size(); ++i)
        if (tables[i]->GetTableId() == tableId)
            return static_cast<int>(i);
    return -1;
}

const cTextTable* TextManager::TableAt(int tableIndex) const
{
    ASSERT(tableIndex >= 0 && tableIndex < GetTableCount());
    // Still guards the vector access if ASSERT lets execution go on.
    if (tableIndex < 0 || tableIndex >= GetTableCount())
        return nullptr;
    return tables[tableIndex].get();
}

const char* TextManager::GetText(int id, int tableIndex) const
{
    const cTextTable* table = TableAt(tableIndex);
    return table ? table->GetText(id) : "";
}

const char* TextManager::GetPlainText(int id, int tableIndex) const
{
    const cTextTable* table = TableAt(tableIndex);
    return table ? table->GetPlainText(id) : "";
}

// Without a manager the text is empty, not null, so callers can format it directly.
const char* GetText(int id, int tableIndex)
{
    const TextManager* manager = GetGlobalScope().textManager;
    return manager ? manager->GetText(id, tableIndex) : "";
}
