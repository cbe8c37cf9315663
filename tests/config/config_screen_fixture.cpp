// The configuration screen fixture.
#include "config_screen_fixture.h"

#include "arranger/track_grid.h"
#include "audio/sound_driver.h"
#include "common/test_environment.h"
#include "core/global_scope.h"
#include "gfx/font.h"
#include "gfx/sprite_manager.h"
#include "gfx/texture_manager.h"
#include "core/text_manager.h"
#include "song/palette_lists.h"
#include "song/song_data.h"
#include "song/song_transport.h"
#include "ui/interface_button.h"
#include "ui/interface_dialog.h"
#include "ui/interface_global.h"
#include "ui/interface_menu.h"

void ConfigScreenTest::SetUp()
{
    WidgetTest::SetUp();
    // A fatal assertion in the base only returns from the base's own SetUp, so without this check
    // the rest would go on with no device behind it.
    if (HasFatalFailure())
        return;
    GlobalScope& scope = Scope();
    // The width is chosen in the test class's constructor, which runs before SetUp.
    if (windowWidth_ == 1280)
        UseHighResolution();
    // The screen's words: the shipped language table.
    UseShippedTexts();
    CreateKeyShortcuts(shortcuts_);
    scope.keyShortcuts = &shortcuts_;
    CreatePaletteLists(scope);
    ASSERT_EQ(GetSongData().Init(), S_OK);
    scope.screenWidth = static_cast<float>(windowWidth_);
    scope.screenHeight = static_cast<float>(windowHeight_);
    holder_ = std::make_unique<cPopupMenuHolder>();
    savedHolder_ = scope.popupMenuHolder;
    scope.popupMenuHolder = holder_.get();
    // The interface root is created, published and bound before the grid builds its screens, and
    // TearDown deletes the grid before this root.
    root_ = new cInterfaceGlobal;
    scope.interfaceRoot = root_;
    BindInterfaceRoot(root_);
    grid_ = new TrackGrid;
    grid_->Build();
    screen_ = grid_->GetConfigScreen();
    ASSERT_NE(screen_, nullptr);
    ScreenFrames(2);
}

void ConfigScreenTest::TearDown()
{
    GetSongTransport().Stop(true);
    delete grid_;
    grid_ = nullptr;
    GlobalScope& scope = Scope();
    BindInterfaceRoot(nullptr);
    // Cleared only while it still points at this root, so a root set by someone else is left
    // alone.
    if (scope.interfaceRoot == root_)
        scope.interfaceRoot = nullptr;
    delete root_;
    root_ = nullptr;
    // The scope gets its former holder back before this one is destroyed, so it never points at a
    // dead menu holder.
    scope.popupMenuHolder = savedHolder_;
    holder_.reset();
    if (scope.keyShortcuts == &shortcuts_)
        scope.keyShortcuts = nullptr;
    GetSongData().Init();
    ClearClipAndChainPalettes();
    GetSoundDriver().CloseOutput();
    WidgetTest::TearDown();
}

// Drawing order is what puts things on top: the grid first, then the pop-up menu, then the root
// with its dialog.
void ConfigScreenTest::ScreenFrame()
{
    root_->UpdatePulses();
    Frame([this] {
        holder_->Update();
        root_->BeginFrame();
        grid_->Render(0.0f, 0.0f);
        holder_->Render();
        root_->Render(-1.0f, -1.0f);
    });
}

// Call it only while another screen is up, since the same request made from the configuration
// screen leaves it.
void ConfigScreenTest::OpenScreen()
{
    ASSERT_TRUE(grid_->ToggleScreen(SCREEN_CONFIGURATION));
    ASSERT_EQ(grid_->GetCurrentToolScreen(), screen_);
    ScreenFrames(2);
}

bool ConfigScreenTest::DialogOpen() const
{
    return root_->IsDialogOpen();
}

// Confirm takes button 0 and anything else the last one. With a single button both answers press
// the same one.
void ConfigScreenTest::AnswerDialog(bool confirm)
{
    ASSERT_TRUE(DialogOpen());
    cInterfaceDialog* dialog = root_->GetDialog();
    const int32_t count = dialog->GetButtonCount();
    ASSERT_GT(count, 0);
    ClickOn(dialog->GetShownButton(confirm ? 0 : count - 1));
    ScreenFrames(2);
}
