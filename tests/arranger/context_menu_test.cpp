// The arranger's context menu and the dialogs behind it: the rows it enables for what is under the mouse, deleting
// a clip from it (with undo), the question before clearing the arrangement, the scroll bars under the mouse, and
// the Delete shortcut.
#include <gtest/gtest.h>

#include "arranger_fixture.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/key_shortcuts.h"
#include "core/undo_manager.h"
#include "song/song_data.h"
#include "song/sound_clip.h"
#include "ui/interface_button.h"
#include "ui/interface_dialog.h"
#include "ui/interface_global.h"
#include "ui/interface_menu.h"
#include "ui/interface_scroll_bar.h"

namespace {

// The rows in the menu's order.
constexpr size_t kDelete = 0;
// Row 1 is the clone row, which has its own tests, and row 5 is the separator, so the numbers here
// skip both.
constexpr size_t kNewClip = 2;
constexpr size_t kEditClip = 3;
constexpr size_t kPlayClip = 4;
constexpr size_t kClearArrangement = 6;

// A row counts as enabled when its disabled flag is off. The separator carries that flag, so it
// reads as not enabled. The row must exist, as the entry is used unchecked.
bool Enabled(const cInterfaceMenu* menu, size_t row)
{
    return !menu->GetEntry(row)->HasFlags(OBJ_DISABLED);
}

} // namespace

// One place to press and the rows expected there: onClip picks the cell, the four flags after it
// are the expected states, and the name becomes the test's suffix.
struct MenuCase
{
    const char* name;
    bool onClip;
    bool deleteOn;
    bool newClipOn;
    bool editOn;
    bool playOn;
};

class ContextMenu : public ArrangerTest, public ::testing::WithParamInterface<MenuCase>
{
};

TEST_P(ContextMenu, ARightPressOpensTheMenuWithTheRowsThatFit)
{
    const MenuCase& c = GetParam();
    PlaceClip(3, 2, 2);
    // The clip covers bars 2 and 3, so pressing bar 3 also shows that a clip's later bar counts as
    // the clip. Bar 8 on the same track is empty.
    const int bar = c.onClip ? 3 : 8;
    Play({{InputStep::MOVE, static_cast<int>(CellX(bar)), static_cast<int>(CellY(3))},
          {InputStep::PRESS_RIGHT},
          {InputStep::RELEASE_RIGHT}});
    cInterfaceMenu* menu = arranger_->GetContextMenu();
    ASSERT_EQ(holder_->menu, menu);
    // The right press moves the cursor as well as opening the menu.
    EXPECT_EQ(arranger_->GetCursorBar(), bar);
    EXPECT_EQ(Enabled(menu, kDelete), c.deleteOn);
    EXPECT_EQ(Enabled(menu, kNewClip), c.newClipOn);
    EXPECT_EQ(Enabled(menu, kEditClip), c.editOn);
    EXPECT_EQ(Enabled(menu, kPlayClip), c.playOn);
    EXPECT_FALSE(Enabled(menu, 5)) << "the separator";
}

// The two cases mirror each other: a new clip is offered only on the empty cell, while delete,
// edit and play are offered only on the clip.
INSTANTIATE_TEST_SUITE_P(Cases, ContextMenu,
                         ::testing::Values(MenuCase{"OnAClip", true, true, false, true, true},
                                           MenuCase{"OnAnEmptyCell", false, false, true, false, false}),
                         [](const ::testing::TestParamInfo<MenuCase>& info) { return info.param.name; });

TEST_F(ArrangerTest, DeleteInTheContextMenuRemovesTheClipAndUndoBringsItBack)
{
    SoundClip* clip = PlaceClip(3, 2, 2);
    Play({{InputStep::MOVE, static_cast<int>(CellX(2)), static_cast<int>(CellY(3))},
          {InputStep::PRESS_RIGHT},
          {InputStep::RELEASE_RIGHT}});
    ASSERT_EQ(holder_->menu, arranger_->GetContextMenu());
    ClickOn(arranger_->GetContextMenu()->GetEntry(kDelete));
    EXPECT_EQ(holder_->menu, nullptr) << "choosing a row closes the menu";
    // The press was on bar 2 alone, yet the delete has to clear both bars of the clip.
    EXPECT_EQ(ClipAt(3, 2), nullptr);
    EXPECT_EQ(ClipAt(3, 3), nullptr);
    History().Undo();
    // The undo gives back the very same clip object, unlike the redo of a clone, which makes a new
    // one.
    EXPECT_EQ(ClipAt(3, 2), clip);
    EXPECT_EQ(ClipAt(3, 3), clip);
}

TEST_F(ArrangerTest, ClearingTheArrangementAsksFirstAndClearsOnTheAnswer)
{
    PlaceClip(1, 1, 1);
    // The press falls on an empty cell away from the clip, so clearing is shown to need no clip
    // under the mouse.
    Play({{InputStep::MOVE, static_cast<int>(CellX(5)), static_cast<int>(CellY(5))},
          {InputStep::PRESS_RIGHT},
          {InputStep::RELEASE_RIGHT}});
    ClickOn(arranger_->GetContextMenu()->GetEntry(kClearArrangement));
    ASSERT_TRUE(root_->IsDialogOpen());
    EXPECT_NE(ClipAt(1, 1), nullptr) << "nothing goes before the answer";
    // The menu is still allowed to be open right after the click; it has to be gone two frames
    // later, with the question still unanswered.
    GridFrames(2);
    EXPECT_EQ(holder_->menu, nullptr) << "the menu closes before the question";
    GridFrames(2);
    // The first shown button is the one that agrees to the clearing.
    ClickOn(root_->GetDialog()->GetShownButton(0));
    GridFrames(2);
    EXPECT_FALSE(root_->IsDialogOpen());
    EXPECT_TRUE(GetSongData().IsEmpty());
    // Clearing empties the history too, so it cannot be undone, unlike deleting a single clip.
    EXPECT_EQ(History().count, 0);
}

TEST_F(ArrangerTest, APressOnTheHorizontalScrollBarsTrackPagesTheGrid)
{
    // The clip lies far beyond the first page of about 13 bars, so the song reaches well past what
    // the view shows at the start.
    PlaceClip(0, 50, 1);
    GridFrames(2);
    // The rectangle is left, top, width and height: the press lands 40 pixels in from the grid's
    // right edge and 11 pixels below its bottom edge.
    const float* rect = arranger_->GetGridRect();
    // Right of the thumb, on the bar under the grid.
    Play({{InputStep::MOVE, static_cast<int>(rect[0] + rect[2] - 40), static_cast<int>(rect[1] + rect[3] + 11)},
          {InputStep::PRESS_LEFT},
          {InputStep::RELEASE_LEFT},
          {InputStep::FRAMES, 40}});
    // One page: the grid's width of 837 pixels, so bar 13 comes first.
    EXPECT_EQ(arranger_->GetHorizontalTarget(), 837);
    // The view takes time to reach its target, which is why the 40 frames run before the first
    // visible bar is read.
    EXPECT_EQ(arranger_->GetFirstVisibleBar(), 13);
}

TEST_F(ArrangerTest, TheDeleteShortcutDeletesTheSelectionUndoably)
{
    GlobalScope& scope = Scope();
    KeyShortcutTable table;
    CreateKeyShortcuts(table);
    ASSERT_EQ(table.shortcuts.size(), KEY_SHORTCUT_COUNT);
    // The table begins at FIRST_KEY_SHORTCUT, so an action's place is its value minus that one,
    // and the first action lands at 0. The size check above keeps the index in range.
    Preferences::cKeyShortcut* shortcut = table.shortcuts[ACTION_DELETE - FIRST_KEY_SHORTCUT];
    // The scope holds only a pointer, and the table is local to this test, so the earlier pointer
    // is kept to be put back at the end.
    KeyShortcutTable* saved = scope.keyShortcuts;
    scope.keyShortcuts = &table;
    SoundClip* clip = PlaceClip(2, 4, 1);
    // The shortcut acts on the selection, so the click has to select the clip before the key is
    // matched.
    ClickCell(2, 4);
    ASSERT_FALSE(arranger_->GetSelection().IsEmpty());
    // The frame's shortcut match, as the application makes it from the key pressed.
    table.pressedMatch = shortcut;
    GridFrame();
    // The match stands for a single key press, so it is cleared after one frame and a later frame
    // cannot take it for another.
    table.ClearPressedMatch();
    EXPECT_EQ(ClipAt(2, 4), nullptr);
    EXPECT_TRUE(arranger_->GetSelection().IsEmpty());
    History().Undo();
    EXPECT_EQ(ClipAt(2, 4), clip);
    scope.keyShortcuts = saved;
}
