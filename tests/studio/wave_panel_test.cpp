// The wave panel on a test screen with its two scroll bars, on the real device with the generated skin: known
// samples drawn into the texture and read back, and the panel driven by the mouse - selections by drag and by the
// handles, zoom, scroll, markers - with every edit command undone and redone bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "audio/sound_driver.h"
#include "common/reference_picture.h"
#include "common/widget_fixture.h"
#include "core/global_scope.h"
#include "core/sound_fx_manager.h"
#include "core/undo_manager.h"
#include "gfx/batch_renderer.h"
#include "studio/wave_draw.h"
#include "ui/interface_control.h"
#include "ui/interface_scroll_bar.h"

namespace {

// Tests the wave panel on a bare screen of its own, with no studio around it. Load puts a
// generated wave into the panel, fits the scroll bars to its view and draws a frame; the tests
// then read pixels back, drag and click with the mouse, or call the panel's commands and compare
// samples. Bar movement reaches the panel as messages to the screen, while view changes reach the
// bars through UpdateScrollBars. Undo steps gather in the shared undo manager, which TearDown
// empties before the screen goes.
constexpr float kPanelX = 20.0f;
constexpr float kPanelY = 40.0f;
constexpr float kPanelWidth = 800.0f;
constexpr float kPanelHeight = 160.0f;
constexpr float kBarThickness = 12.0f;

// The panel with a horizontal scroll bar under it and a vertical one left of it, each forwarding its value.
class WavePanelScreen : public cInterfaceObject
{
public:
    WavePanelScreen() : cInterfaceObject(nullptr)
    {
        panel = std::make_unique<cWaveDraw>(this, kPanelWidth, kPanelHeight);
        horizontal = std::make_unique<cInterfaceScrollBarHorizontalSolid>(this, 1, 1, 0, kPanelWidth, "", kBarThickness);
        vertical = std::make_unique<cInterfaceScrollBarVerticalSolid>(this, kWaveLevelRange, kWaveLevelRange, 0,
                                                                      kPanelHeight, "", kBarThickness);
    }
    void Render(float, float) override
    {
        panel->Render(kPanelX, kPanelY);
        horizontal->Render(kPanelX, kPanelY + kPanelHeight + 6.0f);
        vertical->Render(kPanelX - kBarThickness - 2.0f, kPanelY);
    }
    void HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter) override
    {
        // The parameter carries the address of a ControlValueMessage as an integer, so it is
        // tested for zero before the cast. The sender's address tells which bar moved.
        if (message == MSG_VALUE_CHANGED && parameter) {
            const float value = reinterpret_cast<const ControlValueMessage*>(parameter)->value;
            if (sender == horizontal.get())
                panel->ScrollHorizontal(value);
            else if (sender == vertical.get())
                panel->ScrollVertical(value);
        }
        if (message == MSG_WAVE_SWITCHED)
            ++switched;
    }
    // The bars follow the view, as the studio sets them after every command.
    void UpdateScrollBars()
    {
        const cWaveRenderMgr* current = panel->GetCurrent();
        if (!current)
            return;
        const WaveView& view = current->GetView();
        horizontal->SetRange(static_cast<float>(view.frames), static_cast<float>(view.viewStart),
                             static_cast<float>(view.viewEnd - view.viewStart));
        vertical->SetRange(kWaveLevelRange, view.windowStart, view.windowEnd - view.windowStart);
    }

    std::unique_ptr<cWaveDraw> panel;
    std::unique_ptr<cInterfaceScrollBarHorizontalSolid> horizontal;
    std::unique_ptr<cInterfaceScrollBarVerticalSolid> vertical;
    int switched = 0;
};

// Builds a wave by asking the function for each value. Channels are interleaved: in stereo, the
// right value of frame 7 goes to index 7 * 2 + 1 = 15. The frame number is widened before the
// product so that a long wave cannot overflow it.
std::unique_ptr<cWaveObj> WaveOf(uint32_t frames, bool mono,
                                 const std::function<float(uint32_t frame, uint32_t channel)>& value)
{
    const uint32_t channels = mono ? 1 : 2;
    std::vector<float> data(size_t{frames} * channels);
    for (uint32_t f = 0; f < frames; ++f)
        for (uint32_t c = 0; c < channels; ++c)
            data[size_t{f} * channels + c] = value(f, c);
    auto wave = std::make_unique<cWaveObj>();
    wave->SetSamples(frames, data.data(), mono);
    wave->markers.Reset(frames);
    return wave;
}

// Copies the samples out, so the result stays as it was while the panel is edited further. The
// length is frames times channels, and no state gives an empty vector.
std::vector<float> SamplesOf(const cWaveRenderMgr* state)
{
    if (!state)
        return {};
    return std::vector<float>(state->GetSamples(), state->GetSamples() + size_t{state->GetFrames()} * state->GetChannels());
}

uint32_t Green(uint32_t argb)
{
    return (argb >> 8) & 0xFF;
}

class WavePanelTest : public WidgetTest
{
protected:
    WavePanelTest()
    {
        windowWidth_ = 1024;
        windowHeight_ = 320;
    }
    void SetUp() override
    {
        WidgetTest::SetUp();
        if (HasFatalFailure())
            return;
        sounds_ = &InstallInterfaceSounds();
        screen_ = std::make_unique<WavePanelScreen>();
    }
    void TearDown() override
    {
        // Undo steps go first, while the panel they were made on still exists; the screen goes
        // before the base class tears down what it draws with.
        if (Scope().undoManager)
            Scope().undoManager->Clear();
        screen_.reset();
        WidgetTest::TearDown();
    }
    cWaveDraw& Panel() { return *screen_->panel; }
    void Draw()
    {
        Frame([&] { screen_->Render(0, 0); });
    }
    void Load(const std::unique_ptr<cWaveObj>& wave)
    {
        // The wave stays with the caller and is often a temporary that dies at the end of the
        // calling statement, so the panel must not depend on it afterwards. The bars come second
        // because they read the new sample's view.
        ASSERT_TRUE(Panel().SetWave(wave.get()));
        screen_->UpdateScrollBars();
        Draw();
    }
    // A pixel of the panel, from its top left corner.
    uint32_t PanelPixel(float px, float py) const
    {
        return Pixel(static_cast<int>(kPanelX + px), static_cast<int>(kPanelY + py));
    }
    // The wave's colour at the pixel or within two rows of it (a level falls between two rows).
    bool WaveAt(float px, float py) const
    {
        // Five rows are tried, and a green part of 0xA8 or more counts as the wave. A check for no
        // wave needs all five dark, so its row must keep more than two rows away from any level.
        for (float dy = -2.0f; dy <= 2.0f; dy += 1.0f)
            if (Green(PanelPixel(px, py + dy)) >= 0xA8)
                return true;
        return false;
    }
    void DragFrom(float x0, float y0, float x1, float y1, bool right = false)
    {
        // Positions are those of the screen, not of the panel. A frame runs after each step so
        // that the press, the movement and the release are seen one by one, with a stop half way
        // along.
        MoveTo(static_cast<int>(x0), static_cast<int>(y0));
        Draw();
        right ? PressRight() : PressLeft();
        Draw();
        MoveTo(static_cast<int>((x0 + x1) / 2), static_cast<int>(y1));
        Draw();
        MoveTo(static_cast<int>(x1), static_cast<int>(y1));
        Draw();
        right ? ReleaseRight() : ReleaseLeft();
        Draw();
        screen_->UpdateScrollBars();
    }
    void RightClick(float px)
    {
        DragFrom(kPanelX + px, kPanelY + 80, kPanelX + px, kPanelY + 80, true);
    }
    uint32_t TakeSound()
    {
        const uint32_t sound = sounds_->pending;
        sounds_->pending = SFX_NONE;
        return sound;
    }

    std::unique_ptr<WavePanelScreen> screen_;
    SoundFXManager* sounds_ = nullptr;
};

// ---------------------------------------------------------------------------------------------------------------
// Rendering
// ---------------------------------------------------------------------------------------------------------------

TEST_F(WavePanelTest, ASineShowsItsPeakAndItsTroughWhereTheyLie)
{
    // Two periods a second: the peak a quarter in, the trough three quarters in.
    Load(WaveOf(44100, true, [](uint32_t f, uint32_t) { return 16000.0f * std::sin(2.0 * M_PI * f / 44100.0); }));
    // A level maps to a height by adding 32768 and dividing by 65536, so positive values lie lower
    // on the screen: 16000 lands at 119.1 of 160 rows and -16000 at 40.9. Column 200 of 800 is
    // frame 11025, where the sine is at its peak; column 600 is frame 33075, its trough.
    const float high = kPanelHeight * (16000.0f + 32768.0f) / 65536.0f;
    const float low = kPanelHeight * (-16000.0f + 32768.0f) / 65536.0f;
    EXPECT_TRUE(WaveAt(200, high));
    EXPECT_FALSE(WaveAt(200, low));
    EXPECT_TRUE(WaveAt(600, low));
    EXPECT_FALSE(WaveAt(600, high));
    // Nothing right of the panel or below it.
    EXPECT_EQ(Pixel(static_cast<int>(kPanelX + kPanelWidth + 4), static_cast<int>(kPanelY + high)), 0xFF000000u);
}

struct FlatCase
{
    const char* name;
    bool mono;
    float left;
    float right;
};

class WaveRenderCases : public WavePanelTest, public ::testing::WithParamInterface<FlatCase>
{
};

TEST_P(WaveRenderCases, ConstantChannelsShowAsTheirLevels)
{
    const FlatCase& c = GetParam();
    Load(WaveOf(44100, c.mono, [&](uint32_t, uint32_t channel) { return channel == 0 ? c.left : c.right; }));
    // Stereo splits the panel into two views of 80 rows, left above right. StereoApart puts the
    // left level at row 59.5 and the right one at 80 + 20.5 = 100.5.
    const float viewHeight = c.mono ? kPanelHeight : kPanelHeight / 2;
    const int views = c.mono ? 1 : 2;
    for (int v = 0; v < views; ++v) {
        const float top = v * viewHeight;
        const float level = v == 0 ? c.left : c.right;
        const float y = top + viewHeight * (level + 32768.0f) / 65536.0f;
        for (float px : {10.0f, 400.0f, 790.0f}) {
            EXPECT_TRUE(WaveAt(px, std::min(y, top + viewHeight - 1))) << "view " << v << " at " << px;
            // The blank probe goes to the edge away from the level: near the top when the level is
            // in the lower half, otherwise near the bottom. Silence lies exactly in the middle at
            // row 80 and is checked at 157.
            EXPECT_FALSE(WaveAt(px, y > top + viewHeight / 2 ? top + 2 : top + viewHeight - 3)) << "view " << v;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, WaveRenderCases,
                         ::testing::Values(FlatCase{"Silence", true, 0.0f, 0.0f},
                                           FlatCase{"MonoHigh", true, 20000.0f, 0.0f},
                                           FlatCase{"StereoApart", false, 16000.0f, -16000.0f}),
                         [](const ::testing::TestParamInfo<FlatCase>& info) { return std::string(info.param.name); });

TEST_F(WavePanelTest, ASquareFillsEveryColumnBetweenItsTwoLevels)
{
    // A column covers 44100 / 800, about 55 frames, while the level changes every 10, so each
    // column holds both. The levels lie at rows 40 and 120, which puts 30 and 130 outside them.
    Load(WaveOf(44100, true, [](uint32_t f, uint32_t) { return (f / 10) % 2 ? 16384.0f : -16384.0f; }));
    for (float px : {5.0f, 333.0f, 700.0f}) {
        EXPECT_TRUE(WaveAt(px, 45));
        EXPECT_TRUE(WaveAt(px, 80));
        EXPECT_TRUE(WaveAt(px, 115));
        EXPECT_FALSE(WaveAt(px, 30));
        EXPECT_FALSE(WaveAt(px, 130));
    }
}

// A sample that changes sign every frame: through every fourth frame it is one flat line, as a column of
// minimum and maximum it fills the height between its two levels.
TEST_F(WavePanelTest, FourFramesAColumnAreALineAndFiveAColumnOfMinimumAndMaximum)
{
    const auto alternating = [](uint32_t f, uint32_t) { return f % 2 ? -16384.0f : 16384.0f; };
    // 3200 frames over 800 columns are four a column. The line then meets even frames alone, all
    // at 16384, which is row 120, and the middle stays dark. With 4000 frames, five a column, both
    // signs count and rows 40 to 120 fill.
    Load(WaveOf(3200, true, alternating));
    EXPECT_TRUE(WaveAt(400, 120));
    EXPECT_FALSE(WaveAt(400, 80));
    Load(WaveOf(4000, true, alternating));
    EXPECT_TRUE(WaveAt(400, 80));
    EXPECT_TRUE(WaveAt(400, 45));
}

TEST_F(WavePanelTest, BarsBeyondTheEighthShowInTheExchangedHue)
{
    // The tempo belongs to the shared sound driver, so it is kept here and put back once the
    // pixels have been read.
    const float tempo = GetSoundDriver().GetBPM();
    // At 120 beats a minute a bar is 2 seconds; nine and a half bars of silence.
    GetSoundDriver().SetBPM(120.0f);
    Load(WaveOf(19 * 44100, true, [](uint32_t, uint32_t) { return 0.0f; }));
    // 19 seconds at 2 seconds a bar make 9.5 bars of 84.2 pixels. The probes at 42 and 716 are the
    // middles of the first and the ninth, and row 20 is far from the silent line at row 80.
    const float barWidth = kPanelWidth / 9.5f;
    const uint32_t early = PanelPixel(barWidth * 0.5f, 20);
    const uint32_t late = PanelPixel(barWidth * 8.5f, 20);
    GetSoundDriver().SetBPM(tempo);
    EXPECT_LT((early >> 16) & 0xFF, Green(early)) << "the first bars are green";
    EXPECT_GT((late >> 16) & 0xFF, Green(late)) << "the ninth is red";
}

TEST_F(WavePanelTest, AOneFrameSampleDrawsWithoutReachingPastIt)
{
    Load(WaveOf(1, true, [](uint32_t, uint32_t) { return 12000.0f; }));
    // The level would lie at row 109, yet column 400 is dark there: a single frame gives no second
    // point to draw a line to.
    EXPECT_FALSE(WaveAt(400, 50));
    EXPECT_FALSE(WaveAt(400, 110));
}

TEST_F(WavePanelTest, TheSelectionAndTheMarkersShowWhereTheyAre)
{
    // 8000 frames over 800 pixels are ten a pixel, so the selection covers columns 100 to 300 and
    // the marker stands at column 600. The probes use row 20, away from the silent line at row 80.
    auto wave = WaveOf(8000, true, [](uint32_t, uint32_t) { return 0.0f; });
    wave->markers.SetPoint(2, 6000);
    Load(wave);
    Panel().GetCurrent()->SetSelectionStart(1000);
    Panel().GetCurrent()->SetSelectionEnd(3000);
    Draw();
    const uint32_t selected = Green(PanelPixel(200, 20));
    const uint32_t outside = Green(PanelPixel(500, 20));
    EXPECT_GT(selected, outside + 0x20) << "the selection is lit";
    EXPECT_EQ(PanelPixel(600, 20) & 0xFFFFFF, 0xFFFFFFu) << "the marker at frame 6000 is a white line";
    EXPECT_NE(PanelPixel(603, 20) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(WavePanelTest, TheWaveformIsDrawnAgainAfterADeviceReset)
{
    Load(WaveOf(44100, true, [](uint32_t, uint32_t) { return 20000.0f; }));
    const float y = kPanelHeight * (20000.0f + 32768.0f) / 65536.0f;
    ASSERT_TRUE(WaveAt(400, y));
    Scope().dxResourceLists.ReleaseAll();
    Scope().dxResourceLists.RecreateAll();
    // The studio's reset callback marks the panel for drawing.
    Panel().MarkDirty(1);
    Draw();
    EXPECT_TRUE(WaveAt(400, y));
    EXPECT_NE(Panel().GetTexture(), nullptr);
}

TEST_F(WavePanelTest, TheTestScreenLooksAsItShould)
{
    auto wave = WaveOf(44100 * 5, false, [](uint32_t f, uint32_t c) {
        return static_cast<float>((c ? 9000.0 : 14000.0) * std::sin(2.0 * M_PI * (c ? 3.0 : 2.0) * f / 44100.0) *
                                  std::sin(M_PI * f / (44100.0 * 5)));
    });
    wave->markers.SetPoint(2, 3 * 44100);
    Load(wave);
    DragFrom(kPanelX + 150, kPanelY + 60, kPanelX + 350, kPanelY + 60);
    Draw();
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> pixels = Pixels(&width, &height);
    ExpectMatchesReference(std::string(PULSEMILL_SOURCE_DIR) + "/tests/studio/reference/wave_panel.png", width, height,
                           pixels);
}

// ---------------------------------------------------------------------------------------------------------------
// The mouse
// ---------------------------------------------------------------------------------------------------------------

// 8000 frames over 800 pixels: ten frames a pixel.
std::unique_ptr<cWaveObj> Ramp(uint32_t frames = 8000)
{
    // Each of the first 30000 frames has its own value, rising by one from -15000, so samples that
    // are shifted or turned round show up in a comparison. Frame 100 is -14900.
    return WaveOf(frames, true, [](uint32_t f, uint32_t) { return static_cast<float>(f % 30000) - 15000.0f; });
}

TEST_F(WavePanelTest, ADragSelectsAndTheHandlesMoveItsEnds)
{
    Load(Ramp());
    DragFrom(kPanelX + 100, kPanelY + 80, kPanelX + 300, kPanelY + 80);
    EXPECT_EQ(Panel().GetSelectionStart(), 1000);
    EXPECT_EQ(Panel().GetSelectionEnd(), 3000);
    EXPECT_EQ(Panel().selecting, 0);

    // The left handle hangs left of the selection's start, above the panel.
    const cSampleSelectSlider& left = *Panel().leftHandle;
    // The handle moves while it is dragged, but the target is worked out from its place before the
    // press, since the arguments are passed by value. 50 pixels right are 500 frames, from 1000 to
    // 1500.
    DragFrom(left.x + left.width / 2, left.y + left.height / 2, left.x + left.width / 2 + 50, left.y + left.height / 2);
    EXPECT_EQ(Panel().GetSelectionStart(), 1500);
    const cSampleSelectSlider& right = *Panel().rightHandle;
    DragFrom(right.x + right.width / 2, right.y + right.height / 2, right.x + right.width / 2 + 100,
             right.y + right.height / 2);
    EXPECT_EQ(Panel().GetSelectionEnd(), 4000);
    EXPECT_EQ(Panel().GetSelectionStart(), 1500);

    // A click without a drag leaves an empty selection at the clicked frame.
    DragFrom(kPanelX + 50, kPanelY + 80, kPanelX + 50, kPanelY + 80);
    EXPECT_EQ(Panel().GetSelectionStart(), 500);
    EXPECT_EQ(Panel().GetSelectionEnd(), 500);
}

TEST_F(WavePanelTest, ZoomGoesAroundTheSelectionAndTheScrollBarMovesTheView)
{
    Load(Ramp());
    DragFrom(kPanelX + 300, kPanelY + 80, kPanelX + 500, kPanelY + 80);
    Panel().ZoomInHorizontal();
    screen_->UpdateScrollBars();
    // The zoom leaves room for a handle at each side of the selection: m is the handle's width
    // turned into frames of the selected 2000. A handle 20 pixels wide would make m 50 and the
    // view 2950 to 5050.
    const int32_t m = static_cast<int32_t>(Panel().leftHandle->width / kPanelWidth * 2000);
    EXPECT_EQ(Panel().GetViewStart(), 3000 - m);
    EXPECT_EQ(Panel().GetViewEnd(), 5000 + m);
    Draw();

    // The bar's thumb dragged right moves the view by as many frames, keeping its width.
    const int32_t width = Panel().GetViewEnd() - Panel().GetViewStart();
    const cInterfaceScrollBar& bar = *screen_->horizontal;
    float thumb = 0.0f;
    float thumbLength = 0.0f;
    bar.GetThumbExtent(bar.x, &thumb, &thumbLength);
    DragFrom(thumb + thumbLength / 2, bar.y + bar.height / 2, thumb + thumbLength / 2 + 80, bar.y + bar.height / 2);
    EXPECT_GT(Panel().GetViewStart(), 3000 - m);
    EXPECT_EQ(Panel().GetViewEnd() - Panel().GetViewStart(), width);
    EXPECT_EQ(Panel().GetViewStart(), static_cast<int32_t>(bar.value));

    Panel().ZoomOutHorizontal();
    Panel().ZoomResetHorizontal();
    EXPECT_EQ(Panel().GetViewStart(), 0);
    EXPECT_EQ(Panel().GetViewEnd(), 8000);
    // Vertically: a third off each side, then back.
    Panel().ZoomInVertical();
    EXPECT_NEAR(Panel().GetCurrent()->GetView().windowStart, 65536.0f / 3, 1.0f);
    Panel().ZoomResetVertical();
    EXPECT_EQ(Panel().GetCurrent()->GetView().windowEnd, 65536.0f);
}

TEST_F(WavePanelTest, MarkersAreAddedMovedAndRemovedByRightClicksAndComeBackWithUndo)
{
    Load(Ramp());
    const SoundMarker& markers = Panel().GetCurrent()->GetMarkers();
    ASSERT_EQ(Panel().GetCurrent()->GetMarkers().GetCount(), 2u);
    // The reset in WaveOf left two markers. Column 500 is frame 5000, and the new marker takes
    // index 1 between them because markers lie in order of position.
    RightClick(500);
    ASSERT_EQ(Panel().GetCurrent()->GetMarkers().GetCount(), 3u);
    EXPECT_EQ(Panel().GetCurrent()->GetMarkers().GetPosition(1), 5000u);
    // Moved: taken away near where it is, put down elsewhere.
    RightClick(504);
    // Column 504 is frame 5040: 40 frames from the marker is near enough to take it away instead
    // of adding another.
    EXPECT_EQ(Panel().GetCurrent()->GetMarkers().GetCount(), 2u);
    RightClick(600);
    EXPECT_EQ(Panel().GetCurrent()->GetMarkers().GetPosition(1), 6000u);
    // Near the first marker nothing happens.
    RightClick(3);
    // Column 3 is frame 30. The click neither removes the first marker nor adds one, and the undo
    // counts below rely on it leaving no step behind.
    EXPECT_EQ(Panel().GetCurrent()->GetMarkers().GetCount(), 3u);
    RightClick(601);
    EXPECT_EQ(Panel().GetCurrent()->GetMarkers().GetCount(), 2u);
    (void)markers;

    UndoManager& undo = *Scope().undoManager;
    // Four steps can be undone: add 5000, remove it, add 6000, remove it. The first undo brings
    // 6000 back, two more return to the moment when 5000 was there, and three redos end with two
    // markers again.
    undo.Undo();
    ASSERT_EQ(Panel().GetCurrent()->GetMarkers().GetCount(), 3u);
    EXPECT_EQ(Panel().GetCurrent()->GetMarkers().GetPosition(1), 6000u);
    undo.Undo();
    undo.Undo();
    EXPECT_EQ(Panel().GetCurrent()->GetMarkers().GetPosition(1), 5000u);
    undo.Redo();
    undo.Redo();
    undo.Redo();
    EXPECT_EQ(Panel().GetCurrent()->GetMarkers().GetCount(), 2u);
    EXPECT_EQ(Panel().changed, 1);
}

TEST_F(WavePanelTest, EveryEditOfASelectionUndoesAndRedoesBitForBit)
{
    Load(Ramp());
    UndoManager& undo = *Scope().undoManager;
    // states[0] is the loaded sample and states[k] the result of commands[k - 1], each made from
    // the one before.
    std::vector<std::vector<float>> states{SamplesOf(Panel().GetCurrent())};
    // Delete and crop come last because they shorten the sample, from 8000 frames to 6000 and then
    // to 2000.
    const std::vector<std::pair<const char*, void (cWaveDraw::*)()>> commands = {
        {"fade in", &cWaveDraw::FadeIn},   {"fade out", &cWaveDraw::FadeOut},   {"normalise", &cWaveDraw::Normalise},
        {"invert", &cWaveDraw::Invert},    {"dc", &cWaveDraw::RemoveDcOffset}, {"reverse", &cWaveDraw::Reverse},
        {"mono to stereo", &cWaveDraw::ToggleMonoStereo},
        {"delete", &cWaveDraw::DeleteSelection},                                {"crop", &cWaveDraw::CropToSelection},
    };
    for (const auto& [name, command] : commands) {
        Panel().GetCurrent()->SetSelectionStart(1000);
        Panel().GetCurrent()->SetSelectionEnd(3000);
        (Panel().*command)();
        EXPECT_EQ(TakeSound(), SFX_NONE) << name;
        Draw();
        states.push_back(SamplesOf(Panel().GetCurrent()));
        EXPECT_NE(states.back(), states[states.size() - 2]) << name << " changed the sample";
    }
    EXPECT_EQ(Panel().GetFrameCount(), 2000u) << "the crop kept the selection";
    // k stops at 1: it is unsigned, and state 0 has nothing before it to go back to. Nine commands
    // make ten states, so nine undos end at the loaded sample.
    for (size_t k = states.size() - 1; k > 0; --k) {
        undo.Undo();
        Draw();
        EXPECT_EQ(SamplesOf(Panel().GetCurrent()), states[k - 1]) << "undo of " << commands[k - 1].first;
    }
    for (size_t k = 1; k < states.size(); ++k) {
        undo.Redo();
        Draw();
        EXPECT_EQ(SamplesOf(Panel().GetCurrent()), states[k]) << "redo of " << commands[k - 1].first;
    }
}

TEST_F(WavePanelTest, AnEditLeavesACopyThatSharesTheSamplesAsItWas)
{
    Load(Ramp());
    // The clone belongs to the test and shares the sample memory until one side is edited. Invert
    // has to work on separate samples, or the copy would turn over with the panel; frame 500 goes
    // from -14500 to 14500.
    std::unique_ptr<cWaveRenderMgr> copy(cWaveRenderMgr::Clone(Panel().GetCurrent()));
    ASSERT_TRUE(copy->SharesSamplesWith(*Panel().GetCurrent()));
    const std::vector<float> before = SamplesOf(copy.get());
    Panel().GetCurrent()->SetSelectionStart(100);
    Panel().GetCurrent()->SetSelectionEnd(900);
    Panel().Invert();
    EXPECT_EQ(SamplesOf(copy.get()), before);
    EXPECT_EQ(Panel().GetCurrent()->GetSamples()[500], -before[500]);
    Scope().undoManager->Undo();
    EXPECT_EQ(SamplesOf(Panel().GetCurrent()), before);
}

TEST_F(WavePanelTest, TheWorkersOperationsGiveResultsToCommit)
{
    Load(Ramp());
    Panel().GetCurrent()->SetSelectionStart(0);
    Panel().GetCurrent()->SetSelectionEnd(4000);
    // The result is a new state that the caller owns. At 200 percent frame 100 goes from -14900 to
    // -29800, still above the lower limit, while frame 5000 lies outside the selection and stays
    // at -10000.
    std::unique_ptr<cWaveRenderMgr> louder(Panel().Amplify(200));
    ASSERT_NE(louder, nullptr);
    EXPECT_EQ(louder->GetSamples()[100], std::max(-32768.0f, (100.0f - 15000.0f) * 2.0f));
    EXPECT_EQ(louder->GetSamples()[5000], 5000.0f - 15000.0f);
    std::unique_ptr<cWaveRenderMgr> stretched(Panel().TimeStretch(200));
    ASSERT_NE(stretched, nullptr);
    EXPECT_GT(stretched->GetFrames(), 8000u);
    EXPECT_EQ(Panel().MixInOther(50), nullptr) << "no sample B to mix in";
}

TEST_F(WavePanelTest, CopyAIntoBThenInsertBIntoAAtTheClickedFrame)
{
    Load(Ramp());
    UndoManager& undo = *Scope().undoManager;
    Panel().InsertOther();
    EXPECT_EQ(TakeSound(), SFX_NO) << "no sample B yet";
    Panel().GetCurrent()->SetSelectionStart(1000);
    Panel().GetCurrent()->SetSelectionEnd(2000);
    Panel().CopySelectionToB();
    ASSERT_NE(Panel().slotB, nullptr);
    EXPECT_EQ(Panel().slotB->GetFrames(), 1000u);
    const std::vector<float> a = SamplesOf(Panel().slotA);
    // The click leaves an empty selection at frame 500, which is where B goes in.
    DragFrom(kPanelX + 50, kPanelY + 80, kPanelX + 50, kPanelY + 80);
    Panel().InsertOther();
    ASSERT_EQ(Panel().GetFrameCount(), 9000u);
    const std::vector<float> inserted = SamplesOf(Panel().slotA);
    // The 1000 frames of B now fill 500 to 1499, and what stood at 500 has moved to 1500.
    for (uint32_t f = 0; f < 1000; ++f)
        ASSERT_EQ(inserted[500 + f], a[1000 + f]) << f;
    EXPECT_EQ(inserted[1500], a[500]);

    undo.Undo();
    EXPECT_EQ(SamplesOf(Panel().slotA), a);
    // Undoing the copy into an empty B takes B away again.
    Panel().ToggleAB();
    // Switching is no undo step: the next undo still takes back the copy to B. B is on show at
    // that moment, so the panel has to fall back to A.
    EXPECT_EQ(Panel().aIsCurrent, 0);
    undo.Undo();
    EXPECT_EQ(Panel().slotB, nullptr);
    EXPECT_EQ(Panel().aIsCurrent, 1) << "A is shown when B went";
    EXPECT_GE(screen_->switched, 1);
}

TEST_F(WavePanelTest, RefusedCommandsPlayTheRefusalSound)
{
    Load(Ramp());
    Panel().DeleteSelection();
    EXPECT_EQ(TakeSound(), SFX_NO) << "nothing selected";
    Panel().GetCurrent()->SetSelectionStart(0);
    Panel().GetCurrent()->SetSelectionEnd(8000);
    Panel().DeleteSelection();
    EXPECT_EQ(Panel().GetFrameCount(), 1u) << "the whole sample cut leaves one silent frame";
    EXPECT_EQ(Panel().GetCurrent()->GetSamples()[0], 0.0f);
    Scope().undoManager->Undo();
    Panel().GetCurrent()->SetSelectionStart(100);
    // 31 frames are one short of the least a crop accepts; an end of 132 makes it 32. After the
    // crop the end moves from 132 to 32, since the 100 frames in front are gone.
    Panel().GetCurrent()->SetSelectionEnd(131);
    Panel().CropToSelection();
    EXPECT_EQ(Panel().GetFrameCount(), 8000u) << "31 frames are too few to crop to";
    Panel().GetCurrent()->SetSelectionEnd(132);
    Panel().CropToSelection();
    EXPECT_EQ(Panel().GetFrameCount(), 32u);
    EXPECT_EQ(Panel().GetSelectionEnd(), 32);
}

TEST_F(WavePanelTest, SwappingTheChannelsOfAStereoSampleUndoes)
{
    Load(WaveOf(1000, false, [](uint32_t f, uint32_t c) { return c ? -static_cast<float>(f) : static_cast<float>(f); }));
    const std::vector<float> before = SamplesOf(Panel().GetCurrent());
    Panel().SwapChannels();
    EXPECT_EQ(Panel().GetCurrent()->GetSamples()[2 * 7], -7.0f);
    EXPECT_EQ(Panel().GetCurrent()->GetSamples()[2 * 7 + 1], 7.0f);
    Scope().undoManager->Undo();
    EXPECT_EQ(SamplesOf(Panel().GetCurrent()), before);
}

TEST_F(WavePanelTest, RecordedPcmArrivesFromAnotherThreadAndDropsAPartFrame)
{
    // 2001 values of two bytes are 4002 bytes: 1000 stereo frames of four bytes and a leftover of
    // two, which is dropped.
    std::vector<int16_t> pcm(2 * 1000 + 1, 1000);
    std::thread capture([&] { Panel().SetPendingPcm(static_cast<uint32_t>(pcm.size() * 2), pcm.data()); });
    // The join makes sure the whole recording has been handed over before the frame that takes it
    // in.
    capture.join();
    Draw();
    EXPECT_EQ(Panel().GetFrameCount(), 1000u);
    EXPECT_FALSE(Panel().GetCurrent()->IsMono());
}

} // namespace
