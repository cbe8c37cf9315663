// Lists: rows and their ownership, the selection and the view, the rows' clicks and their messages, in-place
// rename with its deferred deletion, sorting, and the single and multi-column forms.
//
// Index:
//   [SECTION] Rows
//   [SECTION] The list
//   [SECTION] Drawing and clicks
//   [SECTION] Rename and sort
//   [SECTION] Single and multi-column lists
#include "ui/interface_list.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/app_settings.h"
#include "core/global_scope.h"
#include "core/input_state.h"
#include "core/screen_scale.h"
#include "core/tfunctor.h"
#include "gfx/batch_renderer.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "platform/log/debug_log.h"
#include "platform/time/timer.h"
#include "ui/interface_scroll_bar.h"
#include "ui/interface_text.h"

namespace {

int CompareNothing(const void*, const void*)
{
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Rows
// ---------------------------------------------------------------------------------------------------------------

cListEntry::cListEntry(cInterfaceList* list, const char* entryText, Sprite* entryIcon, void* entryData,
                       int32_t ownership)
    : cInterfaceEntry(list), icon(entryIcon), ownershipMode(ownership), text(entryText ? entryText : ""),
      userData(entryData)
{
}

// The mode must match how the data was made: LIST_DATA_OWNED goes through the global operator
// delete, which runs no destructor, and LIST_DATA_OWNED_ARRAY needs a uint8_t array from new[].
// With another value the data stays the caller's.
cListEntry::~cListEntry()
{
    if (ownershipMode == LIST_DATA_OWNED)
        ::operator delete(userData);
    else if (ownershipMode == LIST_DATA_OWNED_ARRAY)
        delete[] static_cast<uint8_t*>(userData);
    userData = nullptr;
}

void cListEntry::SetText(const char* newText)
{
    text = newText ? newText : "";
}

float cListEntry::GetHeight() const
{
    return icon ? static_cast<float>(icon->GetHeight()) : 1.0f;
}

float cListEntry::GetWidth() const
{
    return icon ? static_cast<float>(icon->GetWidth()) : 1.0f;
}

ListCompareFunction cListEntry::GetCompareFunction() const
{
    return CompareNothing;
}

void cListEntry::RenderItem(float atX, float atY, bool selected, bool)
{
    x = atX;
    y = atY;
    // Colours and font come from the list, so a row whose parent is no cInterfaceList asserts and
    // draws nothing.
    auto* list = dynamic_cast<cInterfaceList*>(parent);
    if (!list) {
        ASSERT_AT(false, "InterfaceList", 68);
        return;
    }
    uint32_t colour = selected ? list->selectedTextColour : list->textColour;
    if (selected)
        FillRect(atX, atY, width, height, list->selectionBarColour);
    // Tested after the selection, so a greyed row that is selected keeps its bar but has grey
    // text.
    if (HasFlags(OBJ_GREYED))
        colour = kGreyColour;
    float textX = atX;
    if (icon) {
        icon->Draw(atX + ScaledX(2.0f), atY + ScaledY(1.0f), colour);
        textX += static_cast<float>(icon->GetWidth());
    }
    if (list->font)
        list->font->DrawText(textX + ScaledX(2.0f), atY, text.c_str(), colour, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The list
// ---------------------------------------------------------------------------------------------------------------

cInterfaceList::cInterfaceList(cInterfaceObject* parentObject, float listWidth, float listHeight, Font* rowFont,
                               uint32_t listFlags)
    : cInterfaceEntryContainer(parentObject), font(rowFont), rowOffsetX(0.0f), rowOffsetY(0.0f),
      textOffsetX(0.0f), textOffsetY(0.0f), textColour(g_ColourLCD), selectionBarColour(g_ColourLCD),
      secondBarColour(g_DarkColourLCD)
{
    flags = listFlags;
    width = listWidth;
    height = listHeight;
    if (GlobalScope* scope = GlobalScopeOrNull()) {
        scope->resolution.ScalePoint(&width, &height);
        if (scope->appSettings) {
            rowOffsetX = textOffsetX = ScaledX(scope->appSettings->GetListEntryOffsetX());
            rowOffsetY = textOffsetY = ScaledY(scope->appSettings->GetListEntryOffsetY());
        }
    }
    const float lineHeight = font ? font->lineHeight : 0.0f;
    // With a line height of 15 and ScaledY(5.0f) giving 5, a row is 20 high, and a list 210 high
    // shows floor(210 / 20) = 10 rows; a part of a row is not counted.
    rowHeight = lineHeight + ScaledY(5.0f);
    scrollBarWidth = lineHeight - ScaledX(2.0f);
    visibleRows = static_cast<int32_t>(std::floor(height / rowHeight));
    columnWidth = width;
}

cInterfaceList::~cInterfaceList()
{
    // The bar goes first: its listener would reach the derived list, which is gone by now.
    delete scrollBar;
    // Clear tests this pointer and would otherwise call the deleted bar.
    scrollBar = nullptr;
    // Deletes the rows and moves an open rename field to retiredFields_, so it must come before
    // the loop that deletes those.
    Clear(true);
    delete renameField;
    for (cInterfaceEditText* field : retiredFields_)
        delete field;
}

bool cInterfaceList::HasScrollBar() const
{
    return scrollBar != nullptr;
}

void cInterfaceList::TakeScrollBar(cInterfaceScrollBar* bar)
{
    delete scrollBar;
    scrollBar = bar;
    scrollBar->SetValueListener(new TSpecificFunctor<cInterfaceList>(this, &cInterfaceList::OnScrollBarMovedCall));
}

uint32_t cInterfaceList::OnScrollBarMovedCall(void*, void*)
{
    OnScrollBarMoved();
    return 0;
}

void cInterfaceList::HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter)
{
    if (scrollBar && sender != scrollBar)
        SendMessage(sender, scrollBar, message, parameter);
    cInterfaceEntryContainer::HandleMessage(sender, message, parameter);
}

// The list owns the row from here on; RemoveEntry and Clear(true) delete it. The row takes the
// column width and row height of this moment, so SetRowHeight does not reach rows already added.
void cInterfaceList::AddEntry(cInterfaceEntry* entry)
{
    if (!entry)
        return;
    entry->width = columnWidth;
    entry->height = rowHeight;
    entries.push_back(entry);
    UpdateScrollBar();
}

void cInterfaceList::AddTextEntry(const char* text, Sprite* icon, void* userData, int32_t ownership)
{
    AddEntry(new cListEntry(this, text, icon, userData, ownership));
}

cInterfaceEntry* cInterfaceList::EntryAt(int32_t index) const
{
    return index >= 0 && index < GetEntryCount() ? entries[static_cast<size_t>(index)] : nullptr;
}

void cInterfaceList::RemoveEntry(int32_t index)
{
    ASSERT_AT(index >= 0, "InterfaceList", 174);
    ASSERT_AT(index < GetEntryCount(), "InterfaceList", 175);
    cInterfaceEntry* removed = EntryAt(index);
    if (!removed)
        return;
    // A rename of that row has nothing left to rename; one below it follows its row up.
    if (renameField && renameRow == index)
        RetireRenameField();
    else if (renameRow > index)
        --renameRow;
    // Erases by pointer, so a row added twice loses both places before its one deletion.
    entries.erase(std::remove(entries.begin(), entries.end(), removed), entries.end());
    delete removed;
    // The index stays unless it passed the end: with 3 rows and the last selected, removing one
    // gives 1, and removing the only row gives -1.
    selection = std::min(selection, GetEntryCount() - 1);
    if (contextRow >= GetEntryCount())
        contextRow = -1;
    UpdateScrollBar();
}

void cInterfaceList::RemoveSelectedEntry()
{
    if (selection != -1)
        RemoveEntry(selection);
}

// With false the rows live on and the caller must keep them, as Sort does; an open rename field
// then stays too. With true the field is retired, not deleted, as the call may come from inside
// its EndEdit.
void cInterfaceList::Clear(bool deleteEntries)
{
    if (deleteEntries) {
        RetireRenameField();
        for (cInterfaceEntry* entry : entries)
            delete entry;
    }
    entries.clear();
    // Saved before the reset, for RestoreView: selection 7 and top row 5 become 0 and 0 here and
    // can come back once the list is refilled.
    previousSelection = selection;
    savedTopRow = topRow;
    selection = 0;
    topRow = 0;
    if (scrollBar)
        scrollBar->SetRange(0, 0, -1);
}

// Bit 0x1 keeps the parent from being told. The index is taken as it is. Selecting the selected
// row again still sends the message, with previousSelection equal to the selection.
void cInterfaceList::SetSelection(int32_t index, uint32_t selectionFlags)
{
    previousSelection = selection;
    selection = index;
    if (!(selectionFlags & 0x1))
        SendMessage(this, parent, MSG_SELECTION_CHANGED, reinterpret_cast<uintptr_t>(&previousSelection));
}

int32_t cInterfaceList::FindEntryByData(const void* data) const
{
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto* row = dynamic_cast<const cListEntry*>(entries[i]);
        if (row && row->userData == data)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void cInterfaceList::GetViewState(ListViewState* out) const
{
    out->selection = selection;
    out->topRow = topRow;
}

void cInterfaceList::SetViewState(const ListViewState& in)
{
    selection = in.selection;
    topRow = in.topRow;
    if (scrollBar)
        scrollBar->SetRange(-1, static_cast<float>(topRow), -1);
}

// To be called after the rows are back. A SetSelection since Clear has replaced previousSelection,
// and then that value is restored.
void cInterfaceList::RestoreView()
{
    SetViewState(ListViewState{previousSelection, savedTopRow});
}

void cInterfaceList::SetRowHeight(float h)
{
    // Written so that NaN is refused as well as zero and below, which would spoil the division.
    if (!(h > 0.0f))
        return;
    rowHeight = h;
    visibleRows = static_cast<int32_t>(std::floor(height / h));
}

void cInterfaceList::SetVisibleRows(int32_t n)
{
    visibleRows = n;
    if (scrollBar)
        scrollBar->SetRange(-1, -1, static_cast<float>(n));
}

void cInterfaceList::SetScrollBarPlacement(float offsetX, float offsetY, float barLength)
{
    if (!scrollBar)
        return;
    scrollBar->drawOffsetX = offsetX;
    scrollBar->drawOffsetY = offsetY;
    scrollBar->SetLength(barLength);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Drawing and clicks
// ---------------------------------------------------------------------------------------------------------------

void cInterfaceList::RenderEntries(float atX, float atY, int32_t count)
{
    // Fields that ended their edit in an earlier frame have returned from it by now.
    for (cInterfaceEditText* field : retiredFields_)
        delete field;
    retiredFields_.clear();
    // A list too short for one row still draws one a column.
    const int32_t rowsPerColumn = std::max(1, visibleRows);
    float rowX = atX;
    float rowY = atY;
    int32_t drawn = 0;
    // The count and the top row are read anew each turn, since a handler can change them. With top
    // row 5, count 10 and 12 rows, rows 5 to 11 are drawn.
    for (int32_t i = topRow; i < topRow + count && i < GetEntryCount(); ++i) {
        cInterfaceEntry* entry = entries[static_cast<size_t>(i)];
        if (!entry) {
            ASSERT_AT(false, "InterfaceList", 269);
            continue;
        }
        currentRow = i;
        entry->RenderBackground(rowX, rowY);
        entry->x = rowX + rowOffsetX;
        entry->y = rowY + rowOffsetY;
        if (i == renameRow && renameField) {
            // Render can end the edit and so retire this field or put another in renameField; the
            // copy lets the test below tell them apart.
            cInterfaceEditText* field = renameField;
            field->Render(rowX + rowOffsetX, rowY + rowOffsetY);
            // A field the parent opened while this one ended begins when its own row is drawn, after the keys
            // that ended this one.
            if (beginRename && field == renameField) {
                field->BeginEdit();
                beginRename = 0;
            }
        } else {
            entry->RenderItem(rowX + rowOffsetX, rowY + rowOffsetY, i == selection, i == contextRow);
        }
        // A disabled list is drawn but hears no clicks. False means the rows changed under the
        // loop, so drawing stops for this frame and the click timer is left for the next.
        if (!HasFlags(OBJ_DISABLED) && !HandleRowInput(i, entry, rowY))
            return;
        rowY += rowHeight;
        // With 4 visible rows and the view at the top, rows 0 to 3 fill the first column and row 4
        // starts at the top of the next.
        if (++drawn % rowsPerColumn == 0) {
            rowY = atY;
            rowX += columnWidth;
        }
    }
    if (HasFlags(LIST_WAITS_FOR_DOUBLE_CLICK) && singleClickTime != 0) {
        // Unsigned, so the wrap of timeGetTime does no harm: from 0xFFFFFFF0 to 0x10 is 32 ms. A
        // start time of 0 means that no click waits.
        const uint32_t waited = timeGetTime() - singleClickTime;
        const uint32_t doubleClickTime = GetGlobalScope().inputState.left.doubleClickTime;
        if (waited >= doubleClickTime) {
            singleClickTime = 0;
            SendMessage(this, parent, MSG_ENTRY_SINGLE_CLICKED, 0);
        } else {
            // No second click came with input: the single click is told when its time is up.
            GetGlobalScope().frameDemand.RequestFrameAt(singleClickTime + doubleClickTime);
        }
    }
}

// Returns false when the parent changed the rows on a message, which is found by comparing
// pointers only, since the entry may be deleted by then. The row message is a local, so a parent
// must copy what it wants to keep of it.
bool cInterfaceList::HandleRowInput(int32_t row, cInterfaceEntry* entry, float rowY)
{
    if (!entry->IsMouseOver())
        return true;
    InputState& input = GetGlobalScope().inputState;
    MouseButton& left = input.GetLeftButton();
    const bool leftPressed = left.JustPressed() != 0;
    const bool rightPressed = input.GetRightButton().JustPressed() != 0;
    const bool doubleClick = leftPressed && left.IsDoubleClick() != 0;
    // A parent may rebuild the rows when it hears of a click: then the loop over them stops.
    auto rowsStand = [&] { return EntryAt(row) == entry; };
    ListRowMessage message{row, rowY};
    if (leftPressed) {
        SetSelection(row, 0);
        if (!rowsStand())
            return false;
        // At least 1, because 0 stands for no waiting click and timeGetTime can return 0.
        if (HasFlags(LIST_WAITS_FOR_DOUBLE_CLICK))
            singleClickTime = std::max<uint32_t>(1, timeGetTime());
        else
            SendMessage(this, parent, MSG_ENTRY_CLICKED, reinterpret_cast<uintptr_t>(&previousSelection));
        if (!rowsStand())
            return false;
    }
    if (rightPressed) {
        if (!HasFlags(LIST_RIGHT_KEEPS_SELECTION))
            SetSelection(row, 0);
        contextRow = row;
        SendMessage(this, parent, MSG_ENTRY_RIGHT_CLICKED, reinterpret_cast<uintptr_t>(&message));
        if (!rowsStand())
            return false;
    }
    // The press above has selected this row, so the two differ only when the parent moved the
    // selection meanwhile.
    if (doubleClick && row == selection) {
        SendMessage(this, parent, MSG_SELECTION_CHANGED, reinterpret_cast<uintptr_t>(&previousSelection));
        // The second press has just started the wait again above, so it is dropped here and no
        // single click follows the double one.
        if (HasFlags(LIST_WAITS_FOR_DOUBLE_CLICK))
            singleClickTime = 0;
        SendMessage(this, parent, MSG_ENTRY_DOUBLE_CLICKED, reinterpret_cast<uintptr_t>(&message));
        if (!rowsStand())
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Rename and sort
// ---------------------------------------------------------------------------------------------------------------

void cInterfaceList::RetireRenameField()
{
    if (!renameField)
        return;
    // Any of them may still be inside its own EndEdit.
    retiredFields_.push_back(renameField);
    // renameRow keeps its value, as OnRenameDone reads it after this call.
    renameField = nullptr;
    beginRename = 0;
}

void cInterfaceList::BeginRename(int32_t index)
{
    const bool valid = index >= 0 && index < GetEntryCount();
    ASSERT_AT(valid, "InterfaceList", 248);
    if (!valid)
        return;
    // An edit still open is dropped without a message: its field is no longer renameField, so
    // OnRenameDone ignores its end.
    RetireRenameField();
    renameRow = index;
    const auto* row = dynamic_cast<const cListEntry*>(entries[static_cast<size_t>(index)]);
    renameField = new cInterfaceEditText(row ? row->GetText() : "", font, columnWidth, textColour, 0,
                                         new TSpecificFunctor<cInterfaceList>(this, &cInterfaceList::OnRenameDone));
    renameField->flags |= EDIT_ENTER_ENDS | EDIT_WIDTH_LIMIT;
    // The edit itself begins in RenderEntries once the row is drawn, so a row outside the view
    // waits until it is scrolled in.
    beginRename = 1;
}

uint32_t cInterfaceList::OnRenameDone(void* sender, void*)
{
    auto* field = static_cast<cInterfaceEditText*>(sender);
    if (!field || field != renameField)
        return 0;
    // Called from inside the field's EndEdit: it is deleted at the next drawing of the rows.
    RetireRenameField();
    // Copied, because a parent that redraws the list on the message would delete the retired field
    // and its text.
    const std::string renamed = field->GetText();
    // Looked up before the message, while the index still fits. The text is set after it, so the
    // parent can still read the old name from the row.
    cInterfaceEntry* row = EntryAt(renameRow);
    SendMessage(this, parent, MSG_ENTRY_RENAMED, reinterpret_cast<uintptr_t>(renamed.c_str()));
    // The parent may have rebuilt the rows, or begun another rename, on hearing it.
    if (std::find(entries.begin(), entries.end(), row) != entries.end())
        if (auto* text = dynamic_cast<cListEntry*>(row))
            text->SetText(renamed.c_str());
    return 0;
}

void cInterfaceList::Sort()
{
    if (entries.empty())
        return;
    // The first row's function orders the whole list, so it has to cope with each kind of row in
    // it.
    const auto* first = dynamic_cast<const cListEntry*>(entries.front());
    const ListCompareFunction compare = first ? first->GetCompareFunction() : nullptr;
    if (!compare)
        return;
    cInterfaceEntry* selected = GetSelectedEntry();
    cInterfaceEntry* renamed = renameField ? EntryAt(renameRow) : nullptr;
    const int32_t keptSelection = selection;
    std::vector<cInterfaceEntry*> sorted = entries;
    // qsort hands the function the addresses of the elements, so it gets pointers to
    // cInterfaceEntry pointers, not rows.
    std::qsort(sorted.data(), sorted.size(), sizeof(cInterfaceEntry*), compare);
    // Also puts the top row back to 0 and overwrites the view that RestoreView would use.
    Clear(false);
    for (cInterfaceEntry* entry : sorted)
        AddEntry(entry);
    UpdateScrollBar();
    // The selection stays on its row, wherever the order put it.
    const auto indexOf = [&](cInterfaceEntry* entry) {
        return static_cast<int32_t>(std::find(entries.begin(), entries.end(), entry) - entries.begin());
    };
    // With rows C, A, B and B selected, the selection goes from 2 to 1, without a message to the
    // parent. An index that had no row, such as -1, is put back, as Clear set it to 0.
    selection = selected ? indexOf(selected) : keptSelection;
    if (renamed)
        renameRow = indexOf(renamed);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Single and multi-column lists
// ---------------------------------------------------------------------------------------------------------------

cInterfaceListSingle::cInterfaceListSingle(cInterfaceObject* parentObject, float listWidth, float listHeight,
                                           Font* rowFont, uint32_t listFlags)
    : cInterfaceList(parentObject, listWidth, listHeight, rowFont, listFlags)
{
    // The solid bar takes room from the rows: width 300, bar 13 and a gap of 2 leave 285. The
    // textured bars take none.
    if (HasFlags(LIST_SOLID_SCROLL_BAR))
        columnWidth = width - scrollBarWidth - ScaledX(2.0f);
    const auto rows = static_cast<float>(visibleRows);
    if (HasFlags(LIST_TEXTURED_SCROLL_BAR)) {
        TakeScrollBar(new cInterfaceScrollBarVerticalTextured(this, 1, rows, 0, height, ""));
    } else if (HasFlags(LIST_SOLID_SCROLL_BAR)) {
        TakeScrollBar(new cInterfaceScrollBarVerticalSolid(this, 1, rows, 0, height, "", scrollBarWidth));
    } else if (HasFlags(LIST_TEXTURED_SCROLL_BAR_2)) {
        auto* bar = new cInterfaceScrollBarVerticalTextured(this, 1, rows, 0, height, "");
        bar->SetSprites("ScrollBarVertTop2", "ScrollBarVertMiddle2", "ScrollBarVertBottom2");
        TakeScrollBar(bar);
    }
}

void cInterfaceListSingle::Render(float atX, float atY)
{
    x = atX;
    y = atY;
    float rowsX = atX;
    if (scrollBar) {
        scrollBar->Render(atX, atY);
        // The solid bar stands on the left and moves the rows to its right.
        if (HasFlags(LIST_SOLID_SCROLL_BAR))
            rowsX += scrollBarWidth + ScaledX(2.0f);
    }
    RenderEntries(rowsX, atY, visibleRows);
    if (attachedObject)
        attachedObject->Render(rowsX + width, atY);
}

void cInterfaceListSingle::UpdateScrollBar()
{
    if (scrollBar)
        scrollBar->SetRange(static_cast<float>(GetEntryCount()), -1, -1);
}

// Moves the view as little as needed. With 10 visible rows, top row 0 and index 15 the top row
// becomes 15 - 10 + 1 = 6, which puts row 15 last; a row already in view leaves it alone. In an
// empty list the index becomes 0.
void cInterfaceListSingle::EnsureVisible(int32_t index)
{
    index = std::clamp(index, 0, std::max(GetEntryCount() - 1, 0));
    if (index < topRow)
        topRow = index;
    else if (index >= topRow + visibleRows)
        topRow = std::max(0, index - visibleRows + 1);
    if (scrollBar)
        scrollBar->SetValue(static_cast<float>(topRow), 0);
}

void cInterfaceListSingle::OnScrollBarMoved()
{
    // The bar counts in rows, and a part of a row is cut off: 4.8 gives row 4.
    topRow = static_cast<int32_t>(std::trunc(scrollBar->value));
}

cInterfaceListMulti::cInterfaceListMulti(cInterfaceObject* parentObject, float listWidth, float listHeight,
                                         int32_t columnCount, Font* rowFont, uint32_t listFlags)
    : cInterfaceList(parentObject, listWidth, listHeight, rowFont, listFlags), columns(columnCount)
{
    ASSERT_AT(columns >= 2, "InterfaceList", 643);
    // Keeps the division by columns below from dividing by zero when the assert lets a bad count
    // pass.
    columns = std::max(1, columns);
    // One row's height is given up for the bar, which Render draws below the last row.
    if (HasFlags(LIST_SOLID_SCROLL_BAR))
        visibleRows = std::max(0, visibleRows - 1);
    columnWidth = std::floor(width / static_cast<float>(columns)) - ScaledX(5.0f);
    const auto shown = static_cast<float>(columns);
    if (HasFlags(LIST_TEXTURED_SCROLL_BAR))
        TakeScrollBar(new cInterfaceScrollBarHorizontalTextured(this, 1, shown, 0, width, ""));
    else if (HasFlags(LIST_SOLID_SCROLL_BAR))
        TakeScrollBar(new cInterfaceScrollBarHorizontalSolid(this, 1, shown, 0, width, "", scrollBarWidth));
}

void cInterfaceListMulti::Render(float atX, float atY)
{
    x = atX;
    y = atY;
    if (scrollBar)
        scrollBar->Render(atX, atY + static_cast<float>(visibleRows) * rowHeight + ScaledX(2.0f));
    RenderEntries(atX, atY, columns * visibleRows);
}

void cInterfaceListMulti::UpdateScrollBar()
{
    // A list too short for a row still counts a column for every row.
    const int32_t rowsPerColumn = std::max(1, visibleRows);
    // The bar counts in columns: 10 rows at 4 a column give 10 / 4 + 1 = 3, and an empty list
    // gives 1.
    if (scrollBar)
        scrollBar->SetRange(static_cast<float>(GetEntryCount() / rowsPerColumn + 1), -1, -1);
}

void cInterfaceListMulti::OnScrollBarMoved()
{
    // Without rows the limit below would be -1.
    if (entries.empty()) {
        topRow = 0;
        return;
    }
    // A column number becomes its first row: value 2.7 with 4 rows a column gives row 8, or row 5
    // when the list has 6 rows.
    const int32_t top = static_cast<int32_t>(std::trunc(scrollBar->value)) * std::max(1, visibleRows);
    topRow = std::min(top, GetEntryCount() - 1);
}
