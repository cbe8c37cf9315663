// Lists on the real device: selection by clicks with the messages and the double-click wait, right clicks and
// the context row, the selection bar, in-place rename with the field deleted after its edit, sorting that keeps
// the selected row, the view across a refill, and the multi-column layout with its scrolling by columns.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <memory>
#include <vector>

#include "common/case_names.h"
#include "common/debug_log_text.h"
#include "common/widget_fixture.h"
#include "core/app_settings.h"
#include "core/global_scope.h"
#include "gfx/font.h"
#include "ui/interface_list.h"
#include "ui/interface_scroll_bar.h"
#include "ui/interface_text.h"

namespace {

// Draw renders the lists here, and RowY and ClickRow work out mouse positions from the same place,
// so a list drawn elsewhere would miss its clicks.
constexpr float kListX = 10.0f;
constexpr float kListY = 10.0f;

// Rows ordered by their text.
class NamedRow : public cListEntry
{
public:
    NamedRow(cInterfaceList* list, const char* name) : cListEntry(list, name, nullptr, nullptr, LIST_DATA_BORROWED) {}
    ListCompareFunction GetCompareFunction() const override
    {
        // The arguments point at elements of an array of entry pointers, as with qsort, hence the
        // extra dereference. The downcast holds only while the sorted entries are all cListEntry
        // objects.
        return [](const void* a, const void* b) {
            const auto* left = static_cast<const cListEntry*>(*static_cast<cInterfaceEntry* const*>(a));
            const auto* right = static_cast<const cListEntry*>(*static_cast<cInterfaceEntry* const*>(b));
            return std::strcmp(left->GetText(), right->GetText());
        };
    }
};

// What the list told its parent, the renamed text kept while the parameter still points at it.
class ListParent : public MessageLog
{
public:
    void HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter) override
    {
        // Copies the characters into a string, so the tests can compare the text after the message
        // has been handled.
        if (message == MSG_ENTRY_RENAMED)
            renamed = reinterpret_cast<const char*>(parameter);
        // Only for these two messages is the parameter read as a ListRowMessage; lastRow stays -1
        // until one of them arrives.
        if (message == MSG_ENTRY_RIGHT_CLICKED || message == MSG_ENTRY_DOUBLE_CLICKED)
            lastRow = reinterpret_cast<const ListRowMessage*>(parameter)->row;
        MessageLog::HandleMessage(sender, message, parameter);
    }
    std::vector<uint32_t> Messages() const
    {
        // Keeps arrival order and repeats, so a test can compare the whole sequence.
        std::vector<uint32_t> out;
        for (const HeardMessage& m : heard)
            out.push_back(m.message);
        return out;
    }
    std::string renamed;
    int32_t lastRow = -1;
};

class ListTest : public WidgetTest
{
protected:
    Font* RowFont() const { return FontNamed("Goth_15pt"); }
    std::unique_ptr<cInterfaceListSingle> MakeList(ListParent* parent, int rows, uint32_t flags = 0)
    {
        // The list holds on to the parent it is given, so tests declare the parent first and it is
        // destroyed last. Rows are named from "Row 0" up.
        auto list = std::make_unique<cInterfaceListSingle>(parent, 200, 150, RowFont(), flags);
        for (int i = 0; i < rows; ++i)
            list->AddTextEntry(("Row " + std::to_string(i)).c_str(), nullptr, nullptr, LIST_DATA_BORROWED);
        return list;
    }
    void Draw(cInterfaceList& list) { Frame([&] { list.Render(kListX, kListY); }); }
    // The middle of a row of a single list drawn at the list's place.
    int RowY(const cInterfaceList& list, int row) const
    {
        // Counts from the top row: with topRow 1, row 3 lies two row heights down plus half a row.
        // A row scrolled out of view gives a point outside the visible rows, so scroll to it
        // before clicking.
        return static_cast<int>(kListY + list.rowOffsetY + list.rowHeight * static_cast<float>(row - list.topRow) +
                                list.rowHeight / 2);
    }
    void ClickRow(cInterfaceList& list, int row, bool right = false)
    {
        // The frame between the move, the press and the release lets the list handle them one at a
        // time.
        MoveTo(static_cast<int>(kListX) + 60, RowY(list, row));
        Draw(list);
        right ? PressRight() : PressLeft();
        Draw(list);
        right ? ReleaseRight() : ReleaseLeft();
        Draw(list);
    }
};

// One click scenario on row 2 of a fresh five-row list whose selection starts at 0. The messages
// must match exactly, in order and number.
struct ClickCase
{
    const char* name;
    uint32_t flags;
    bool twice;        // a second press within the double-click time
    uint32_t waitMs;   // after the clicks
    std::vector<uint32_t> messages;
    int32_t selection;
    // After one click this is 0, the row selected at the start. A second click on row 2 selects it
    // again, so it becomes 2.
    int32_t previousSelection;
};

PRINT_CASE_NAME(ClickCase)

class ListClicks : public ListTest, public ::testing::WithParamInterface<ClickCase>
{
};

TEST_P(ListClicks, TellTheParentInOrder)
{
    const ClickCase& c = GetParam();
    ListParent parent;
    auto list = MakeList(&parent, 5, c.flags);
    Draw(*list);
    ClickRow(*list, 2);
    if (c.twice) {
        // Short enough for the second press to count as a double click: the waiting cases put the
        // limit between 350 and 400 ms.
        Advance(100);
        ClickRow(*list, 2);
    }
    Advance(c.waitMs);
    Draw(*list);
    EXPECT_EQ(parent.Messages(), c.messages);
    EXPECT_EQ(list->selection, c.selection);
    EXPECT_EQ(list->previousSelection, c.previousSelection);
}

// Selecting a row reports a change even when that row was selected already, so a double click
// gives three MSG_SELECTION_CHANGED: one for each press and one more just before
// MSG_ENTRY_DOUBLE_CLICKED. With LIST_WAITS_FOR_DOUBLE_CLICK no MSG_ENTRY_CLICKED is sent; a lone
// click is reported as single once the wait is over.
const ClickCase kClickCases[] = {
    {"OneClick", 0, false, 0, {MSG_SELECTION_CHANGED, MSG_ENTRY_CLICKED}, 2, 0},
    {"DoubleClick", 0, true, 0,
     {MSG_SELECTION_CHANGED, MSG_ENTRY_CLICKED, MSG_SELECTION_CHANGED, MSG_ENTRY_CLICKED, MSG_SELECTION_CHANGED,
      MSG_ENTRY_DOUBLE_CLICKED}, 2, 2},
    {"WaitingClickBecomesSingleAfterTheDoubleClickTime", LIST_WAITS_FOR_DOUBLE_CLICK, false, 400,
     {MSG_SELECTION_CHANGED, MSG_ENTRY_SINGLE_CLICKED}, 2, 0},
    {"WaitingClickStillWaitsJustBeforeIt", LIST_WAITS_FOR_DOUBLE_CLICK, false, 350, {MSG_SELECTION_CHANGED}, 2, 0},
    {"WaitingDoubleClickDropsTheSingleClick", LIST_WAITS_FOR_DOUBLE_CLICK, true, 1000,
     {MSG_SELECTION_CHANGED, MSG_SELECTION_CHANGED, MSG_SELECTION_CHANGED, MSG_ENTRY_DOUBLE_CLICKED}, 2, 2},
    {"DisabledListIgnoresClicks", OBJ_DISABLED, true, 0, {}, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Clicks, ListClicks, ::testing::ValuesIn(kClickCases), CaseName<ClickCase>);

TEST_F(ListTest, ARightClickSetsTheContextRowAndMovesTheSelectionUnlessTheFlagKeepsIt)
{
    // Without the flag the right click selects row 3; with it the selection stays at 0. The
    // context row and the message are the same in both runs.
    for (const uint32_t flags : {0u, LIST_RIGHT_KEEPS_SELECTION}) {
        ListParent parent;
        auto list = MakeList(&parent, 5, flags);
        Draw(*list);
        ClickRow(*list, 3, true);
        EXPECT_EQ(list->contextRow, 3);
        EXPECT_EQ(parent.lastRow, 3);
        EXPECT_EQ(parent.Count(MSG_ENTRY_RIGHT_CLICKED), 1);
        EXPECT_EQ(list->selection, flags ? 0 : 3);
        EXPECT_EQ(list->GetContextEntry(), list->EntryAt(3));
    }
}

TEST_F(ListTest, TheSelectedRowIsDrawnOnABarAcrossTheColumn)
{
    ListParent parent;
    auto list = MakeList(&parent, 5);
    list->SetSelection(1, 0x1);
    Draw(*list);
    // Three pixels inside the column's right edge, beyond the short row text, so the pixel shows
    // the bar or the background and no letter.
    const int rightEdge = static_cast<int>(kListX + list->rowOffsetX + list->columnWidth) - 3;
    EXPECT_EQ(Pixel(rightEdge, RowY(*list, 1)), list->selectionBarColour);
    // The mask drops alpha: an unselected row shows plain black there.
    EXPECT_EQ(Pixel(rightEdge, RowY(*list, 2)) & 0xFFFFFF, 0u);
    EXPECT_EQ(parent.Count(MSG_SELECTION_CHANGED), 0) << "flag 0x1 sets it silently";
}

TEST_F(ListTest, ARenameEndsWithTheNewTextAndItsFieldGoesAfterwards)
{
    ListParent parent;
    auto list = MakeList(&parent, 3);
    list->BeginRename(0);
    // Begun before a frame is drawn, this replaces the rename of row 0, so the typed text must end
    // up in row 1.
    list->BeginRename(1); // the first field is not leaked
    Draw(*list);
    ASSERT_NE(list->renameField, nullptr);
    EXPECT_TRUE(list->renameField->IsEditing());
    // Typing adds to the end of the existing text, giving "Row 1X".
    TypeText("X");
    Draw(*list);
    KeyDown(SDLK_RETURN);
    Draw(*list);
    EXPECT_EQ(list->renameField, nullptr);
    EXPECT_EQ(parent.renamed, "Row 1X");
    EXPECT_STREQ(static_cast<cListEntry*>(list->EntryAt(1))->GetText(), "Row 1X");
    Draw(*list); // the ended field is deleted here, out of its own edit
    Draw(*list);

    list->BeginRename(2);
    Draw(*list);
    TypeText("Y");
    Draw(*list);
    // Escape is held down across a drawn frame and then let go, unlike Return above, which is sent
    // as a key event.
    HoldKey(SDL_SCANCODE_ESCAPE, true);
    Draw(*list);
    HoldKey(SDL_SCANCODE_ESCAPE, false);
    Draw(*list);
    EXPECT_STREQ(static_cast<cListEntry*>(list->EntryAt(2))->GetText(), "Row 2") << "Escape keeps the old text";

    // With three rows, 7 is out of range: an assertion is logged and no field is made.
    list->BeginRename(7);
    EXPECT_TRUE(AssertionLogged("InterfaceList", 248));
    EXPECT_EQ(list->renameField, nullptr);
}

// Goes on to rename the next row from the renamed message, changing its mind once on the way.
class RenamingParent : public ListParent
{
public:
    void HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter) override
    {
        // Runs first, so the renamed text is copied before BeginRename below replaces the field.
        ListParent::HandleMessage(sender, message, parameter);
        // The row count check ends the chain at the last row. After row 0 is renamed, the first
        // call moves renameRow to 1 and the second begins row 1 again, replacing a field that was
        // only just made.
        if (message == MSG_ENTRY_RENAMED && list && list->renameRow + 1 < list->GetEntryCount()) {
            list->BeginRename(list->renameRow + 1);
            list->BeginRename(list->renameRow);
        }
    }
    // Null until the test sets it, since the list needs its parent before it exists; messages sent
    // before then are just recorded.
    cInterfaceList* list = nullptr;
};

TEST_F(ListTest, AParentMayBeginTheNextRenameFromTheRenamedMessage)
{
    RenamingParent parent;
    auto list = MakeList(&parent, 3);
    parent.list = list.get();
    list->BeginRename(0);
    Draw(*list);
    KeyDown(SDLK_RETURN);
    Draw(*list);
    // The field begun inside the message must survive the end of the old edit, which clears
    // renameField when no new rename follows.
    ASSERT_NE(list->renameField, nullptr);
    EXPECT_EQ(list->renameRow, 1);
    Draw(*list);
    // The new field is editing only after one more frame, so text is typed after that.
    EXPECT_TRUE(list->renameField->IsEditing());
    TypeText("Z");
    Draw(*list);
    ASSERT_NE(list->renameField, nullptr);
    EXPECT_STREQ(list->renameField->GetText(), "Row 1Z");
    KeyDown(SDLK_RETURN);
    Draw(*list);
    EXPECT_EQ(parent.renamed, "Row 1Z");
    EXPECT_STREQ(static_cast<cListEntry*>(list->EntryAt(1))->GetText(), "Row 1Z");
}

TEST_F(ListTest, SortingKeepsTheSelectedRowSelected)
{
    ListParent parent;
    cInterfaceListSingle list(&parent, 200, 150, RowFont(), LIST_SOLID_SCROLL_BAR);
    // Sorted, these become apple, banana, cherry, date, so the selected cherry moves from index 0
    // to index 2.
    for (const char* name : {"cherry", "banana", "apple", "date"})
        list.AddEntry(new NamedRow(&list, name));
    list.SetSelection(0, 0x1);
    // Sorting changes the order but not the number of rows, so the scroll bar's total must come
    // out the same.
    const float total = list.scrollBar->total;
    list.Sort();
    ASSERT_NE(list.GetSelectedEntry(), nullptr);
    EXPECT_STREQ(static_cast<cListEntry*>(list.GetSelectedEntry())->GetText(), "cherry");
    EXPECT_EQ(list.selection, 2);
    EXPECT_STREQ(static_cast<cListEntry*>(list.EntryAt(0))->GetText(), "apple");
    EXPECT_EQ(list.topRow, 0);
    EXPECT_FLOAT_EQ(list.scrollBar->total, total);
}

TEST_F(ListTest, TheViewSurvivesARefillAndRemovalsKeepTheSelectionOnARow)
{
    ListParent parent;
    cInterfaceListSingle list(&parent, 200, 100, RowFont(), LIST_SOLID_SCROLL_BAR);
    // Each row gets an array of its own, handed over with LIST_DATA_OWNED_ARRAY; the test does not
    // free it.
    for (int i = 0; i < 10; ++i)
        list.AddTextEntry("Row", nullptr, new uint8_t[8], LIST_DATA_OWNED_ARRAY);
    list.SetVisibleRows(4);
    // Out-of-range rows are clamped. Ten rows with four visible give a largest topRow of 6, and -5
    // leads back to 0.
    list.EnsureVisible(100);
    EXPECT_EQ(list.topRow, 6);
    list.EnsureVisible(-5);
    EXPECT_EQ(list.topRow, 0);
    // Scrolls just far enough: rows 4 to 7 show, so topRow is 4. Selecting row 8 next leaves the
    // view there, although that row lies below it.
    list.EnsureVisible(7);
    list.SetSelection(8, 0x1);
    // Clear(false) empties the list without deleting its entries, so these copied pointers stay
    // valid and can be added again.
    std::vector<cInterfaceEntry*> kept = list.entries;
    list.Clear(false);
    EXPECT_EQ(list.GetEntryCount(), 0);
    EXPECT_EQ(list.selection, 0);
    EXPECT_EQ(list.topRow, 0);
    for (cInterfaceEntry* entry : kept)
        list.AddEntry(entry);
    // Selection and top row read 0 after Clear; the earlier 8 and 4 come back here, once the rows
    // they refer to exist again.
    list.RestoreView();
    EXPECT_EQ(list.selection, 8);
    EXPECT_EQ(list.topRow, 4);
    EXPECT_FLOAT_EQ(list.scrollBar->value, 4.0f);

    list.SetSelection(9, 0x1);
    list.RemoveEntry(9);
    EXPECT_EQ(list.selection, 8) << "the new last row";
    while (list.GetEntryCount() > 0)
        list.RemoveEntry(0);
    // Removing from an empty list logs an assertion and leaves nothing selected; drawing the empty
    // list must work as well.
    list.RemoveEntry(0);
    EXPECT_TRUE(AssertionLogged("InterfaceList", 175));
    EXPECT_EQ(list.GetSelectedEntry(), nullptr);
    Draw(list);
}

TEST_F(ListTest, AMultiColumnListFillsColumnAfterColumnAndScrollsByColumns)
{
    ListParent parent;
    cInterfaceListMulti list(&parent, 300, 200, 3, RowFont(), LIST_TEXTURED_SCROLL_BAR);
    for (int i = 0; i < 45; ++i)
        list.AddTextEntry("Cell", nullptr, nullptr, LIST_DATA_BORROWED);
    const int rows = list.visibleRows;
    ASSERT_GT(rows, 1);
    // Integer division: ten rows to a column would give 45 / 10 + 1 = 5 columns, the last one half
    // full. When the rows divide evenly the total is one more than the filled columns.
    EXPECT_FLOAT_EQ(list.scrollBar->total, static_cast<float>(45 / rows + 1));
    Draw(list);
    // Entries run down a column first, so the entry at index rows heads the second column, level
    // with entry 0.
    const cInterfaceEntry* firstOfSecond = list.EntryAt(rows);
    EXPECT_FLOAT_EQ(firstOfSecond->x, list.EntryAt(0)->x + list.columnWidth);
    EXPECT_FLOAT_EQ(firstOfSecond->y, list.EntryAt(0)->y);
    // The bar's value counts columns, not rows: 2 skips two full columns of entries, and the third
    // is then drawn at the left edge.
    list.scrollBar->SetValue(2, 0);
    EXPECT_EQ(list.topRow, 2 * rows);
    Draw(list);
    EXPECT_FLOAT_EQ(list.EntryAt(2 * rows)->x, kListX + list.rowOffsetX);
}

TEST_F(ListTest, AMultiColumnListWithNoRowsOrNoRoomDividesByNothing)
{
    ListParent parent;
    cInterfaceListMulti empty(&parent, 300, 200, 3, RowFont(), LIST_SOLID_SCROLL_BAR);
    // With no entries, moving the bar must leave topRow at 0.
    empty.scrollBar->SetValue(1, 0);
    EXPECT_EQ(empty.topRow, 0);
    Draw(empty);
    // Too short for one row, and columns too narrow to hold anything.
    cInterfaceListMulti cramped(&parent, 6, 2, 3, RowFont(), LIST_SOLID_SCROLL_BAR);
    EXPECT_EQ(cramped.visibleRows, 0);
    for (int i = 0; i < 5; ++i)
        cramped.AddTextEntry("Cell", nullptr, nullptr, LIST_DATA_BORROWED);
    // With no visible row the sum uses one row per column: 5 / 1 + 1 = 6.
    EXPECT_FLOAT_EQ(cramped.scrollBar->total, 6.0f);
    cramped.scrollBar->SetValue(3, 0);
    // Whatever the bar's value leads to, topRow must remain the index of one of the five entries.
    EXPECT_GE(cramped.topRow, 0);
    EXPECT_LT(cramped.topRow, 5);
    Draw(cramped);
}

} // namespace
