// Lists: cInterfaceList shows a vector of rows with a selection, a top row and an optional scroll bar, turns
// clicks on rows into messages to its parent (selection changed, clicked, right-clicked, double-clicked, and
// single-clicked once the double-click time has passed), renames a row in place through an edit field and sorts
// its rows with the comparator the rows supply. cInterfaceListSingle is one column scrolled by rows,
// cInterfaceListMulti fills column after column and scrolls by columns. cListEntry is the plain text row with an
// optional icon and owned or borrowed user data.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui/interface_entry.h"

class Font;
class Sprite;
class cInterfaceEditText;
class cInterfaceScrollBar;

// List flags of the object flag word (0x1 disabled: rows are drawn, clicks ignored).
constexpr uint32_t LIST_SOLID_SCROLL_BAR = 0x200;
constexpr uint32_t LIST_TEXTURED_SCROLL_BAR = 0x400;
constexpr uint32_t LIST_WAITS_FOR_DOUBLE_CLICK = 0x800; // a click counts as single once no second one followed
constexpr uint32_t LIST_TEXTURED_SCROLL_BAR_2 = 0x4000; // single lists: the thumb sprites ending in 2
constexpr uint32_t LIST_RIGHT_KEEPS_SELECTION = 0x8000;

// Who owns a row's user data.
constexpr int32_t LIST_DATA_BORROWED = 0;
constexpr int32_t LIST_DATA_OWNED = 1;       // one block, freed with the row
constexpr int32_t LIST_DATA_OWNED_ARRAY = 2; // an array of bytes, freed with the row

// What the right-click and double-click messages point at.
struct ListRowMessage
{
    int32_t row;
    float rowY;
};

struct ListViewState
{
    int32_t selection;
    int32_t topRow;
};

// Sorts rows: a and b point at two cInterfaceEntry pointers.
using ListCompareFunction = int (*)(const void* a, const void* b);

class cInterfaceList : public cInterfaceEntryContainer
{
public:
    // Width and height in design pixels, scaled for the screen.
    cInterfaceList(cInterfaceObject* parentObject, float listWidth, float listHeight, Font* rowFont,
                   uint32_t listFlags);
    // The rows, the scroll bar and an open rename field.
    ~cInterfaceList() override;

    // To the scroll bar first (unless it is the bar's own report), then what every object handles.
    void HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter) override;
    // The row takes the column width and the row height.
    virtual void AddEntry(cInterfaceEntry* entry);
    // Ownership: LIST_DATA_*; owned data must be plain bytes.
    virtual void AddTextEntry(const char* text, Sprite* icon, void* userData, int32_t ownership);
    virtual void UpdateScrollBar() = 0;
    virtual void Refresh() {}
    virtual void EnsureVisible(int32_t index) = 0;

    // An index out of range is reported and removes nothing.
    void RemoveEntry(int32_t index);
    void RemoveSelectedEntry();
    // Keeps the view to come back to with RestoreView.
    void Clear(bool deleteEntries);
    // flags 0x1: no message.
    void SetSelection(int32_t index, uint32_t selectionFlags);
    cInterfaceEntry* GetSelectedEntry() const { return EntryAt(selection); }
    cInterfaceEntry* GetContextEntry() const { return EntryAt(contextRow); }
    cInterfaceEntry* EntryAt(int32_t index) const;
    int32_t GetEntryCount() const { return static_cast<int32_t>(entries.size()); }
    int32_t FindEntryByData(const void* data) const;
    void GetViewState(ListViewState* out) const;
    void SetViewState(const ListViewState& in);
    void RestoreView();
    void SetRowHeight(float h);
    void SetVisibleRows(int32_t n);
    void SetScrollBarPlacement(float offsetX, float offsetY, float barLength);
    // Opens an edit field on the row; the next drawing of the rows starts the editing.
    void BeginRename(int32_t index);
    // The rows in the order of the first row's comparator; the selected row stays selected.
    void Sort();

    Font* font;
    float rowOffsetX;
    float rowOffsetY;
    float textOffsetX;
    float textOffsetY;
    uint32_t textColour;
    uint32_t selectedTextColour = 0xFF000000;
    uint32_t selectionBarColour;
    uint32_t secondBarColour;
    std::vector<cInterfaceEntry*> entries; // owned
    int32_t topRow = 0;
    int32_t savedTopRow = 0;
    int32_t visibleRows = 0;
    float columnWidth;
    float rowHeight;
    float scrollBarWidth;
    cInterfaceScrollBar* scrollBar = nullptr; // owned
    cInterfaceObject* attachedObject = nullptr;
    cInterfaceEditText* renameField = nullptr; // owned
    int32_t renameRow = -1;
    uint8_t beginRename = 0;
    int32_t selection = 0;
    int32_t previousSelection = 0;
    int32_t currentRow = 0;
    uint32_t singleClickTime = 0;
    int32_t contextRow = -1;

protected:
    bool HasScrollBar() const;
    // Rows from the top row while there are rows and fewer than count are drawn, column after column.
    void RenderEntries(float atX, float atY, int32_t count);
    // The scroll bar's value listener.
    virtual void OnScrollBarMoved() = 0;
    uint32_t OnScrollBarMovedCall(void*, void*);
    // The rename field's end callback.
    uint32_t OnRenameDone(void* sender, void* data);
    // Listens to the bar and owns it.
    void TakeScrollBar(cInterfaceScrollBar* bar);

private:
    // A row's clicks this frame; false when a message changed the rows under the loop.
    bool HandleRowInput(int32_t row, cInterfaceEntry* entry, float rowY);
    // A field that ended its edit is deleted at the next drawing of the rows, never inside its own EndEdit.
    void RetireRenameField();

    std::vector<cInterfaceEditText*> retiredFields_;
};

class cInterfaceListSingle : public cInterfaceList
{
public:
    cInterfaceListSingle(cInterfaceObject* parentObject, float listWidth, float listHeight, Font* rowFont,
                         uint32_t listFlags);
    void Render(float atX, float atY) override;
    void UpdateScrollBar() override;
    void EnsureVisible(int32_t index) override;

protected:
    void OnScrollBarMoved() override;
};

class cInterfaceListMulti : public cInterfaceList
{
public:
    cInterfaceListMulti(cInterfaceObject* parentObject, float listWidth, float listHeight, int32_t columnCount,
                        Font* rowFont, uint32_t listFlags);
    void Render(float atX, float atY) override;
    // The total is in columns.
    void UpdateScrollBar() override;
    void EnsureVisible(int32_t) override {}

    int32_t columns;

protected:
    void OnScrollBarMoved() override;
};

class cListEntry : public cInterfaceEntry
{
public:
    // The list becomes the parent; the text is copied.
    cListEntry(cInterfaceList* list, const char* entryText, Sprite* entryIcon, void* entryData, int32_t ownership);
    // Frees owned user data.
    ~cListEntry() override;

    void Render(float atX, float atY) override { RenderItem(atX, atY, false, false); }
    // The selection bar and the icon and text in the list's colours; grey rows in grey.
    void RenderItem(float atX, float atY, bool selected, bool contextRow) override;
    float GetHeight() const override;
    float GetWidth() const override;
    // Every pair alike here; rows with an order of their own give theirs.
    virtual ListCompareFunction GetCompareFunction() const;

    void SetText(const char* newText);
    const char* GetText() const { return text.c_str(); }

    Sprite* icon;
    int32_t ownershipMode;
    std::string text;
    void* userData;
};
