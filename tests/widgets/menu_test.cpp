// Pop-up menus on the real device, driven through the open-menu holder in the frame's order (the menu's input,
// the screen with what input is left, the menu over it): opening at the mouse and on the screen, a choice by a
// click, closing by a click outside, presses that keep it open, toggles, callbacks shared between rows, and the
// scrolling list menu.
#include <gtest/gtest.h>

#include <memory>

#include "common/case_names.h"
#include "common/widget_fixture.h"
#include "core/global_scope.h"
#include "core/sound_fx_manager.h"
#include "core/tfunctor.h"
#include "ui/interface_button.h"
#include "ui/interface_fonts.h"
#include "ui/interface_menu.h"
#include "ui/interface_scroll_bar.h"

namespace {

// Keeps what the menu reported: the row passed to OnSelect and the number of cancels, so a test
// can tell a choice from a closing press outside.
class ProbeMenu : public cInterfaceMenu
{
public:
    ProbeMenu() : cInterfaceMenu("Probe", FindInterfaceFont("Goth_15pt")) {}
    void OnSelect(cMenuEntry* entry) override { selected = entry; }
    void OnCancel() override { ++cancels; }
    cMenuEntry* selected = nullptr;
    int cancels = 0;
};

// A callback that counts how often it is deleted.
class CountedCallback : public TFunctor
{
public:
    explicit CountedCallback(int* deletions) : deletions_(deletions) {}
    // The counter lives outside the object because the tests read it once the callback is gone.
    ~CountedCallback() override { ++*deletions_; }
    uint32_t operator()(void* sender, void* data) override { return Call(sender, data); }
    uint32_t Call(void*, void* data) override
    {
        ++calls;
        lastData = reinterpret_cast<uintptr_t>(data);
        return 0;
    }
    int calls = 0;
    uintptr_t lastData = 0;

private:
    int* deletions_;
};

// A latching button of the screen under the menu.
class ScreenButton : public cInterfaceButton
{
public:
    ScreenButton() : cInterfaceButton(nullptr, nullptr)
    {
        SetSprites("SquareButtonOff", "SquareButtonOn", nullptr, nullptr);
        // Latching makes the state outlast the release, so a test can look at it after a whole
        // click and see whether the press arrived.
        flags |= BUTTON_LATCHING;
    }
};

class MenuTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // checked here before the sounds and the global scope are used.
        if (HasFatalFailure())
            return;
        sounds_ = &InstallInterfaceSounds();
        savedHolder_ = Scope().popupMenuHolder;
        // The global scope points at the fixture's holder for the length of a test. TearDown has
        // to put the old pointer back, since holder_ is destroyed with the fixture.
        Scope().popupMenuHolder = &holder_;
    }
    void TearDown() override
    {
        Scope().popupMenuHolder = savedHolder_;
        WidgetTest::TearDown();
    }

    // One frame in the program's order, with a screen drawn between the menu's input and the menu.
    void MenuFrame(const std::function<void()>& screen = {})
    {
        Frame([&] {
            // Update comes first so that the menu takes its presses before the screen reads the
            // input; with the screen first, a click on a row would also reach a button under it.
            // Render comes last to draw the menu over the screen.
            holder_.Update();
            // Copied between the menu's input and the screen, so the value is the menu's sound and
            // not one that a screen button asks for later in the frame.
            sound_ = sounds_->pending;
            if (screen)
                screen();
            holder_.Render();
        });
    }
    void Click(int atX, int atY, const std::function<void()>& screen = {})
    {
        MoveTo(atX, atY);
        MenuFrame(screen);
        PressLeft();
        MenuFrame(screen);
        ReleaseLeft();
        MenuFrame(screen);
    }
    static void AddRows(cInterfaceMenu& menu, int count, TFunctor* callback = nullptr)
    {
        for (int i = 0; i < count; ++i) {
            // The data is 100 plus the index, so lastData tells which row was chosen: row 1 gives
            // 101, row 7 gives 107. The rows share one callback pointer.
            MenuEntryDescriptor row{"Row", callback, 0, 0, static_cast<uint32_t>(100 + i), 0, 0, 0, 0};
            menu.AddEntry(&row);
        }
    }
    // The middle of a row as the menu last drew it.
    static int RowX(const cMenuEntry* row) { return static_cast<int>(row->x + 40); }
    // Row positions come from drawing, so a MenuFrame has to run between Open and the first use of
    // RowX and RowY.
    static int RowY(const cMenuEntry* row) { return static_cast<int>(row->y + row->height / 2); }

    cPopupMenuHolder holder_;
    SoundFXManager* sounds_ = nullptr;
    uint32_t sound_ = SFX_NONE;

private:
    cPopupMenuHolder* savedHolder_ = nullptr;
};

struct PlacementCase
{
    const char* name;
    int rows;
    int mouseX;
    int mouseY;
    bool keptRight; // the right edge at the screen's
    bool keptBelow; // the bottom edge at the screen's
};

PRINT_CASE_NAME(PlacementCase)

const PlacementCase kPlacementCases[] = {
    {"WhereTheMouseIs", 3, 20, 20, false, false},
    {"PastTheRightEdge", 3, 300, 20, true, false},
    {"PastTheBottom", 3, 20, 230, false, true},
    {"TallerThanTheScreenStartsAtItsTop", 30, 20, 100, false, false},
};

class MenuPlacement : public MenuTest, public ::testing::WithParamInterface<PlacementCase>
{
};

TEST_P(MenuPlacement, OpensAtTheMouseAndOnTheScreen)
{
    const PlacementCase& c = GetParam();
    ProbeMenu menu;
    AddRows(menu, c.rows);
    MoveTo(c.mouseX, c.mouseY);
    MenuFrame();
    // A position of -1, -1 asks for the mouse's place. With the mouse at x 300 the menu would pass
    // the right edge, so x becomes screenWidth - width; at y 230 the menu moves up in the same
    // way.
    holder_.Open(nullptr, &menu, -1, -1);
    ASSERT_GT(menu.width, 0.0f);
    const float screenWidth = Scope().screenWidth;
    const float screenHeight = Scope().screenHeight;
    EXPECT_FLOAT_EQ(menu.x, c.keptRight ? screenWidth - menu.width : static_cast<float>(c.mouseX));
    // Thirty rows are taller than the screen, where screenHeight - height would be negative and
    // hide the first rows. The menu starts at 0 instead, although the mouse is at y 100.
    if (menu.height > screenHeight)
        EXPECT_FLOAT_EQ(menu.y, 0.0f);
    else
        EXPECT_FLOAT_EQ(menu.y, c.keptBelow ? screenHeight - menu.height : static_cast<float>(c.mouseY));
    MenuFrame();
    EXPECT_NE(Pixel(static_cast<int>(menu.x + menu.width / 2), static_cast<int>(menu.y) + 3) & 0xFFFFFF, 0u)
        << "the frame is drawn where the menu stands";
    if (menu.x > 2) {
        EXPECT_EQ(Pixel(static_cast<int>(menu.x) - 2, static_cast<int>(menu.y) + 3) & 0xFFFFFF, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Placement, MenuPlacement, ::testing::ValuesIn(kPlacementCases), CaseName<PlacementCase>);

TEST_F(MenuTest, AClickOnARowChoosesItAndTheScreenBelowSeesNothing)
{
    ProbeMenu menu;
    int deletions = 0;
    auto* callback = new CountedCallback(&deletions);
    AddRows(menu, 3, callback);
    MoveTo(40, 40);
    holder_.Open(nullptr, &menu, -1, -1);
    MenuFrame();
    ScreenButton button;
    cMenuEntry* second = menu.GetEntry(1);
    // The button lies under the second row.
    auto screen = [&] { button.Render(static_cast<float>(RowX(second) - 5), static_cast<float>(RowY(second) - 5)); };
    Click(RowX(second), RowY(second), screen);
    EXPECT_EQ(callback->calls, 1);
    EXPECT_EQ(callback->lastData, 101u) << "the row's callback data";
    EXPECT_EQ(menu.selected, second);
    EXPECT_EQ(menu.cancels, 0);
    EXPECT_EQ(holder_.menu, nullptr);
    EXPECT_EQ(button.state, BUTTON_OFF) << "the press went to the menu alone";
    // Clear deletes the callback, so the checks on it come before, and afterwards the test reads
    // the outside counter.
    menu.Clear();
    EXPECT_EQ(deletions, 1) << "a callback shared by three rows is deleted once";
}

TEST_F(MenuTest, AClickOutsideCancelsWithAClickAndIsTakenFromTheScreen)
{
    ProbeMenu menu;
    AddRows(menu, 3);
    MoveTo(40, 40);
    holder_.Open(nullptr, &menu, -1, -1);
    ScreenButton button;
    auto screen = [&] { button.Render(5, 5); };
    MoveTo(10, 10);
    MenuFrame(screen);
    PressLeft();
    uint32_t soundOfPress = SFX_NONE;
    MenuFrame([&] {
        soundOfPress = sound_;
        screen();
    });
    EXPECT_EQ(menu.cancels, 1);
    EXPECT_EQ(soundOfPress, SFX_CLICK);
    EXPECT_EQ(holder_.menu, nullptr);
    ReleaseLeft();
    MenuFrame(screen);
    EXPECT_EQ(button.state, BUTTON_OFF) << "the closing press is not the screen's";
    // The same button in the same place does latch once the menu is gone, so the earlier
    // BUTTON_OFF came from the consumed press and not from a missed target.
    Click(10, 10, screen);
    EXPECT_EQ(button.state, BUTTON_ON) << "the next one is";
}

TEST_F(MenuTest, RightPressesAndDisabledRowsKeepTheMenuOpen)
{
    ProbeMenu menu;
    int deletions = 0;
    auto* callback = new CountedCallback(&deletions);
    AddRows(menu, 3, callback);
    MoveTo(40, 40);
    holder_.Open(nullptr, &menu, -1, -1);
    MenuFrame();
    cMenuEntry* first = menu.GetEntry(0);
    MoveTo(RowX(first), RowY(first));
    MenuFrame();
    PressRight();
    MenuFrame();
    EXPECT_EQ(Scope().inputState.GetRightButton().JustPressed(), 0u) << "consumed";
    ReleaseRight();
    MenuFrame();
    // The row is disabled after the right press, so that press met an enabled row and still chose
    // nothing. The left click then tests the disabled row at the same mouse position.
    menu.GetEntry(0)->SetFlags(OBJ_DISABLED, true);
    PressLeft();
    MenuFrame();
    ReleaseLeft();
    MenuFrame();
    EXPECT_EQ(holder_.menu, &menu);
    EXPECT_EQ(callback->calls, 0);
    EXPECT_EQ(menu.cancels, 0);
}

TEST_F(MenuTest, AToggleTakesItsOwnPressesWithTheButtonAndTheMenuStays)
{
    ProbeMenu menu;
    int rowDeletions = 0;
    int toggleDeletions = 0;
    auto* rowCallback = new CountedCallback(&rowDeletions);
    auto* toggleCallback = new CountedCallback(&toggleDeletions);
    MenuEntryDescriptor descriptor{"Mute", rowCallback, 1, 1, 7, 0, 0, 0, 0};
    auto* row = new cMultiClickMenuEntry(&menu, descriptor);
    row->SetToggleCallback(toggleCallback);
    menu.AddEntry(row);
    MoveTo(20, 20);
    holder_.Open(nullptr, &menu, -1, -1);
    MenuFrame();
    // The middle of the toggle.
    const int toggleX = static_cast<int>(row->x + 183 + 8);
    const int toggleY = static_cast<int>(row->y + 1.9f + 8);
    MoveTo(toggleX, toggleY);
    MenuFrame();
    // The toggle hands over a pointer to the button number, 0 for left and 1 for right. The first
    // number is copied out before the second press, whose call replaces lastData.
    uint32_t buttons[2] = {};
    PressLeft();
    MenuFrame();
    buttons[0] = *reinterpret_cast<const uint32_t*>(toggleCallback->lastData);
    ReleaseLeft();
    MenuFrame();
    PressRight();
    MenuFrame();
    buttons[1] = *reinterpret_cast<const uint32_t*>(toggleCallback->lastData);
    ReleaseRight();
    MenuFrame();
    EXPECT_EQ(toggleCallback->calls, 2);
    EXPECT_EQ(buttons[0], 0u);
    EXPECT_EQ(buttons[1], 1u);
    EXPECT_EQ(rowCallback->calls, 0);
    EXPECT_EQ(holder_.menu, &menu);

    Click(static_cast<int>(row->x + 40), toggleY);
    EXPECT_EQ(rowCallback->calls, 1) << "the rest of the row chooses it";
    menu.Clear();
    EXPECT_EQ(rowDeletions, 1);
    EXPECT_EQ(toggleDeletions, 1);
}

TEST_F(MenuTest, AMenuDeletedWhileOpenIsNoLongerHeld)
{
    auto menu = std::make_unique<ProbeMenu>();
    AddRows(*menu, 2);
    holder_.Open(nullptr, menu.get(), 10, 10);
    menu.reset();
    EXPECT_EQ(holder_.menu, nullptr);
    // One more frame after the delete: had the holder kept its pointer, Update and Render would
    // run on a freed menu.
    MenuFrame();
}

TEST_F(MenuTest, AListMenuShowsItsVisibleRowsFromTheBarAndScrollsWithoutChoosing)
{
    cInterfaceMenuList menu(nullptr, 5);
    int deletions = 0;
    auto* callback = new CountedCallback(&deletions);
    AddRows(menu, 12, callback);
    // Twelve rows with row 4 at the top, and -1 keeps the visible count of 5. Rows 4 to 8 are then
    // open to hits, and the others carry OBJ_NO_ENTRY_HIT.
    menu.scrollBar->SetRange(12, 4, -1);
    MoveTo(20, 20);
    holder_.Open(nullptr, &menu, -1, -1);
    MenuFrame();
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(!menu.GetEntry(i)->HasFlags(OBJ_NO_ENTRY_HIT), i >= 4 && i <= 8) << "row " << i;
    // The place is taken before scrolling, because entry 4 leaves the top row afterwards while the
    // clicked spot stays the same.
    const cMenuEntry* top = menu.GetEntry(4);
    const int rowX = RowX(top) + 40; // clear of the bar
    const int rowY = RowY(top);

    // Paging on the bar below its thumb: the list moves, nothing is chosen, the menu stays.
    const cInterfaceScrollBar& bar = *menu.scrollBar;
    const int barX = static_cast<int>(bar.x + bar.width / 2);
    const int belowThumb = static_cast<int>(bar.y + bar.height + 4);
    // A press outside the menu would close it instead of paging, so the test stops here if the
    // point below the thumb is not within it.
    ASSERT_LT(belowThumb, static_cast<int>(menu.y + menu.height));
    // From 4 a page of 5 would reach 9, but the last start value is 12 - 5 = 7.
    Click(barX, belowThumb);
    EXPECT_FLOAT_EQ(bar.value, 7.0f) << "a page down, clamped to the last page";
    EXPECT_EQ(callback->calls, 0);
    EXPECT_EQ(holder_.menu, &menu);

    Click(rowX, rowY);
    EXPECT_EQ(callback->calls, 1);
    EXPECT_EQ(callback->lastData, 107u) << "the top row shows entry 7";
    EXPECT_EQ(holder_.menu, nullptr);
}

} // namespace
