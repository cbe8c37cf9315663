// cSampleStudio: the screen's parts, its frame and commands, the hand-over of a job's result, playback and
// recordings.
//
// Index:
//   [SECTION] Building the screen
//   [SECTION] Frame and messages
//   [SECTION] Opening, closing and the discard question
//   [SECTION] Jobs' results, playback and recordings
#include "studio/sample_studio.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <tuple>

#include "arranger/track_grid.h"
#include "arranger/track_top_bar.h"
#include "arranger/vu_meter.h"
#include "audio/sound_driver.h"
#include "config/capture_manager.h"
#include "config/cd_player.h"
#include "core/layout_scripts.h"
#include "core/script.h"
#include "core/undo_manager.h"
#include "fx/panels/fx_chain_list.h"
#include "fx/plugin_manager.h"
#include "gfx/font.h"
#include "platform/capture/capture.h"
#include "song/sample_palette.h"
#include "song/song_data.h"
#include "studio/ss_list_control.h"
#include "studio/track_sample_bottom_bar.h"
#include "ui/interface_button.h"
#include "ui/interface_cd_display.h"
#include "ui/interface_dialog.h"
#include "ui/interface_fonts.h"
#include "ui/interface_scroll_bar.h"
#include "ui/interface_sprite.h"
#include "ui/interface_text.h"
#include "core/global_scope.h"
#include "core/text_ids.h"
#include "core/text_manager.h"
#include "core/tfunctor.h"
#include "platform/log/debug_log.h"
#include "studio/wave_draw.h"
#include "studio/wave_render_mgr.h"
#include "ui/interface_global.h"
#include "ui/interface_slider.h"

namespace {

// Pixel heights of the three sliders come from this design value, and DrawCaptions adds the same
// value to find the bottom of their tracks, so the percentages move with it.
constexpr float kSliderHeight = 36.0f;
constexpr uint32_t kSliderFlags = 0x800;
constexpr uint32_t kQuestionFlags = 0x21000; // yes and no
constexpr uint32_t kLimitFlags = DIALOG_ICON_WARNING | DIALOG_OK;
// Buttons made with these flags spring back after a press and so report two state changes;
// HandleMessage lets the change to on through as the command and drops the return to off.
constexpr uint32_t kCommandFlags = BUTTON_MOMENTARY | OBJ_CLICK_SOUND;
// StopPlayback sleeps this long on the calling thread. Render calls it too when a selection starts
// during playback, so a longer wait holds up the frame.
constexpr auto kStopWait = std::chrono::milliseconds(200);
constexpr float kPanelX = 103.0f; // the wave group at (35, 29), the panel at (68, 52) in it
constexpr float kPanelY = 81.0f;
constexpr float kGroup1X = 31.0f;
constexpr float kGroup2X = 578.0f;
constexpr float kGroupY = 290.0f;
constexpr float kProcessX = 35.0f;
constexpr float kProcessY = 391.0f;
constexpr float kChainY = 462.0f;
constexpr float kScrollThickness = 12.0f;
// Full height of the vertical scroll range, in the same units as the view's windowStart and
// windowEnd; UpdateScrollBars passes their difference as the visible part.
constexpr float kVerticalRange = 65536.0f;
constexpr float kAutoScrollEdge = 10.0f;
// The greatest distance, in sample frames, that one call of AutoScroll moves the view. Render
// calls it once a frame, so the scrolling speed also depends on the frame rate.
constexpr float kAutoScrollFrames = 1000.0f;
constexpr float kCaptionGap = 2.0f;
constexpr int kRecordingLimitText = 680;
// Besides being the text number of the caption, this value marks the Process button in
// DrawCaptions, which writes that caption on the button's face and not below it.
constexpr int kProcessCaption = 696;
constexpr int kTipPreview = 214;
constexpr int kTipProcess = 55;
constexpr int kTipClose = 36;
constexpr int kTitleText = 182;
constexpr int kDeviceLostText = 363;
constexpr int kDeviceRestoredText = 364;
constexpr uint32_t kTitleColour = kWhiteColour;
constexpr uint32_t kCaptionColour = 0xFFE6E8EB;

// Gives the factor from design units to pixels on one axis, by scaling 1000 units and dividing by
// 1000 again. Render needs the bare factor because it converts in both directions.
float DesignScale(bool horizontal)
{
    const cResolution& resolution = GetGlobalScope().resolution;
    return (horizontal ? resolution.ScaledX(1000.0f) : resolution.ScaledY(1000.0f)) / 1000.0f;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Building the screen
// ---------------------------------------------------------------------------------------------------------------

cSampleStudio::cSampleStudio(cInterfaceObject* parentObject) : cRavoUtility(parentObject)
{
    GlobalScope& scope = GetGlobalScope();
    const cResolution& resolution = scope.resolution;
    // The children are placed from the panel's top, not from below a title.
    titleOffsetY = -3.0f;
    // The layout values have to be read before BuildControls runs, since buttonY1_ sets the upper
    // row of command buttons there; the meter and CD offsets are not used until Render.
    ReadLayout();
    for (const auto& [name, atX, atY] : {std::tuple{"Sample_Studio", 0.0f, 27.0f}, {"SampleStudioTop", -2.0f, 1.0f},
                                         {"SmallPluginSelectOff", 12.0f, 9.0f}, {"MasterFX", 0.0f, kChainY}})
        children.AddChild(new cInterfaceSprite(FindInterfaceSprite(name)), atX, atY, -1, this, CHILD_OWNED);

    // Drawn by Render, and only while the CD is the source: without a disc it would say it reads one.
    cdDisplay_ = new cInterfaceCDDisplay(this, FindInterfaceFont("Goth_12pt"), FindInterfaceFont("Digi_15pt"));

    // The capture side gets a plain function and this object as its owner argument;
    // ReceivePcmCallback casts that argument back. The pointer stays in use for as long as the
    // manager lives, so the destructor resets the manager before it takes the screen apart.
    captureManager_ = std::make_unique<CaptureManager>(scope.mainWindow, CaptureManager::ChooseCaptureDevice(),
                                                       &cSampleStudio::ReceivePcmCallback, this);
    if (AudioCapture* capture = captureManager_->GetCapture())
        capture->SetDeviceMessages(GetText(kDeviceLostText), GetText(kDeviceRestoredText));

    // The bar is kept outside the child list, so the destructor deletes it by hand. Several
    // methods test the pointer for null because they can run without it.
    bottomBar_ = new cTrackSampleBottomBar(this);
    bottomBar_->Build();

    const float panelWidth = resolution.ScaledX(kStudioPanelWidth);
    wavePanel_ = new cWaveDraw(this, panelWidth, resolution.ScaledX(kStudioPanelHeight));
    wavePanel_->SetListener(new TSpecificFunctor<cSampleStudio>(this, &cSampleStudio::OnNewRecording));
    // Not owned by the list: the studio deletes the panel itself, after the jobs that read it have ended.
    children.AddChild(wavePanel_, kPanelX, kPanelY, -1, this, 0);
    // The panel must exist by now: the history list made in BuildControls is constructed with it.
    BuildControls();
    children.ScaleAll();
    // The zoom buttons are found by their ids, so they must have been added already. Placing them
    // after ScaleAll also keeps the script's positions from being passed through that scaling.
    ReadZoomLayout();

    // The tap is made here but not yet hooked into the driver; Open does that and OnPanelClosed
    // undoes it. The object is kept as a member because its address also serves to tell whether
    // the driver's hook is still this studio's.
    tap_ = std::make_unique<TSpecificFunctor<cSampleStudio>>(this, &cSampleStudio::MixPlayback);
    // Kept as a member so that the destructor can hand the song data the same pointer it was
    // registered with.
    songCleared_ = std::make_unique<TSpecificFunctor<cSampleStudio>>(this, &cSampleStudio::OnSongCleared);
    GetSongData().AddClearListener(songCleared_.get());
    // The chain list's fixed row in the studio shows this chain; the editor borrows its slots for it.
    if (cFXChainList* list = GetPluginManager().GetChainList())
        list->SetStudioChain(&studioChain_);
    // The plug-in chain strip starts at 462 and is given 120 units, so the screen is 582 design
    // units high before scaling.
    height = resolution.ScaledY(kChainY + 120.0f);
    width = static_cast<float>(scope.screenWidth);
}

// Takes optional positions from the layout script. If the script or its Layout node is not found,
// the fields keep the values they were initialised with and the screen is still built.
void cSampleStudio::ReadLayout()
{
    Script script;
    if (!LoadLayoutScript("SampleStudio", script, false) || !script.EnterNode("Layout"))
        return;
    script.GetFloat("ButtonY1", buttonY1_);
    script.GetFloat("CDInfoX", cdInfoX_);
    script.GetFloat("CDInfoY", cdInfoY_);
    script.GetFloat("VUMeterX", meterX_);
    script.GetFloat("VUMeterY", meterY_);
}

void cSampleStudio::ReadZoomLayout()
{
    Script script;
    if (!LoadLayoutScript("SSZoom", script, false))
        return;
    // The order of the keys must match the order of the ids, which have to be consecutive from
    // kStudioZoomOutH: key 3, VertOut, goes to the button with id kStudioZoomOutH + 3. Inserting
    // an id between them would place the wrong buttons.
    const char* keys[] = {"HorizOut", "HorizRestore", "HorizIn", "VertOut", "VertRestore", "VertIn"};
    for (int32_t i = 0; i < 6; ++i)
        children.PlaceChildByIdFromScript(keys[i], script, kStudioZoomOutH + i);
}

// Makes a momentary command button whose press reaches RunCommand as id. The child list owns the
// button; the returned pointer and the one kept in captions_ are borrowed and hold only until
// children is destroyed. A caption number of 0 or less leaves the button without a caption.
cInterfaceButton* cSampleStudio::AddCommand(int32_t id, float atX, float atY, int tipText, int captionText)
{
    const ButtonDescriptor face{"SSCommandOff", "SSCommandOn", "SSCommandOver", "SSCommandColl", GetText(tipText), 0,
                                kCommandFlags};
    auto* button = new cInterfaceButton(this, &face);
    children.AddChild(button, atX, atY, id, this, CHILD_OWNED);
    if (captionText > 0)
        captions_.push_back({button, captionText});
    return button;
}

// A small arrow beside a command that has a slider. It has no caption and its id is one of those
// HandleMessage still accepts during playback, which lets the same button stop what it started.
void cSampleStudio::AddPreview(int32_t id, float atX, float atY)
{
    const ButtonDescriptor face{"RightArrowHigh", nullptr, nullptr, "RightArrowColl", GetText(kTipPreview), 0,
                                kCommandFlags};
    children.AddChild(new cInterfaceButton(this, &face), atX, atY, id, this, CHILD_OWNED);
}

void cSampleStudio::BuildControls()
{
    // Origin of the wave group in design units; the table below is relative to it. The horizontal
    // zoom-in button, for example, lands at 35 + 921 = 956 across and 29 + 6 = 35 down.
    const float wx = 35.0f;
    const float wy = 29.0f;
    const struct
    {
        int32_t id;
        const char* off;
        const char* on;
        int tip;
        float x, y;
    } zooms[] = {{kStudioZoomOutH, "Clipster_ZoomMinusOff", "Clipster_ZoomMinusOn", 38, 881, 6},
                 {kStudioZoomRestoreH, "Clipster_ZoomOff", "Clipster_ZoomOn", 39, 901, 6},
                 {kStudioZoomInH, "Clipster_ZoomPlusOff", "Clipster_ZoomPlusOn", 40, 921, 6},
                 {kStudioZoomInV, "Clipster_ZoomPlusOff", "Clipster_ZoomPlusOn", 40, 0, 105},
                 {kStudioZoomRestoreV, "Clipster_ZoomOff", "Clipster_ZoomOn", 39, 0, 125},
                 {kStudioZoomOutV, "Clipster_ZoomMinusOff", "Clipster_ZoomMinusOn", 38, 0, 145}};
    for (const auto& zoom : zooms) {
        const ButtonDescriptor face{zoom.off, zoom.on, nullptr, nullptr, GetText(zoom.tip), 0, kCommandFlags};
        children.AddChild(new cInterfaceButton(this, &face), wx + zoom.x, wy + zoom.y, zoom.id, this, CHILD_OWNED);
    }

    const cResolution& resolution = GetGlobalScope().resolution;
    // No sample is loaded yet, so the bar starts with a range of zero; UpdateScrollBars gives it
    // the real length and view later.
    horizontalBar_ = new cInterfaceScrollBarHorizontalSolid(this, 0.0f, 0.0f, 0.0f, resolution.ScaledX(904.0f), nullptr,
                                                            resolution.ScaledY(kScrollThickness));
    horizontalBar_->SetValueListener(new TSpecificFunctor<cSampleStudio>(this, &cSampleStudio::OnHorizontalScroll));
    children.AddChild(horizontalBar_, 88.0f, 255.0f, -1, this, CHILD_OWNED);
    verticalBar_ = new cInterfaceScrollBarVerticalSolid(this, kVerticalRange, kVerticalRange, 0.0f,
                                                        resolution.ScaledY(166.0f), nullptr,
                                                        resolution.ScaledX(kScrollThickness));
    verticalBar_->SetValueListener(new TSpecificFunctor<cSampleStudio>(this, &cSampleStudio::OnVerticalScroll));
    children.AddChild(verticalBar_, 67.0f, 84.0f, -1, this, CHILD_OWNED);

    const float g1 = kGroup1X;
    const float g2 = kGroup2X;
    const float gy = kGroupY;
    // The upper row takes its height from the layout script through buttonY1_, while the lower row
    // is fixed at 58 units below the group's top. Ids and captions pair up by hand here, and the
    // id decides what RunCommand does.
    AddCommand(kStudioFadeIn, g1 + 39, gy + buttonY1_, 41, 681);
    AddCommand(kStudioFadeOut, g1 + 92, gy + buttonY1_, 42, 682);
    AddCommand(kStudioDelete, g1 + 145, gy + buttonY1_, 406, 683);
    AddCommand(kStudioCopyToB, g1 + 39, gy + 58, 405, 684);
    AddCommand(kStudioInsertB, g1 + 92, gy + 58, 43, 685);
    AddCommand(kStudioCrop, g1 + 145, gy + 58, 44, 686);
    AddCommand(kStudioMixCommand, g1 + 234, gy + 32, 45, 687);
    AddPreview(kStudioMixPreview, g1 + 260, gy + 34);
    // This button gets no descriptor; its face and tip come from the interface root. Unlike the
    // commands it is a toggle that stays on or off.
    auto* ab = new cInterfaceButton(this, nullptr);
    if (cInterfaceGlobal* root = GetInterfaceRoot())
        root->SetupSquareButton(ab, GetText(46));
    // HandleMessage runs the A/B command for either state of this button, so a state set from code
    // has to be silent, here and in ShowABState, or it would switch the samples again.
    ab->SetState(BUTTON_OFF, STATE_SILENT);
    children.AddChild(ab, g1 + 342, gy + 32, kStudioSwitchAB, this, CHILD_OWNED);
    abButton_ = ab;
    AddCommand(kStudioStretchCommand, g2 + 42, gy + 32, 47, 688);
    AddPreview(kStudioStretchPreview, g2 + 68, gy + 34);
    AddCommand(kStudioAmplifyCommand, g2 + 129, gy + 32, 48, 689);
    AddPreview(kStudioAmplifyPreview, g2 + 155, gy + 34);
    AddCommand(kStudioMonoStereo, g2 + 253, gy + buttonY1_, 257, 690);
    // Kept apart from the other commands because HandleMessage greys it out whenever the panel
    // reports a mono sample.
    swapButton_ = AddCommand(kStudioSwapChannels, g2 + 306, gy + buttonY1_, 50, 691);
    AddCommand(kStudioNormalise, g2 + 359, gy + buttonY1_, 51, 692);
    AddCommand(kStudioInvert, g2 + 253, gy + 58, 52, 693);
    AddCommand(kStudioRemoveDc, g2 + 306, gy + 58, 53, 694);
    AddCommand(kStudioReverse, g2 + 359, gy + 58, 54, 695);

    const float sliderPixels = resolution.ScaledY(kSliderHeight);
    // The three values are percentages, and DrawCaptions prints them as such: the mix runs from 0
    // to 100 and starts at 50, stretching runs from 50 to 200 and amplifying from 0 to 200, both
    // starting at 100.
    mixSlider_ = new cInterfaceSliderVertical(this, 0.0f, 100.0f, 50.0f, sliderPixels, GetText(697), kSliderFlags);
    children.AddChild(mixSlider_, g1 + 284, gy + 31, -1, this, CHILD_OWNED);
    stretchSlider_ =
        new cInterfaceSliderVertical(this, 50.0f, 200.0f, 100.0f, sliderPixels, GetText(698), kSliderFlags);
    children.AddChild(stretchSlider_, g2 + 91, gy + 31, -1, this, CHILD_OWNED);
    amplifySlider_ =
        new cInterfaceSliderVertical(this, 0.0f, 200.0f, 100.0f, sliderPixels, GetText(699), kSliderFlags);
    children.AddChild(amplifySlider_, g2 + 178, gy + 31, -1, this, CHILD_OWNED);

    const ButtonDescriptor process{"ProcessButtonOff", "ProcessButtonOn", nullptr, "ProcessButtonColl",
                                   GetText(kTipProcess), 0, kCommandFlags};
    auto* processButton = new cInterfaceButton(this, &process);
    children.AddChild(processButton, kProcessX + 440, kProcessY + 10, kStudioProcessCommand, this, CHILD_OWNED);
    captions_.push_back({processButton, kProcessCaption});
    // The meter scales the design position it is drawn at itself: it is drawn by Render, not by the list.
    meter_ = new VUmeterSS(this, 162.0f, 29.0f, 3.0f, 0.0f);

    historyList_ = new cSSListControl(this, wavePanel_);
    children.AddChild(historyList_, 700.0f, 4.0f, kStudioHistoryList, this, CHILD_OWNED);
    const ButtonDescriptor close{"PluginCloseOff", "PluginCloseOn", "PluginCloseOver", "MainPluginCloseColl",
                                 GetText(kTipClose), 0, kCommandFlags};
    children.AddChild(new cInterfaceButton(this, &close), 976.0f, 0.0f, kStudioClose, this, CHILD_OWNED);
}

cSampleStudio::~cSampleStudio()
{
    // The hook is taken out only if it is still this studio's tap, so one set by somebody else
    // since stays in place.
    if (SoundDriver* driver = FindSoundDriver())
        if (driver->GetMixHook() == tap_.get())
            driver->SetMixHook(nullptr);
    GetSongData().RemoveClearListener(songCleared_.get());
    // The flag is raised before the join so that a running job can see it and end early. The join
    // itself waits for the thread, and it must come before anything a job reads is deleted.
    stopping_.store(true);
    if (worker_.joinable())
        worker_.join();
    // The scope is asked for in the form that may be null, since the studio can be destroyed when
    // the scope or its plug-in manager is already gone. The chain list must drop its pointer to
    // studioChain_, which dies with this object.
    if (GlobalScope* scope = GlobalScopeOrNull(); scope && scope->pluginManager)
        if (cFXChainList* list = scope->pluginManager->GetChainList())
            list->SetStudioChain(nullptr);
    delete bottomBar_;
    bottomBar_ = nullptr;
    // The capture graph goes before the screen it reports to.
    captureManager_.reset();
    // The meter and the CD display were never added to the child list, because Render draws them
    // itself, so they are deleted one by one.
    delete meter_;
    delete cdDisplay_;
    // The children go before the panel: the list still holds the panel's pointer without owning
    // it, and the history list was built on the panel.
    children.Destroy();
    delete wavePanel_;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Frame and messages
// ---------------------------------------------------------------------------------------------------------------

void cSampleStudio::Render(float atX, float atY)
{
    // One frame runs in a set order: a finished worker is joined, input and cursor are brought up
    // to date, the screen is drawn, and last come the CD state, the recording limit and a job's
    // result. What those last steps change is therefore seen in the next frame.
    x = atX;
    y = atY;
    JoinFinishedWorker();
    AutoScroll();
    // Dragging out a selection ends playback. Otherwise the cursor follows the playback position,
    // though not for previews, which play a job's result and not the sample on screen.
    if (wavePanel_->selecting) {
        if (playing_)
            StopPlayback(true);
    } else if (showCursor_ && playing_) {
        // playPosition_ counts interleaved floats and the cursor wants frames: position 1000 in a
        // stereo sample is frame 500. The lower bound of 1 keeps a channel count of zero from
        // dividing by zero.
        if (cWaveRenderMgr* current = wavePanel_->GetCurrent())
            current->SetPlayPosition(static_cast<int32_t>(playPosition_ / std::max(1u, current->GetChannels())));
    }
    cRavoUtility::Render(atX, atY);
    const float sx = DesignScale(true);
    const float sy = DesignScale(false);
    // The meter scales its position itself, so the pixel origin is first divided back into design
    // units: with a scale of 1.5, an atX of 150 becomes 100 before the design offsets are added.
    meter_->Render(atX / sx + kProcessX + meterX_, atY / sy + kProcessY + meterY_);
    if (captureManager_ && captureManager_->IsCDSource())
        cdDisplay_->Render(atX + cdInfoX_ * sx, atY + cdInfoY_ * sy);
    DrawCaptions(atX, atY);
    if (Font* font = FindInterfaceFont("Goth_15pt"))
        font->DrawText(atX + GetGlobalScope().resolution.ScaledX(43.0f), atY + 5.0f, GetText(kTitleText),
                       kTitleColour, 0);

    PluginManager& plugins = GetPluginManager();
    // The plug-in manager draws one external chain at a time, so the studio's chain is lent to it
    // for this call and the former one put back afterwards. The close button is hidden for the
    // same stretch and then shown again whatever its state was before.
    MasterFX* before = plugins.GetExternalChain();
    plugins.SetExternalChain(&studioChain_);
    plugins.SetChainCloseShown(false);
    plugins.Render(atX, atY + GetGlobalScope().resolution.ScaledY(kChainY));
    plugins.SetExternalChain(before);
    plugins.SetChainCloseShown(true);

    UpdateCDDisplay();
    LimitRecordingLength();
    TakeOverJobResult();
    // Undo and redo are greyed out while the studio plays or records. With a parent that is not a
    // track grid, or a grid without a top bar, there is nothing to switch.
    if (auto* grid = dynamic_cast<TrackGrid*>(parent); grid && grid->GetTopBar())
        grid->GetTopBar()->EnableUndoRedo(!playing_ && !IsCaptureActive());
}

// Must run after the children have been drawn at their place in this frame, because it uses the x
// and y the buttons and sliders hold as screen positions. Only the line below the sliders is
// worked out from the design layout, and so adds atY.
void cSampleStudio::DrawCaptions(float atX, float atY)
{
    Font* font = FindInterfaceFont("Goth_12pt");
    if (!font)
        return;
    const float gap = GetGlobalScope().resolution.ScaledY(kCaptionGap);
    for (const Caption& caption : captions_) {
        const cInterfaceObject* button = caption.button;
        // The Process button carries its word on its face; the small command buttons under them.
        const bool onFace = caption.text == kProcessCaption;
        const float cx = button->x + button->width * 0.5f;
        // On the face the line is centred: a button 30 high with a line height of 14 starts its
        // text 8 below the button's top. Below the button it starts after the gap.
        const float cy = onFace ? button->y + (button->height - font->lineHeight) * 0.5f : button->y + button->height + gap;
        font->DrawText(cx, cy, GetText(caption.text), onFace ? kWhiteColour : kCaptionColour, FONT_CENTRE);
    }
    // The A/B button says which sample is shown; the sliders their values.
    if (abButton_)
        font->DrawText(abButton_->x + abButton_->width * 0.5f, abButton_->y + abButton_->height + gap,
                       wavePanel_->aIsCurrent ? "A" : "B", kCaptionColour, FONT_CENTRE);
    // Under the slider's track, which stays where the thumb moves.
    const cResolution& resolution = GetGlobalScope().resolution;
    const float trackBottom = atY + resolution.ScaledY(kGroupY + 31.0f + kSliderHeight);
    for (const cInterfaceSliderVertical* slider : {mixSlider_, stretchSlider_, amplifySlider_}) {
        char text[16];
        // The cast cuts off the fraction, so 149.9 is shown as 149%.
        std::snprintf(text, sizeof text, "%d%%", static_cast<int>(slider->value));
        font->DrawText(slider->x + slider->width * 0.5f, trackBottom + gap, text, kCaptionColour, FONT_CENTRE);
    }
    (void)atX;
}

// Filters messages in stages before any of them becomes a command: the parent's go to the base
// class, an empty view blocks all but Close, and playback or recording blocks all but the
// previews. What is left goes to the scroll bars, then to the panel's notices, and last to
// RunCommand.
void cSampleStudio::HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter)
{
    if (!sender) {
        AssertFailure("SampleStudio", 751);
        return;
    }
    if (sender == parent) {
        cRavoUtility::HandleMessage(sender, message, parameter);
        return;
    }
    // A view end of 0 means there is no sample to work on. Close is exempt so that an empty studio
    // can still be left.
    if (wavePanel_->GetViewEnd() == 0 && sender->childId != kStudioClose)
        return;
    const int32_t id = sender->childId;
    const bool preview = id == kStudioMixPreview || id == kStudioStretchPreview || id == kStudioAmplifyPreview;
    // The gate applies to Close as well, so neither playback nor a recording can be cut off by it.
    // A preview button passes because RunCommand answers it with a stop while something is
    // playing.
    if ((playing_ || IsCaptureActive()) && !(message == MSG_STATE_CHANGED && preview))
        return;
    SendMessage(sender, horizontalBar_, message, parameter);
    SendMessage(sender, verticalBar_, message, parameter);
    if (message == MSG_WAVE_SWITCHED && sender == wavePanel_) {
        ShowABState();
        return;
    }
    // The parameter is the address of a 32-bit value, nonzero for stereo. With a single channel
    // there is nothing to swap, so the button is disabled and greyed.
    if (message == MSG_WAVE_CHANNELS && sender == wavePanel_ && parameter) {
        const bool stereo = *reinterpret_cast<const uint32_t*>(parameter) != 0;
        if (swapButton_)
            swapButton_->SetFlags(OBJ_DISABLED | OBJ_GREYED, !stereo);
        return;
    }
    // Buttons inside a child, such as those of the history list, have that child as their parent;
    // their state changes are not commands of the studio and stop here.
    if (message != MSG_STATE_CHANGED || sender->parent != this)
        return;
    // Only the press of a momentary button is a command, not its return to off.
    if (parameter && *reinterpret_cast<const int32_t*>(parameter) != BUTTON_ON && id != kStudioSwitchAB)
        return;
    RunCommand(id);
    // A command may have changed the sample's length, the zoom or the sample shown, so both bars
    // are set again after every one.
    UpdateScrollBars();
}

void cSampleStudio::RunCommand(int32_t id)
{
    switch (id) {
    case kStudioFadeIn: wavePanel_->FadeIn(); break;
    case kStudioFadeOut: wavePanel_->FadeOut(); break;
    case kStudioDelete: wavePanel_->DeleteSelection(); break;
    case kStudioCopyToB: wavePanel_->CopySelectionToB(); break;
    case kStudioInsertB: wavePanel_->InsertOther(); break;
    case kStudioCrop: wavePanel_->CropToSelection(); break;
    case kStudioZoomOutH: wavePanel_->ZoomOutHorizontal(); break;
    case kStudioZoomRestoreH: wavePanel_->ZoomResetHorizontal(); break;
    case kStudioZoomInH: wavePanel_->ZoomInHorizontal(); break;
    case kStudioZoomOutV: wavePanel_->ZoomOutVertical(); break;
    case kStudioZoomRestoreV: wavePanel_->ZoomResetVertical(); break;
    case kStudioZoomInV: wavePanel_->ZoomInVertical(); break;
    case kStudioMonoStereo: wavePanel_->ToggleMonoStereo(); break;
    case kStudioSwapChannels: wavePanel_->SwapChannels(); break;
    case kStudioNormalise: wavePanel_->Normalise(); break;
    case kStudioInvert: wavePanel_->Invert(); break;
    case kStudioRemoveDc: wavePanel_->RemoveDcOffset(); break;
    case kStudioReverse: wavePanel_->Reverse(); break;
    case kStudioSwitchAB:
        wavePanel_->ToggleAB();
        ShowABState();
        break;
    // The command and its preview start the same kind of job under different ids, and
    // TakeOverJobResult later tells them apart by that id. A job starts only from the idle state,
    // so a finished one whose result has not been taken over yet also blocks a new one.
    case kStudioMixCommand:
    case kStudioMixPreview:
    case kStudioStretchCommand:
    case kStudioStretchPreview:
    case kStudioAmplifyCommand:
    case kStudioAmplifyPreview:
        if (playing_)
            StopPlayback(true);
        else if (GetJobState() == kJobIdle)
            StartEditThread(id);
        break;
    case kStudioProcessCommand:
        if (GetJobState() == kJobIdle)
            StartProcessThread();
        break;
    case kStudioClose:
        // Closing goes through the bar by switching its studio button off, the same way
        // OnDiscardAnswer does. The state is passed as the address of a local, so it must be read
        // before SendToChild returns.
        if (bottomBar_) {
            int32_t off = 0;
            bottomBar_->SendToChild(BAR_SAMPLE_STUDIO, MSG_SET_STATE, reinterpret_cast<uintptr_t>(&off));
        }
        break;
    default:
        break;
    }
}

// Off stands for sample A and on for sample B.
void cSampleStudio::ShowABState()
{
    if (abButton_)
        abButton_->SetState(wavePanel_->aIsCurrent ? BUTTON_OFF : BUTTON_ON, STATE_SILENT);
}

uint32_t cSampleStudio::OnSongCleared(void*, void*)
{
    // The history list's entry may be among the samples that go; the panel keeps its own copy.
    if (historyList_)
        historyList_->currentEntry = recording_.get();
    // The palette may be emptied only after currentEntry has been pointed elsewhere. The waiting
    // recording is held by recording_ outside the palette, so it survives this; without one the
    // list is left with null.
    ClearSamplePalette();
    return 0;
}

uint32_t cSampleStudio::OnHorizontalScroll(void*, void*)
{
    wavePanel_->ScrollHorizontal(horizontalBar_->value);
    return 0;
}

uint32_t cSampleStudio::OnVerticalScroll(void*, void*)
{
    wavePanel_->ScrollVertical(verticalBar_->value);
    return 0;
}

// Carries the view over to the bars. With 100000 frames and a view from 20000 to 30000, the
// horizontal bar gets a range of 100000, a visible part of 10000 and a value of 20000. The values
// are set silently so that they do not come back through the scroll listeners. Without a current
// sample the bars stay as they are.
void cSampleStudio::UpdateScrollBars()
{
    const cWaveRenderMgr* current = wavePanel_->GetCurrent();
    if (!current)
        return;
    const WaveView& view = current->GetView();
    horizontalBar_->SetRange(static_cast<float>(current->GetFrames()), -1.0f,
                             static_cast<float>(view.viewEnd - view.viewStart));
    horizontalBar_->SetValue(static_cast<float>(view.viewStart), VALUE_SILENT);
    verticalBar_->SetRange(kVerticalRange, -1.0f, view.windowEnd - view.windowStart);
    verticalBar_->SetValue(view.windowStart, VALUE_SILENT);
}

// Scrolls the view while a selection is dragged with the left button to or past the side edges of
// the panel. The mouse must stay within the panel's height, and the further out it is, the faster
// the view moves.
void cSampleStudio::AutoScroll()
{
    InputState& input = GetGlobalScope().inputState;
    const MouseRecord& mouse = input.GetMouse();
    cWaveRenderMgr* current = wavePanel_->GetCurrent();
    if (!current || current->GetFrames() == 0 || !input.GetLeftButton().down || !wavePanel_->selecting)
        return;
    if (mouse.y < wavePanel_->y || mouse.y >= wavePanel_->y + wavePanel_->height)
        return;
    const float right = wavePanel_->x + wavePanel_->width;
    // The distance that counts as full speed is the narrower of the two gaps between the panel and
    // the screen's sides, so that it can be reached on both. It is at least 1 because step divides
    // by it.
    const float margin = std::max(1.0f, std::min(wavePanel_->x, GetGlobalScope().screenWidth - right));
    const float edge = GetGlobalScope().resolution.ScaledX(kAutoScrollEdge);
    const WaveView& view = current->GetView();
    // Start and end are copied before the view is moved; the comparison at the end needs the old
    // numbers.
    const int32_t startBefore = view.viewStart;
    const int32_t endBefore = view.viewEnd;
    const int32_t frames = static_cast<int32_t>(current->GetFrames());
    // Turns a distance in pixels into frames: with a margin of 50, a mouse 25 pixels past the
    // trigger line moves the view by 500 frames, and from 50 pixels on by 1000.
    auto step = [&](float distance) {
        return static_cast<int32_t>(kAutoScrollFrames * std::clamp(std::min(distance, margin) / margin, 0.0f, 1.0f));
    };
    int32_t move = 0;
    // Scrolling starts a little inside the panel, one edge width from its side, and only where the
    // sample goes on in that direction.
    if (mouse.x < wavePanel_->x + edge && view.viewStart > 0)
        move = -step(wavePanel_->x + edge - mouse.x);
    else if (mouse.x > right - edge && view.viewEnd < frames)
        move = step(mouse.x - (right - edge));
    if (move == 0)
        return;
    wavePanel_->SetViewStart(view.viewStart + move);
    wavePanel_->SetViewEnd(view.viewEnd + move);
    // The selection's end moves along with the view, so it stays under the mouse, and is held
    // between 0 and the sample's length.
    wavePanel_->SetSelectionEnd(std::clamp(view.selectionEnd + move, 0, frames));
    // The moves above may have carried the view past either end of the sample, so it is brought
    // back into range before the scroll bar takes its start.
    wavePanel_->ClampCurrentView();
    horizontalBar_->SetValue(static_cast<float>(current->GetView().viewStart), VALUE_SILENT);
    if (current->GetView().viewStart != startBefore || current->GetView().viewEnd != endBefore)
        wavePanel_->MarkDirty(1);
}

void cSampleStudio::UpdateCDDisplay()
{
    // These stay zero unless the CD is the source and has a player, so the display is cleared as
    // soon as another source is chosen.
    float position = 0.0f;
    int32_t length = 0;
    int32_t track = 0;
    int32_t tracks = 0;
    CaptureManager* capture = captureManager_.get();
    if (capture && capture->IsCDSource() && capture->GetCDPlayer()) {
        capture->GetCDPlayer()->GetStatus(position, length, track, tracks);
        capture->GetCDPlayer()->Update();
        // A recording from the CD ends by itself just before the track does.
        if (IsCaptureActive() && length > 0 && position >= static_cast<float>(length) - 0.5f && bottomBar_) {
            int32_t off = 0;
            bottomBar_->SendToChild(SAMPLE_BAR_RECORD, MSG_SET_STATE, reinterpret_cast<uintptr_t>(&off));
        }
    }
    cdDisplay_->elapsed = position;
    cdDisplay_->trackLength = length;
    cdDisplay_->currentTrack = track;
    cdDisplay_->trackCount = tracks;
}

bool cSampleStudio::LimitRecordingLength()
{
    // IsCaptureActive has to come first: it is true only when the manager and its capture object
    // exist, which is what allows both to be used without a check in the second half.
    if (!IsCaptureActive() || captureManager_->GetCapture()->GetCapturedBytes() <= kStudioRecordingLimit)
        return false;
    // The bar's Record button is switched off first so that its light and the recording agree.
    // Whether that already ended the recording is asked again below, because ToggleRecording on a
    // stopped one would start it anew.
    if (bottomBar_) {
        int32_t off = 0;
        bottomBar_->SendToChild(SAMPLE_BAR_RECORD, MSG_SET_STATE, reinterpret_cast<uintptr_t>(&off));
    }
    // Without the bar the graph is stopped directly, so a recording never runs on past the limit.
    if (IsCaptureActive())
        captureManager_->ToggleRecording();
    WriteDebugLog("SampleStudio: the recording reached %u bytes and was stopped\n", kStudioRecordingLimit);
    if (cInterfaceGlobal* root = GetInterfaceRoot())
        root->ShowMessage(GetText(kTitleText), GetText(kRecordingLimitText), kLimitFlags, nullptr, nullptr, false);
    return true;
}

// All four have to hold: a capture object exists, a source is chosen, it is recording and its
// graph is running. This answer locks the commands, loading from the palette and undo, so it must
// turn false once a recording has ended.
bool cSampleStudio::IsCaptureActive() const
{
    const AudioCapture* capture = captureManager_ ? captureManager_->GetCapture() : nullptr;
    return capture && capture->GetCurrentSource() != CAPTURE_SOURCE_NONE && capture->IsRecording() &&
           capture->IsRunning();
}

LRESULT cSampleStudio::OnWindowMessage(UINT message, WPARAM, LPARAM lParam)
{
    // The capture graph reports its events through the window's message queue, and lParam carries
    // the value HandleGraphEvents expects. All other messages pass unanswered.
    if (message == kCaptureNotifyMessage && captureManager_ && captureManager_->GetCapture())
        captureManager_->GetCapture()->HandleGraphEvents(static_cast<intptr_t>(lParam));
    return 0;
}

bool cSampleStudio::LoadFromPalette(cSamplePaletteEntry* entry)
{
    // A loaded sample would replace the one that is being played or recorded, so the request is
    // refused and the caller told with false.
    if (playing_ || IsCaptureActive())
        return false;
    ASSERT_AT(entry != nullptr, "SampleStudio", 981);
    if (!cSSListControl::LoadFromPalette(*wavePanel_, entry))
        return false;
    UpdateScrollBars();
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Opening, closing and the discard question
// ---------------------------------------------------------------------------------------------------------------

void cSampleStudio::Open()
{
    if (SoundDriver* driver = FindSoundDriver()) {
        // The lock is held because MixPlayback works in monitor_. The buffer is sized for a whole
        // mix buffer in floats before the tap is hooked in; the tap ignores any block larger than
        // monitor_.
        std::lock_guard<CriticalSection> hold(driver->GetLock());
        monitor_.assign(driver->GetMixBufferBytes() / sizeof(float), 0.0f);
        driver->SetMixHook(tap_.get());
    }
    wavePanel_->Reset();
    UpdateScrollBars();
    ShowABState();
    // The editor may have been built again since (plug-ins loaded anew): its chain list is told once more.
    if (cFXChainList* list = GetPluginManager().GetChainList()) {
        list->SetStudioChain(&studioChain_);
        if (list->GetMode() == FXLIST_SAMPLE_STUDIO)
            list->SetMode(FXLIST_SAMPLE_STUDIO);
    }
    pendingNextScreen = -1;
}

// Takes the sound down before the input. The steps depend on each other: the tap is silenced,
// playback stops, the hook is removed, a running recording ends, and only then is the source
// released.
void cSampleStudio::OnPanelClosed()
{
    if (SoundDriver* driver = FindSoundDriver()) {
        std::lock_guard<CriticalSection> hold(driver->GetLock());
        // With monitor_ empty, MixPlayback finds every block too large and leaves the mix alone,
        // so the studio falls silent even before the hook is out.
        monitor_.clear();
    }
    if (bottomBar_)
        bottomBar_->UnlightPlayButtons();
    if (playing_)
        StopPlayback(true);
    if (SoundDriver* driver = FindSoundDriver()) {
        std::lock_guard<CriticalSection> hold(driver->GetLock());
        if (driver->GetMixHook() == tap_.get())
            driver->SetMixHook(nullptr);
    }
    // A recording still running ends first (its sample waits for the next opening): while it runs the bar
    // lets only Record through, so the input could not be switched off.
    if (IsCaptureActive())
        captureManager_->ToggleRecording();
    if (bottomBar_)
        bottomBar_->ReleaseSource();
}

bool cSampleStudio::HasUnsavedChanges() const
{
    return wavePanel_->changed != 0;
}

// Only puts the question; nothing is switched here. The answer arrives later in OnDiscardAnswer or
// OnKeepAnswer, and pendingPanel_ remembers until then where the user wanted to go.
void cSampleStudio::AskDiscardChanges()
{
    if (cInterfaceGlobal* root = GetInterfaceRoot())
        root->ShowMessage(GetText(TEXT_CONFIRM_TITLE), GetText(TEXT_DISCARD_SAMPLE_QUESTION), kQuestionFlags,
                          new TSpecificFunctor<cSampleStudio>(this, &cSampleStudio::OnDiscardAnswer),
                          new TSpecificFunctor<cSampleStudio>(this, &cSampleStudio::OnKeepAnswer), false);
}

uint32_t cSampleStudio::OnDiscardAnswer(void*, void*)
{
    // The mark is cleared before the bar is told to switch. Otherwise HasUnsavedChanges would
    // still be true during the switch and the question could come up again.
    wavePanel_->changed = 0;
    const int32_t pending = pendingPanel_;
    pendingPanel_ = 0;
    if (!bottomBar_)
        return 0;
    // Finds the bar button for the panel that was asked for: PANEL_PLUGINS, for instance, switches
    // BAR_PLUGINS on. Any other value, 0 included, means the studio is simply to close, so its own
    // button is switched off.
    const int32_t button = pending == PANEL_CLIP_ARCHIVE     ? BAR_CLIP_ARCHIVE
                           : pending == PANEL_MASTER_EFFECTS ? BAR_MASTER_EFFECTS
                           : pending == PANEL_PLUGINS        ? BAR_PLUGINS
                                                             : BAR_SAMPLE_STUDIO;
    int32_t newState = button == BAR_SAMPLE_STUDIO ? 0 : 1;
    bottomBar_->SendToChild(button, MSG_SET_STATE, reinterpret_cast<uintptr_t>(&newState));
    return 0;
}

uint32_t cSampleStudio::OnKeepAnswer(void*, void*)
{
    // Forgets the wish to leave; the sample stays marked as changed.
    pendingPanel_ = 0;
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Jobs' results, playback and recordings
// ---------------------------------------------------------------------------------------------------------------

bool cSampleStudio::JoinFinishedWorker()
{
    // The join is made only after the worker has set its done flag, so it does not hold up the
    // frame. The acquire load makes what the worker wrote before setting the flag visible here.
    if (worker_.joinable() && workerDone_.load(std::memory_order_acquire))
        worker_.join();
    // True also when no worker was ever started: it means that no thread is left to wait for.
    return !worker_.joinable();
}

void cSampleStudio::TakeOverJobResult()
{
    // Results are taken over here, called from Render, and not in the worker, so the panel is
    // changed between frames by the thread that draws it.
    if (GetJobState() != kJobFinished)
        return;
    cWaveRenderMgr* result = jobResult_.get();
    switch (jobCommand_) {
    // A mix goes into slot A whichever sample is on screen, while the other results replace the
    // current one.
    case kStudioMixCommand:
        // A null result is committed too: the panel answers it with the refusal sound.
        wavePanel_->CommitToSlot(result, &wavePanel_->slotA);
        break;
    case kStudioMixPreview:
    case kStudioStretchPreview:
    case kStudioAmplifyPreview:
        if (result) {
            result->ResetView();
            StartPlayback(result, false);
        }
        break;
    case kStudioStretchCommand:
    case kStudioProcessCommand:
        // A null result leaves the sample as it was. These two jobs get a fresh view first; an
        // amplified result below is committed with the view it has.
        if (result) {
            result->ResetView();
            wavePanel_->CommitCurrent(result);
        }
        break;
    case kStudioAmplifyCommand:
        if (result)
            wavePanel_->CommitCurrent(result);
        break;
    default:
        break;
    }
    // This comes last: until the state is idle RunCommand starts no new job, so jobCommand_ and
    // jobResult_ stay unchanged while they are being used above.
    jobState_.store(kJobIdle, std::memory_order_release);
}

void cSampleStudio::StartPlayback(cWaveRenderMgr* state, bool showCursor)
{
    // The flag is down while the sample is replaced and goes up again as the last step, because
    // MixPlayback reads the sample and the positions as soon as it is set.
    playing_ = false;
    // Playback runs on its own copy, so later edits of the sample or a new job's result do not
    // change what is being heard.
    played_.reset(cWaveRenderMgr::Clone(state));
    if (!played_ || played_->GetFrames() == 0)
        return;
    const uint32_t channels = played_->GetChannels();
    int32_t first = 0;
    int32_t last = 0;
    played_->GetRange(first, last);
    // The range comes in frames and is turned into float positions: frames 100 to 200 of a stereo
    // sample give 200 to 400. An empty range leaves playing_ false.
    playStart_ = static_cast<uint32_t>(first) * channels;
    playEnd_ = static_cast<uint32_t>(last) * channels;
    playPosition_ = playStart_;
    loopStart_ = playStart_;
    showCursor_ = showCursor;
    playing_ = playEnd_ > playStart_;
}

void cSampleStudio::TogglePlayback()
{
    if (playing_) {
        if (bottomBar_)
            bottomBar_->UnlightPlayButtons();
        StopPlayback(true);
        return;
    }
    StartPlayback(wavePanel_->GetCurrent(), true);
}

// Ends playback from any state and puts the cursor back to the start. With wait it blocks for
// kStopWait before the position is reset, giving the mixer time to finish its block.
void cSampleStudio::StopPlayback(bool wait)
{
    if (bottomBar_)
        bottomBar_->UnlightPlayButtons();
    if (SoundDriver* driver = FindSoundDriver()) {
        std::lock_guard<CriticalSection> hold(driver->GetLock());
        playing_ = false;
    }
    // Needed for the case without a sound driver, where the locked block above is skipped.
    playing_ = false;
    if (wait)
        std::this_thread::sleep_for(kStopWait);
    playPosition_ = 0;
    if (cWaveRenderMgr* current = wavePanel_->GetCurrent())
        current->SetPlayPosition(0);
}

// Runs as the driver's mix hook. It fills monitor_ with the next stretch of the played sample and
// sends it through the studio's chain into the block. Any failed check returns with the block
// untouched.
uint32_t cSampleStudio::MixPlayback(void*, void* data)
{
    auto* block = static_cast<SoundMixBlock*>(data);
    // The song stays audible while the studio is silent: only its own playback replaces the mix.
    if (!playing_ || !played_ || !block || block->count <= 0 || size_t(block->count) > monitor_.size())
        return 0;
    const float* samples = played_->GetSamples();
    const bool mono = played_->IsMono();
    // A frame takes one float in mono and two in stereo. The second channel is read at position +
    // step - 1, so mono gives the same float to both sides and stereo gives its right one.
    const uint32_t step = mono ? 1 : 2;
    // count is in floats with two to an output frame, so it is expected to be even: the loop
    // writes a pair in each pass.
    for (int32_t i = 0; i < block->count; i += 2) {
        // Tested before reading, so the float at playEnd_ is never played. With loop on the next
        // read is at loopStart_ within the same block, which leaves no gap.
        if (playing_ && playPosition_ >= playEnd_) {
            if (bottomBar_ && bottomBar_->IsLoopOn()) {
                playPosition_ = loopStart_;
            } else {
                if (bottomBar_)
                    bottomBar_->UnlightPlayButtons();
                playing_ = false;
                playPosition_ = 0;
            }
        }
        // When the sample ends inside a block the rest is filled with silence: 100 floats left in
        // a block of 512 are followed by 412 zeros. The chain still receives the whole block.
        if (!playing_) {
            monitor_[size_t(i)] = 0.0f;
            monitor_[size_t(i) + 1] = 0.0f;
            continue;
        }
        monitor_[size_t(i)] = samples[playPosition_];
        monitor_[size_t(i) + 1] = samples[playPosition_ + step - 1];
        playPosition_ += step;
    }
    studioChain_.Process(block->samples, monitor_.data(), block->count);
    return 0;
}

// Counts up until no palette entry has the name. The counter moves on with each try: at 3, with 3
// taken and 4 free, it returns 4 and stands at 5, so a name handed out is not offered again even
// if its recording was never saved.
std::string cSampleStudio::NextCaptureName()
{
    const Palette<cSamplePaletteEntry>* palette = GetGlobalScope().samplePalette;
    for (;;) {
        const std::string name = kCapturePrefix + std::to_string(nextCaptureNumber_++);
        bool taken = false;
        if (palette)
            for (const cSamplePaletteEntry* entry : palette->GetEntries())
                taken = taken || entry->cWaveObj::GetName() == name;
        if (!taken)
            return name;
    }
}

// Listener of the wave panel, run when a recording has arrived in slot A. It makes a palette entry
// from it, names it and shows it in the history list. Without a slot A just the undo history is
// cleared.
uint32_t cSampleStudio::OnNewRecording(void*, void*)
{
    UndoManager* undo = GetGlobalScope().undoManager;
    if (undo)
        undo->Clear();
    if (!wavePanel_->slotA)
        return 0;
    auto entry = std::make_unique<cSamplePaletteEntry>();
    wavePanel_->slotA->CopyWaveTo(*entry);
    const char* typed = historyList_ ? historyList_->nameField->GetName() : nullptr;
    const size_t prefix = std::strlen(kCapturePrefix);
    // A name the user typed is kept. An empty field, or one that begins with the capture prefix
    // and so probably still shows an earlier automatic name, gets the next free number.
    std::string name = typed && typed[0] && std::strncmp(typed, kCapturePrefix, prefix) != 0 ? std::string(typed)
                                                                                             : NextCaptureName();
    entry->SetName(name + ".wav");
    if (historyList_) {
        historyList_->nameField->editField->SetText(name.c_str());
        // The list must point to the new entry before recording_ takes it over, since that
        // assignment deletes the previous recording. Moving the unique_ptr leaves the entry's
        // address as it is, so the pointer remains good.
        historyList_->currentEntry = entry.get();
    }
    // The recording waits outside the palette until it is saved; the previous one is no longer listed anywhere.
    recording_ = std::move(entry);
    // Cleared a second time so that nothing the steps above may have recorded can be undone.
    if (undo)
        undo->Clear();
    UpdateScrollBars();
    return 0;
}

// A plain function for the capture side; owner is the studio the constructor passed along.
void cSampleStudio::ReceivePcmCallback(void* owner, uint32_t bytes, const uint8_t* data)
{
    static_cast<cSampleStudio*>(owner)->ReceivePcm(bytes, data);
}

void cSampleStudio::ReceivePcm(uint32_t bytes, const uint8_t* data)
{
    // The CD's own audio is better than what its analogue output recorded: grab the same stretch digitally.
    // What came beyond the length limit (the frames the graph ran on before it was stopped) is not kept.
    bytes = std::min(bytes, kStudioRecordingLimit);
    if (captureManager_ && captureManager_->IsCDSource() && captureManager_->IsCDPlaying()) {
        // The disc stops before it is read. Through the bar's Play button this would be ignored: the recording
        // that ends here still counts as running until its data is handed over.
        captureManager_->ToggleCDPlay();
        if (bottomBar_)
            bottomBar_->UnlightPlayButtons();
        // The recorded bytes go along with the job, already cut to the limit, so it knows how long
        // the stretch is.
        StartCdGrabThread(bytes, data);
        return;
    }
    // Other sources, and a CD that is no longer playing, hand their data straight to the panel.
    wavePanel_->SetPendingPcm(bytes, data);
}
