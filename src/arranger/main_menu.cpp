// cMainMenu and cMainMenuEntry: the slides, the snapshot under its tint and the entries' screens.
#include "arranger/main_menu.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "arranger/track_grid.h"
#include "core/app_settings.h"
#include "core/device_viewports.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/input_state.h"
#include "core/key_shortcuts.h"
#include "core/text_manager.h"
#include "core/tfunctor.h"
#include "gfx/batch_renderer.h"
#include "gfx/font.h"
#include "gfx/render_texture.h"
#include "gfx/sprite.h"
#include "gfx/sprite_manager.h"
#include "platform/window/messages.h"
#include "platform/window/window_messages.h"
#include "song/song_data.h"
#include "ui/interface_button.h"
#include "ui/interface_fonts.h"

namespace {

// The entries' labels, by text id: help, the track screen, the file manager, the CD screen, the configuration,
// the web link, quit.
constexpr int kEntryTexts[kMainMenuEntries] = {13, 426, 16, 17, 14, 18, 425};
// The screens the entries 1 to 4 stand for.
constexpr int32_t kEntryScreens[kMainMenuEntries] = {-1, SCREEN_TRACK, SCREEN_FILE_MANAGER, SCREEN_CD,
                                                     SCREEN_CONFIGURATION, -1, -1};
// The two texts stand before and after the product name in the start-up box's caption.
constexpr int kStartUpTextBefore = 59;
constexpr int kStartUpTextAfter = 60;
constexpr const char* kProductName = "Pulsemill 7";
constexpr float kFirstEntryY = 169.0f;
// Neighbouring entries start their slides this far apart, so the seventh starts 300 after the
// first.
constexpr uint32_t kEntryDelayMs = 50;
constexpr float kFadeRate = 85.0f;
// The tint stops short of opaque, so the screen behind the menu still shows through it.
constexpr float kFadeFull = 192.0f;
constexpr uint32_t kLabelColour = 0xFFD0D0D0;
constexpr const char* kBuildLabel = "Pulsemill 7";
constexpr float kEntryTextX = 28.0f;

// Null when there is no sprite manager, so callers have to cope with a null sprite; the draws here
// test for it.
Sprite* FindMenuSprite(const char* name)
{
    SpriteManager* sprites = GetGlobalScope().spriteManager;
    return sprites ? sprites->FindSprite(name, true) : nullptr;
}

// A missing sprite counts as zero wide, which makes the slide distances taken from it zero as
// well.
float SpriteWidth(const Sprite* sprite)
{
    return sprite ? static_cast<float>(sprite->GetWidth()) : 0.0f;
}

} // namespace

// [SECTION] Entries ------------------------------------------------------------------------------------------

cMainMenuEntry::cMainMenuEntry(cMainMenu* owner, int32_t entryIndex)
    : cInterfaceSprite(FindMenuSprite(("header" + std::to_string(entryIndex + 1) + "_eng").c_str())),
      index(entryIndex), menu(owner)
{
}

// The menu passes minus the hover distance as atX, so a resting entry has its left end off the
// screen and a hovered one slides right until its edge meets x = 0. The offset is truncated to
// keep the sprite on whole pixels.
void cMainMenuEntry::Render(float atX, float atY)
{
    ramp.Update();
    const float drawX = std::trunc(offset) + atX;
    const uint32_t colour = HasFlags(OBJ_GREYED) ? kGreyColour : kWhiteColour;
    x = drawX;
    y = atY;
    if (sprite)
        sprite->Draw(drawX, atY, colour);
    if (Font* font = FindInterfaceFont("Goth_bold_plugin")) {
        const char* label = GetText(kEntryTexts[index]);
        // Adding the hover distance back cancels the negative atX: at a scale of 1 the label rests
        // at -30 + 30 + 28 = 28 and moves to 58 under the mouse.
        const float scaled = GetGlobalScope().resolution.ScaledX(kEntryTextX);
        font->DrawText(drawX + GetGlobalScope().resolution.ScaledX(menu->GetHoverDistance()) + scaled,
                       atY + height * 0.5f, label ? label : "", colour, FONT_CENTRE_Y | FONT_SHADOW);
    }
    // Hover slides start only in the shown state, because they drive the same ramp and offset as
    // the slides in and out.
    const bool shown = menu->state == MAIN_MENU_SHOWN;
    const float hover = menu->GetHoverDistance();
    if (IsMouseOver()) {
        // Pointing at an entry already switches the root screen to it as a preview. Entries
        // without a screen leave the current one alone, and unforced calls in later frames return
        // early.
        if (kEntryScreens[index] >= 0)
            menu->SelectEntryScreen(index, false);
        if (GetGlobalScope().inputState.GetLeftButton().JustPressed())
            menu->OnEntryClicked(index);
        if (shown)
            ramp.Start(-1.0f, hover, hover, 0, nullptr, &offset, false);
    } else if (shown) {
        ramp.Start(-1.0f, 0.0f, hover, 0, nullptr, &offset, false);
    }
}

// [SECTION] The menu -----------------------------------------------------------------------------------------

cMainMenu::cMainMenu(TrackGrid* rootScreen, TFunctor* hidden) : cInterfaceComponent(nullptr), hidden_(hidden), root_(rootScreen)
{
    const cResolution& resolution = GetGlobalScope().resolution;
    leftPiece_ = FindMenuSprite("Fullscreen_Left");
    rightPiece_ = FindMenuSprite("Fullscreen_Right");
    shown_ = new TSpecificFunctor<cMainMenu>(this, &cMainMenu::OnShown);
    hiddenEnd_ = new TSpecificFunctor<cMainMenu>(this, &cMainMenu::OnHidden);
    toFileManager_ = new TSpecificFunctor<cMainMenu>(this, &cMainMenu::GoToFileManager);
    for (int32_t i = 0; i < kMainMenuEntries; ++i)
        entries_[i] = new cMainMenuEntry(this, i);
    // A failure here is not final: CaptureTrackScreen tries again while the texture is null.
    CreateSnapshotTexture();

    // Either text may be null, and a std::string must not be built from a null pointer.
    const char* before = GetText(kStartUpTextBefore);
    const char* after = GetText(kStartUpTextAfter);
    const std::string caption = std::string(before ? before : "") + " " + kProductName + " " + (after ? after : "");
    startUpBox_ = new cInterfaceCheckBox(this, caption.c_str());
    startUpBox_->SetListener(new TSpecificFunctor<cMainMenu>(this, &cMainMenu::OnStartUpBox), 0);
    children.AddChild(startUpBox_, 0.0f, 0.0f, -1, this, CHILD_OWNED);

    // BeginShow uses the entries, the side pieces, shown_ and the check box, so it cannot run
    // before they exist.
    BeginShow();
    hoverDistance_ = resolution.ScaledX(30.0f);
    entrySpacing_ = resolution.ScaledY(70.0f);
    barHeight_ = resolution.ScaledY(126.0f);
    topBar_ = FindMenuSprite("MainMenuTopBar");
    bottomBar_ = FindMenuSprite("MainMenuBottomBar");
    labelX_ = resolution.ScaledX(10.0f);
    labelY_ = resolution.ScaledY(73.0f);
}

// The entries are not in the child list, so they are deleted by hand, while the check box was
// added there as owned. The menu also owns the hidden functor its creator passed in.
cMainMenu::~cMainMenu()
{
    for (cMainMenuEntry*& entry : entries_) {
        delete entry;
        entry = nullptr;
    }
    // The resource list holds the variable and releases the texture with it.
    if (snapshot_)
        GetGlobalScope().dxResourceLists.RemoveTexture(&snapshot_);
    delete shown_;
    delete hiddenEnd_;
    delete toFileManager_;
    delete hidden_;
}

void cMainMenu::CreateSnapshotTexture()
{
    const GlobalScope& scope = GetGlobalScope();
    CreateRenderTexture(&snapshot_, nullptr, static_cast<int>(scope.screenWidth), static_cast<int>(scope.screenHeight));
}

cMainMenuEntry* cMainMenu::GetEntry(int32_t index) const
{
    return index >= 0 && index < kMainMenuEntries ? entries_[index] : nullptr;
}

// Puts every moving part at its starting offset and starts the ramps towards rest. Clicks stay
// blocked until the last entry's ramp calls OnShown.
void cMainMenu::BeginShow()
{
    const Preferences::cPrefVal* onStart = GetPrefVal(SETTING_MAIN_MENU_ON_START);
    // The state is set silently because OnStartUpBox flips the stored setting, so a notification
    // from here would invert the preference being displayed.
    startUpBox_->SetState(onStart && onStart->value != 0 ? 2 : 1, STATE_SILENT);
    // Recorded now, before hovering over the entries starts switching the root's screen.
    rememberedPanel_ = root_ ? root_->GetPanelMode() : 0;
    rememberedScreen_ = root_ ? root_->GetScreenId() : 0;
    // No entry has index -1, so the first hover over an entry with a screen always selects it.
    selectedEntry_ = -1;
    state = MAIN_MENU_SLIDING_IN;
    for (int32_t i = 0; i < kMainMenuEntries; ++i) {
        cMainMenuEntry* entry = entries_[i];
        const float w = SpriteWidth(entry->sprite);
        entry->offset = -w;
        // Each entry travels its own sprite width, and only the seventh carries the shown_
        // callback, as it starts last.
        entry->ramp.Start(-w, 0.0f, w * 0.5f, static_cast<uint32_t>(i) * kEntryDelayMs,
                          i + 1 == kMainMenuEntries ? shown_ : nullptr, &entry->offset, true);
    }
    // Both side pieces travel the left piece's width, outwards being negative on the left and
    // positive on the right.
    const float side = SpriteWidth(leftPiece_);
    leftOffset_ = -side;
    rightOffset_ = side;
    leftRamp_.Start(-side, 0.0f, side * 0.5f, 100, nullptr, &leftOffset_, true);
    rightRamp_.Start(side, 0.0f, side * 0.5f, 100, nullptr, &rightOffset_, true);
    barsOffset_ = -barHeight_;
    barsRamp_.Start(-barHeight_, 0.0f, barHeight_ * 0.5f, 0, nullptr, &barsOffset_, true);
    fade_ = 0.0f;
    fadeRamp_.Start(0.0f, kFadeFull, kFadeRate, 0, nullptr, &fade_, true);
    backdropShown_ = 1;
}

void cMainMenu::BeginHide()
{
    // The picture is taken again here because Render takes one only while none exists; the slide
    // out then uncovers the screen that was picked.
    CaptureTrackScreen();
    SetState(MAIN_MENU_SLIDING_OUT, STATE_NOTIFY);
    for (int32_t i = 0; i < kMainMenuEntries; ++i) {
        cMainMenuEntry* entry = entries_[i];
        const float w = SpriteWidth(entry->sprite);
        // The stagger runs backwards: the last entry leaves at 0 and the first at 300.
        entry->ramp.Start(-1.0f, -w, w * 0.5f, static_cast<uint32_t>(kMainMenuEntries - 1 - i) * kEntryDelayMs,
                          nullptr, &entry->offset, true);
    }
    const float side = SpriteWidth(leftPiece_);
    // The end of hiding hangs on the left piece's ramp alone, not on the entries or the bars.
    leftRamp_.Start(-1.0f, -side, side * 0.5f, 250, hiddenEnd_, &leftOffset_, true);
    rightRamp_.Start(-1.0f, side, side * 0.5f, 250, nullptr, &rightOffset_, true);
    barsRamp_.Start(-1.0f, -barHeight_, barHeight_ * 0.5f, 350, nullptr, &barsOffset_, true);
    fadeRamp_.Start(-1.0f, 0.0f, kFadeRate, 250, nullptr, &fade_, true);
}

// From this state on, OnEntryClicked accepts clicks and the entries start their hover slides.
uint32_t cMainMenu::OnShown(void*, void*)
{
    state = MAIN_MENU_SHOWN;
    return 0;
}

// Nothing of the menu is touched after the owner's functor has been called.
uint32_t cMainMenu::OnHidden(void*, void*)
{
    if (hidden_)
        hidden_->Call(this, nullptr);
    return 0;
}

// Toggles the stored value without reading the box, so the two agree only because BeginShow aligns
// them and each notification stands for one change.
uint32_t cMainMenu::OnStartUpBox(void*, void*)
{
    if (Preferences::cPrefVal* onStart = GetPrefVal(SETTING_MAIN_MENU_ON_START))
        onStart->value = onStart->value ? 0 : 1;
    return 0;
}

// The root's screen can differ from selectedEntry_, since help and the web link set a screen
// without updating it; force switches even when the entry is already the selected one. An entry
// without a screen is still remembered as selected.
void cMainMenu::SelectEntryScreen(int32_t entry, bool force)
{
    if (!force && entry == selectedEntry_)
        return;
    if (entry >= 0 && entry < kMainMenuEntries && kEntryScreens[entry] >= 0 && root_)
        root_->SetScreen(kEntryScreens[entry], true);
    selectedEntry_ = entry;
}

void cMainMenu::OnEntryClicked(int32_t entry)
{
    // The entries take no click while the menu comes or goes.
    if (state != MAIN_MENU_SHOWN)
        return;
    // Help and the web link open over the menu and leave it up; the screen entries in the default
    // case start the slide out.
    switch (entry) {
    case 0:
        if (root_)
            root_->SetScreen(SCREEN_HELP, false);
        break;
    case 5:
        if (root_)
            root_->SetScreen(SCREEN_WEB_LINK, false);
        break;
    case 6:
        // The root screen's close answer asks about unsaved changes, on the track screen.
        if (GetSongData().IsModified()) {
            SelectEntryScreen(1, true);
            BeginHide();
        }
        // Posted rather than sent, so the window handles the close from its message queue and not
        // in the middle of this frame's drawing.
        if (const HWND window = GetGlobalScope().mainWindow)
            PostMessage(window, WM_CLOSE, 0, 0);
        break;
    // Hovering has normally selected the screen earlier in the same Render call, so this selection
    // then does nothing.
    default:
        SelectEntryScreen(entry, false);
        BeginHide();
        break;
    }
}

uint32_t cMainMenu::GoToFileManager(void*, void*)
{
    if (root_)
        root_->SetScreen(SCREEN_FILE_MANAGER, true);
    // Entry 2 is the file manager's place in kEntryScreens; keeping it in step stops a hover there
    // from setting the screen again.
    selectedEntry_ = 2;
    BeginHide();
    return 0;
}

// Draws the root screen into the snapshot texture. On an early return or a failed target switch
// the earlier picture and captured_ stay as they were.
void cMainMenu::CaptureTrackScreen()
{
    GlobalScope& scope = GetGlobalScope();
    IDirect3DDevice9* device = scope.device;
    // captured_ is still 0 during the first picture, so without the capturing_ guard a menu Render
    // reached from inside it would start another capture.
    if (capturing_ || !device || !root_)
        return;
    if (!snapshot_)
        CreateSnapshotTexture();
    IDirect3DSurface9* surface = nullptr;
    if (!snapshot_ || FAILED(snapshot_->GetSurfaceLevel(0, &surface)))
        return;
    capturing_ = 1;
    if (SUCCEEDED(device->SetRenderTarget(0, surface))) {
        const uint32_t ground = scope.appSettings ? scope.appSettings->GetBackColour() : 0xFF000000;
        // The texture keeps its old contents between captures, so it is filled before the new
        // picture is drawn.
        device->ColorFill(surface, nullptr, ground);
        // Nothing may react to the clicks of this frame through the picture.
        scope.inputState.ConsumeClicks();
        root_->RenderSnapshot(0.0f, 0.0f);
        captured_ = 1;
        RestoreBackBuffer();
    }
    // GetSurfaceLevel added a reference, which has to be given back whether or not the target
    // switch succeeded.
    surface->Release();
    capturing_ = 0;
}

void cMainMenu::DrawSnapshot(float atX, float atY)
{
    GlobalScope& scope = GetGlobalScope();
    BatchRenderer* renderer = scope.batchRenderer;
    if (!renderer)
        return;
    D3DSURFACE_DESC desc{};
    if (snapshot_ && captured_ && SUCCEEDED(snapshot_->GetLevelDesc(0, &desc)) && desc.Width > 0 && desc.Height > 0) {
        const float box[4] = {atX, atY, atX + scope.screenWidth, atY + scope.screenHeight};
        // The texture may be larger than the screen, so only the used part is sampled: 1920 pixels
        // of a 2048 wide texture end at u = 0.9375.
        const float uv[4] = {0.0f, 0.0f, scope.screenWidth / static_cast<float>(desc.Width),
                             scope.screenHeight / static_cast<float>(desc.Height)};
        renderer->DrawTexturedQuad(snapshot_, box, uv, kWhiteColour);
    }
    const uint32_t tint = scope.appSettings ? scope.appSettings->GetMainMenuColour() : 0xFF000000;
    // The clamp comes before the cast because converting a negative float to unsigned is
    // undefined, and it also holds the value within eight bits.
    const auto alpha = static_cast<uint32_t>(std::clamp(fade_, 0.0f, kFadeFull));
    const float rect[4] = {atX, atY, scope.screenWidth, scope.screenHeight};
    // The fade replaces the tint's alpha by a bitwise AND, exact only when the tint's own alpha is
    // 0xFF: a fade of 96.7 over 0xFF000000 gives 0x60000000.
    renderer->FillRect(rect, ((alpha << 24) | 0xFFFFFFu) & tint);
    const Preferences::cPrefVal* backdrop = GetPrefVal(SETTING_SHOW_BACKDROP);
    // Drawn after the tint, so the tint does not darken the backdrop.
    if (backdrop && backdrop->value != 0 && backdropShown_ && root_)
        root_->RenderBackdrop();
}

// Draws from back to front: snapshot and tint, side pieces, entries, bars, label and check box.
// The position is stored, but the parts are placed from the screen's own edges.
void cMainMenu::Render(float atX, float atY)
{
    x = atX;
    y = atY;
    GlobalScope& scope = GetGlobalScope();
    // Covers the first frame, and further frames for as long as capturing fails.
    if (!captured_)
        CaptureTrackScreen();
    fadeRamp_.Update();
    DrawSnapshot(0.0f, 0.0f);
    leftRamp_.Update();
    rightRamp_.Update();
    if (leftPiece_)
        leftPiece_->Draw(std::trunc(leftOffset_), 0.0f, kWhiteColour);
    if (rightPiece_)
        rightPiece_->Draw(scope.screenWidth - SpriteWidth(rightPiece_) + std::trunc(rightOffset_), 0.0f, kWhiteColour);
    // At a scale of 1 the seven entries stand at 169, 239 and so on down to 589.
    float entryY = scope.resolution.ScaledY(kFirstEntryY);
    for (cMainMenuEntry* entry : entries_) {
        entry->Render(-hoverDistance_, entryY);
        entryY += entrySpacing_;
    }
    barsRamp_.Update();
    if (topBar_)
        topBar_->Draw(0.0f, std::trunc(barsOffset_), kWhiteColour);
    // One offset moves both bars in opposite directions: with a height of 1080 and a bar of 126,
    // offset -126 puts the bottom bar at 1080, just off the screen, and offset 0 at 954.
    const float bottomY = scope.screenHeight - std::trunc(barsOffset_) - barHeight_;
    if (bottomBar_)
        bottomBar_->Draw(0.0f, bottomY, kWhiteColour);
    if (Font* font = FindInterfaceFont("Goth_bold_plugin"))
        font->DrawText(labelX_, bottomY + labelY_, kBuildLabel, kLabelColour, 0);
    // The start-up box sits on the bottom bar, right of the label, and comes and goes with it.
    startUpBox_->Render(scope.resolution.ScaledX(160.0f), bottomY + labelY_);
}
