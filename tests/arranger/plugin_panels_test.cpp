// The plug-in panels in the editor, driven as a user drives them: the sample player's panel slides open and shut,
// chooses the clip's sample and drags its gain and start, the delay's time is dragged in its slot, and a delay
// is put on the master chain through its screen; what they do is heard through SDL's disk driver or in the
// mixdown, undone and redone, and kept by a saved song.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "arranger/track_bottom_bar.h"
#include "audio/audio_driver_switch.h"
#include "audio/sound_driver.h"
#include "common/test_environment.h"
#include "common/test_samples.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/undo_manager.h"
#include "fx/fx_chain.h"
#include "fx/master_fx.h"
#include "gfx/sprite.h"
#include "plugin_editor_fixture.h"
#include "ravo_plugin.h"
#include "song/load_save.h"
#include "song/sample_palette.h"
#include "song/song_data.h"
#include "song/sound_clip.h"
#include "ui/interface_global.h"

namespace {

// The sample panel's places, in design pixels from the editor's top left corner (the screen is 1024x768).
constexpr int kPanelLeft = 15;
constexpr int kPanelTop = 40;
constexpr int kRowsLeft = kPanelLeft + 16;
constexpr int kRowsTop = kPanelTop + 28;
constexpr int kRowHeight = 17;
constexpr int kControlsLeft = kPanelLeft + 280;
constexpr int kControlWidth = 320;
constexpr int kGainBarY = kPanelTop + 28 + 25;
constexpr int kStartBarY = kPanelTop + 78 + 25;
constexpr int kPreviewY = kPanelTop + 130 + 11;
constexpr int kOpenCloseX = kPanelLeft + 497;
// The delay panel's time bar in its slot.
constexpr int kDelayTimeLeft = 12;
constexpr int kDelayTimeWidth = 104;
constexpr int kDelayBarY = 42;
constexpr int kDelayStep = 118; // from one bar to the next
constexpr int kDelayOpenCloseX[4] = {6, 6, 303, 303}; // the mirrored slots have it on the right

constexpr float kLow = 1000.0f;
constexpr float kHigh = 8000.0f;
constexpr size_t kSampleFrames = 2000;

SamplePlayerRiff* PlayerRiff(SoundClip* clip)
{
    return reinterpret_cast<SamplePlayerRiff*>(clip->riff);
}

int Peak(const std::vector<int16_t>& pcm)
{
    int peak = 0;
    for (int16_t v : pcm)
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
}

// The frames of the left channel that are not silent.
std::vector<size_t> Sounding(const std::vector<int16_t>& pcm)
{
    std::vector<size_t> frames;
    for (size_t f = 0; f < pcm.size() / 2; ++f)
        if (pcm[2 * f] != 0)
            frames.push_back(f);
    return frames;
}

// The mixdown's left channel, after its 44-byte header.
std::vector<int16_t> MixdownLeft(const std::string& path)
{
    const std::string bytes = ReadWholeFile(path);
    std::vector<int16_t> left;
    for (size_t at = 44; at + 4 <= bytes.size(); at += 4) {
        int16_t value = 0;
        std::memcpy(&value, bytes.data() + at, 2);
        left.push_back(value);
    }
    return left;
}

// The distance from the first sound to the next one that follows a silence.
size_t EchoDistance(const std::vector<int16_t>& left)
{
    size_t first = 0;
    while (first < left.size() && left[first] == 0)
        ++first;
    size_t next = first + 1;
    while (next < left.size() && left[next] == 0)
        ++next;
    return next < left.size() ? next - first : 0;
}

} // namespace

class PluginPanels : public PluginEditor
{
protected:
    void SetUp() override
    {
        PluginEditor::SetUp();
        if (HasFatalFailure())
            return;
        WriteTestSample("Samples\\Low.wav", std::vector<float>(kSampleFrames, kLow), true);
        WriteTestSample("Samples\\High.wav", std::vector<float>(kSampleFrames, kHigh), true);
        std::vector<float> impulse(16, 0.0f);
        impulse[0] = 10000.0f;
        WriteTestSample("Samples\\Impulse.wav", impulse, true);
    }
    void TearDown() override
    {
        GetPrefVal(SETTING_PLUGIN_APPEARANCE)->value = 0;
        PluginEditor::TearDown();
    }
    // Panels of newly opened clips stand open.
    static void PanelsOpen() { GetPrefVal(SETTING_PLUGIN_APPEARANCE)->value = 1; }
    // A new effect's panel is collapsed: its slot's open button opens it.
    void OpenSlotPanel(int slot)
    {
        Click(static_cast<int>(Slot(slot).x) + kDelayOpenCloseX[slot] + 8, static_cast<int>(Slot(slot).y) + 6);
        WaitForSlide(Plugins().GetPluginObject(kFeedbackDelayId, slot));
    }
    // The editor's top edge on the screen, as it was last drawn.
    int EditorTop() { return static_cast<int>(Slot(0).y) - 266; }
    void Click(int x, int y)
    {
        Play({{InputStep::MOVE, x, y}, {InputStep::PRESS_LEFT}, {InputStep::RELEASE_LEFT}});
    }
    // Frames until the panel's slide (the open clip's panel unless another is named) has ended: the plug-ins
    // slide by their own clock, the real one.
    void WaitForSlide(cRavoPlugin* panel = nullptr)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        if (!panel)
            panel = Plugins().GetOpenPluginObject();
        while (panel && panel->currentHeight != panel->targetHeight && std::chrono::steady_clock::now() < end) {
            GridFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        GridFrames(2);
    }
};

TEST_F(PluginPanels, TheSamplePanelSlidesOpenAndShutAndTheClipKeepsItsState)
{
    SoundClip* clip = SampleClip("Samples\\Low.wav", "Clips\\Low.SCL", true);
    ASSERT_EQ(GetSongData().PlaceClip(clip, 0, 0, 1), 0);
    OpenOn(0, 0);
    cRavoPlugin* panel = Plugins().GetOpenPluginObject();
    ASSERT_NE(panel, nullptr) << "the sample player hands out its panel";
    ASSERT_NE(panel->GetPanelSprite(), nullptr);
    EXPECT_TRUE(panel->HasFlags(PANEL_COLLAPSED)) << "the default appearance collapses new panels";
    EXPECT_EQ(panel->currentHeight, 0.0f);

    const int top = EditorTop();
    Click(kOpenCloseX, top + kPanelTop + 4 + 7);
    EXPECT_FALSE(panel->HasFlags(PANEL_COLLAPSED));
    EXPECT_EQ(clip->riff->collapsed, 0);
    WaitForSlide();
    const auto full = static_cast<float>(panel->GetPanelSprite()->GetHeight());
    EXPECT_EQ(panel->currentHeight, full) << "the slide opens the whole panel";

    Click(kOpenCloseX, top + kPanelTop + static_cast<int>(full) + 4 + 7);
    EXPECT_TRUE(panel->HasFlags(PANEL_COLLAPSED));
    EXPECT_EQ(clip->riff->collapsed, 1);
    WaitForSlide();
    EXPECT_EQ(panel->currentHeight, 0.0f);
    CloseEditor();
}

class HeardPanels : public PluginPanels
{
protected:
    void SetUp() override
    {
        PluginPanels::SetUp();
        if (HasFatalFailure())
            return;
        recording_ = TestFolder() + "editor.raw";
        GetSoundDriver().CloseOutput();
        disk_ = std::make_unique<AudioDriverSwitch>("disk", recording_);
        ASSERT_EQ(GetSoundDriver().Init(), S_OK);
    }
    void TearDown() override
    {
        GetSoundDriver().CloseOutput();
        disk_.reset();
        EXPECT_EQ(GetSoundDriver().Init(), S_OK);
        PluginPanels::TearDown();
    }
    uintmax_t Mark() const
    {
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(recording_, error);
        return error ? 0 : size;
    }
    // What was played from the mark on, once that many whole queues more than it have gone out.
    std::vector<int16_t> HeardSince(uintmax_t mark, uintmax_t queues = 2)
    {
        const uintmax_t until = mark + queues * kQueuedRecordingBytes;
        EXPECT_TRUE(RunFramesUntilRecorded(recording_, until > Mark() ? until - Mark() : 0, [&] { GridFrame(); }));
        const std::string bytes = ReadWholeFile(recording_);
        std::vector<int16_t> pcm;
        if (bytes.size() > mark) {
            pcm.resize((bytes.size() - mark) / 2);
            std::memcpy(pcm.data(), bytes.data() + mark, pcm.size() * 2);
        }
        return pcm;
    }

    std::string recording_;
    std::unique_ptr<AudioDriverSwitch> disk_;
};

TEST_F(HeardPanels, TheSampleAndItsGainChosenInThePanelAreHeardAtOnceAndUndone)
{
    PanelsOpen();
    SoundClip* clip = SampleClip("Samples\\Low.wav", "Clips\\Low.SCL", true);
    SoundClip* other = SampleClip("Samples\\High.wav", "Clips\\High.SCL", true);
    ASSERT_EQ(GetSongData().PlaceClip(clip, 0, 0, 1), 0);
    ASSERT_EQ(GetSongData().PlaceClip(other, 1, 0, 1), 1);
    uintmax_t mark = Mark();
    OpenOn(0, 0);
    WaitForSlide();
    const int low = Peak(HeardSince(mark));
    ASSERT_GT(low, 0) << "the clip sounds when the editor opens it";
    const int top = EditorTop();
    const int32_t steps = History().position;

    // The song's samples are offered in the order their clips took them: Low, then High.
    mark = Mark();
    Click(kRowsLeft + 40, top + kRowsTop + kRowHeight + 8);
    EXPECT_STREQ(PlayerRiff(clip)->samplePath, "Samples\\High.wav");
    EXPECT_EQ(History().position, steps + 1) << "one undo step";
    const int high = Peak(HeardSince(mark));
    EXPECT_NEAR(static_cast<double>(high) / low, kHigh / kLow, 0.05) << "the other sample is heard at once";

    // Gain at a quarter of the bar: 50%.
    mark = Mark();
    Click(kControlsLeft + kControlWidth / 4, top + kGainBarY);
    EXPECT_FLOAT_EQ(PlayerRiff(clip)->gain, 0.5f);
    EXPECT_EQ(History().position, steps + 2);
    const int half = Peak(HeardSince(mark));
    EXPECT_NEAR(static_cast<double>(half) / high, 0.5, 0.01) << "heard at half its level";

    // Start in the middle of the sample.
    Click(kControlsLeft + kControlWidth / 2, top + kStartBarY);
    EXPECT_NEAR(static_cast<double>(PlayerRiff(clip)->startOffset), (kSampleFrames - 1) / 2.0, 1.0);
    EXPECT_EQ(History().position, steps + 3);

    History().Undo();
    EXPECT_EQ(PlayerRiff(clip)->startOffset, 0u);
    mark = Mark();
    History().Undo();
    EXPECT_FLOAT_EQ(PlayerRiff(clip)->gain, 1.0f);
    EXPECT_EQ(Peak(HeardSince(mark)), high) << "an undone gain is heard at once";
    mark = Mark();
    History().Undo();
    EXPECT_STREQ(PlayerRiff(clip)->samplePath, "Samples\\Low.wav");
    EXPECT_EQ(Peak(HeardSince(mark)), low) << "so is an undone sample";
    History().Redo();
    History().Redo();
    EXPECT_STREQ(PlayerRiff(clip)->samplePath, "Samples\\High.wav");
    EXPECT_FLOAT_EQ(PlayerRiff(clip)->gain, 0.5f);

    // The preview plays the clip again as it now stands.
    mark = Mark();
    Click(kControlsLeft + 24, top + kPreviewY);
    EXPECT_EQ(Peak(HeardSince(mark)), half);
    CloseEditor();
}

TEST_F(HeardPanels, TheDelayTimeDraggedInItsSlotIsHeard)
{
    PanelsOpen();
    SoundClip* clip = SampleClip("Samples\\Impulse.wav", "Clips\\Beat.SCL", true);
    FXChain* chain = Chains().GetAt(0);
    clip->SetFXChain(chain);
    auto* delay = new FXChainItem(kFeedbackDelayId);
    auto* riff = reinterpret_cast<FeedbackDelayRiff*>(delay->GetRiff());
    riff->header.collapsed = 0;
    riff->delayMs = 250;
    riff->feedback = 0.0f;
    riff->mix = 0.5f;
    chain->SetItem(0, delay, true);
    ASSERT_EQ(GetSongData().PlaceClip(clip, 0, 0, 1), 0);
    uintmax_t mark = Mark();
    OpenOn(0, 0);
    WaitForSlide();
    // Slow frames may leave gaps of silence between the device's buffers: the sounds come in their order, each
    // no sooner than its time.
    std::vector<size_t> sounds = Sounding(HeardSince(mark, 4));
    ASSERT_EQ(sounds.size(), 2u) << "the impulse and its one echo";
    EXPECT_GE(sounds[1] - sounds[0], 44100u * 250 / 1000);

    const int32_t steps = History().position;
    Click(static_cast<int>(Slot(0).x) + kDelayTimeLeft + kDelayTimeWidth / 20,
          static_cast<int>(Slot(0).y) + kDelayBarY);
    const uint32_t ms = riff->delayMs;
    EXPECT_LT(ms, 250u);
    EXPECT_GT(ms, 1u);
    EXPECT_EQ(History().position, steps + 1);

    mark = Mark();
    Click(kControlsLeft + 24, EditorTop() + kPreviewY);
    sounds = Sounding(HeardSince(mark, 4));
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_GE(sounds[1] - sounds[0], 44100u * ms / 1000);
    // The mixdown, which has no device to wait for, puts the echo at the new time exactly.
    ASSERT_EQ(GetSoundDriver().RenderSongToWav("clip.wav"), S_OK);
    EXPECT_EQ(EchoDistance(MixdownLeft(TestFolder() + "clip.wav")), 44100u * ms / 1000);

    History().Undo();
    EXPECT_EQ(riff->delayMs, 250u);
    History().Redo();
    EXPECT_EQ(riff->delayMs, ms);
    CloseEditor();
}


TEST_F(PluginPanels, ADelayPutOnTheMasterChainThroughItsScreenIsHeardInTheMixdown)
{
    SoundClip* clip = SampleClip("Samples\\Impulse.wav", "Clips\\Beat.SCL", true);
    ASSERT_EQ(GetSongData().PlaceClip(clip, 0, 0, 1), 0);
    grid_->PressBottomBarButton(BAR_MASTER_EFFECTS);
    GridFrames(30);
    MasterFX* master = GetMasterFX();
    ASSERT_EQ(Slot(0).GetChain(), master);
    const void* delayId = reinterpret_cast<void*>(static_cast<uintptr_t>(kFeedbackDelayId));
    Slot(0).OnMenuSelect(nullptr, const_cast<void*>(delayId));
    ASSERT_EQ(master->GetItemPluginId(0), kFeedbackDelayId);
    auto* riff = reinterpret_cast<FeedbackDelayRiff*>(master->GetItemRiff(0));
    GridFrames(2);
    EXPECT_TRUE(Plugins().GetPluginObject(kFeedbackDelayId, 0)->HasFlags(PANEL_COLLAPSED)) << "a new effect's panel";
    OpenSlotPanel(0);
    EXPECT_EQ(riff->header.collapsed, 0) << "the item keeps its panel open";
    Click(static_cast<int>(Slot(0).x) + kDelayTimeLeft + kDelayTimeWidth / 10, static_cast<int>(Slot(0).y) + kDelayBarY);
    const uint32_t ms = riff->delayMs;
    ASSERT_GT(ms, 1u);
    ASSERT_LT(ms, 400u);
    // Collapsed again, the panel shows only its title and its bars take no clicks.
    cRavoPlugin* panel = Plugins().GetPluginObject(kFeedbackDelayId, 0);
    Click(static_cast<int>(Slot(0).x) + kDelayOpenCloseX[0] + 8, static_cast<int>(Slot(0).y) + 6);
    WaitForSlide(panel);
    EXPECT_TRUE(panel->HasFlags(PANEL_COLLAPSED));
    EXPECT_EQ(riff->header.collapsed, 1);
    Click(static_cast<int>(Slot(0).x) + kDelayTimeLeft + kDelayTimeWidth / 2, static_cast<int>(Slot(0).y) + kDelayBarY);
    EXPECT_EQ(riff->delayMs, ms);

    ASSERT_EQ(GetSoundDriver().RenderSongToWav("master.wav"), S_OK);
    EXPECT_EQ(EchoDistance(MixdownLeft(TestFolder() + "master.wav")), 44100u * ms / 1000)
        << "the master delay's echo, at the time dragged";

    // Choosing the delay again replaces the edited one: its instance goes back, the new one takes one.
    const PluginRecord* record = Plugins().GetPluginRecord(kFeedbackDelayId);
    Slot(0).OnMenuSelect(nullptr, const_cast<void*>(delayId));
    EXPECT_EQ(__builtin_popcountll(record->instanceMap), 1);
    ASSERT_EQ(GetSoundDriver().RenderSongToWav("replaced.wav"), S_OK);
    EXPECT_EQ(EchoDistance(MixdownLeft(TestFolder() + "replaced.wav")), 44100u * 250 / 1000)
        << "the new delay's own time";

    History().Undo(); // the replacement
    History().Undo(); // the time
    History().Undo(); // the first delay
    EXPECT_EQ(master->GetItem(0), nullptr);
    EXPECT_EQ(record->instanceMap, 0u);
    grid_->PressBottomBarButton(BAR_MASTER_EFFECTS, 0);
    GridFrames(30);
}

TEST_F(PluginPanels, TheSeventeenthEffectInstanceIsRefusedCleanly)
{
    grid_->PressBottomBarButton(BAR_MASTER_EFFECTS);
    GridFrames(30);
    MasterFX* master = GetMasterFX();
    PluginRecord* record = Plugins().GetPluginRecord(kFeedbackDelayId);
    // Sixteen instances sound elsewhere.
    for (uint32_t instance = 0; instance < 16; ++instance)
        Plugins().SetInstanceUsed(kFeedbackDelayId, instance, true);
    const void* delayId = reinterpret_cast<void*>(static_cast<uintptr_t>(kFeedbackDelayId));
    Slot(1).OnMenuSelect(nullptr, const_cast<void*>(delayId));
    ASSERT_EQ(master->GetItemPluginId(1), kFeedbackDelayId) << "the effect is kept in its slot";
    EXPECT_EQ(master->GetInstance(1), MasterFX::kNoInstance);
    EXPECT_EQ(record->instanceMap, 0xFFFFu);
    GridFrames(3);
    EXPECT_TRUE(root_->IsDialogOpen()) << "the user is told the effect is left out";
    CancelTheDialog();

    // It is left out of the mix rather than sharing another chain's state.
    std::vector<float> block(64);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<float>(i) * 100.0f;
    const std::vector<float> before = block;
    master->Process(block.data(), block.data(), static_cast<int32_t>(block.size()));
    EXPECT_EQ(block, before);

    // Closing it gives back no instance it never had.
    Slot(1).OnClose(nullptr, nullptr);
    EXPECT_EQ(record->instanceMap, 0xFFFFu);
    // Once one is free, the next delay takes it.
    Plugins().SetInstanceUsed(kFeedbackDelayId, 3, false);
    Slot(1).OnMenuSelect(nullptr, const_cast<void*>(delayId));
    EXPECT_EQ(master->GetInstance(1), 3u);
    master->ClearItems();
    record->instanceMap = 0;
    grid_->PressBottomBarButton(BAR_MASTER_EFFECTS, 0);
    GridFrames(30);
}

TEST_F(PluginPanels, ChainsEditedInTheEditorSurviveASaveAndAReload)
{
    SoundClip* clip = SampleClip("Samples\\Impulse.wav", "Clips\\Beat.SCL", true);
    ASSERT_EQ(GetSongData().PlaceClip(clip, 2, 3, 1), 2);
    OpenOn(2, 3);
    List().OnNew(nullptr, nullptr);
    FXChain* chain = clip->fxChain;
    ASSERT_NE(chain, nullptr);
    List().contextRow = List().RowOf(chain);
    List().renameRow = List().RowOf(chain);
    List().HandleMessage(&List(), MSG_ENTRY_RENAMED, reinterpret_cast<uintptr_t>("Edited"));
    const void* delayId = reinterpret_cast<void*>(static_cast<uintptr_t>(kFeedbackDelayId));
    Slot(0).OnMenuSelect(nullptr, const_cast<void*>(delayId));
    Slot(3).OnMenuSelect(nullptr, const_cast<void*>(delayId));
    GridFrames(2);
    OpenSlotPanel(3);
    Click(static_cast<int>(Slot(3).x) + kDelayTimeLeft + kDelayTimeWidth / 5, static_cast<int>(Slot(3).y) + kDelayBarY);
    const uint32_t ms = reinterpret_cast<FeedbackDelayRiff*>(chain->GetItemRiff(3))->delayMs;
    ASSERT_NE(ms, 250u);
    CloseEditor();

    // The plug-in panel slides out before the master effects slide in.
    grid_->PressBottomBarButton(BAR_MASTER_EFFECTS);
    GridFrames(60);
    Slot(2).OnMenuSelect(nullptr, const_cast<void*>(delayId));
    GridFrames(2);
    OpenSlotPanel(2);
    // The mix, the third bar, at a quarter.
    Click(static_cast<int>(Slot(2).x) + kDelayTimeLeft + 2 * kDelayStep + kDelayTimeWidth / 4,
          static_cast<int>(Slot(2).y) + kDelayBarY);
    grid_->PressBottomBarButton(BAR_MASTER_EFFECTS, 0);
    GridFrames(30);

    ASSERT_EQ(GetSongData().SaveSong("Edited.PM7"), S_OK);
    GetMasterFX()->ClearItems();
    ASSERT_EQ(LoadSave::LoadSong("Edited.PM7", true), S_OK);
    SoundClip* loaded = GetSongData().GetClipAt(2, 3);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->fxChain, nullptr);
    EXPECT_EQ(loaded->fxChain->GetName(), "Edited");
    EXPECT_EQ(loaded->fxChain->GetItemPluginId(0), kFeedbackDelayId);
    EXPECT_EQ(loaded->fxChain->GetItem(1), nullptr);
    EXPECT_EQ(loaded->fxChain->GetItem(2), nullptr);
    ASSERT_EQ(loaded->fxChain->GetItemPluginId(3), kFeedbackDelayId);
    EXPECT_EQ(reinterpret_cast<FeedbackDelayRiff*>(loaded->fxChain->GetItemRiff(3))->delayMs, ms);
    MasterFX* master = GetMasterFX();
    EXPECT_EQ(master->GetItem(0), nullptr);
    ASSERT_EQ(master->GetItemPluginId(2), kFeedbackDelayId);
    EXPECT_FLOAT_EQ(reinterpret_cast<FeedbackDelayRiff*>(master->GetItemRiff(2))->mix, 0.25f);
    EXPECT_EQ(reinterpret_cast<FeedbackDelayRiff*>(master->GetItemRiff(2))->delayMs, 250u);
    EXPECT_NE(master->GetInstance(2), MasterFX::kNoInstance) << "the loaded master delay has an instance";
    master->ClearItems();
}

TEST_F(PluginPanels, ASampleOfTheSongsPaletteIsOfferedAndPlayedThoughItHasNoFile)
{
    PanelsOpen();
    // A sample the studio made: in the palette, never saved to a file of its own.
    auto* made = new cSamplePaletteEntry;
    const std::vector<float> values(kSampleFrames, kLow);
    made->SetSamples(static_cast<uint32_t>(values.size()), values.data(), true);
    made->SetName("Studio\\Made.wav");
    ASSERT_TRUE(Scope().samplePalette->AddSample(made));
    SoundClip* clip = SampleClip("Samples\\Missing.wav", "Clips\\Quiet.SCL", true);
    ASSERT_EQ(GetSongData().PlaceClip(clip, 0, 0, 1), 0);
    ASSERT_EQ(GetSoundDriver().RenderSongToWav("before.wav"), S_OK);
    EXPECT_EQ(Peak(MixdownLeft(TestFolder() + "before.wav")), 0) << "the missing sample is silent";

    OpenOn(0, 0);
    Click(kRowsLeft + 40, EditorTop() + kRowsTop + 8);
    EXPECT_STREQ(PlayerRiff(clip)->samplePath, "Studio\\Made.wav") << "the palette's sample comes first";
    ASSERT_EQ(GetSoundDriver().RenderSongToWav("after.wav"), S_OK);
    EXPECT_GT(Peak(MixdownLeft(TestFolder() + "after.wav")), 0) << "the clip plays the palette's data";
    History().Undo();
    EXPECT_STREQ(PlayerRiff(clip)->samplePath, "Samples\\Missing.wav");
    CloseEditor();
    ClearSamplePalette();
}

namespace {

// A block's bytes but for those that say how it was last shown and played: the panel's collapsed and preset
// flags, which the editor writes when it shows a panel, the instance and the mode written before every render,
// and the loaded sample's slot of the player, which means something only in the run.
std::string RiffBytes(const ClipRiffHeader* riff, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(riff), size);
    bytes[offsetof(ClipRiffHeader, collapsed)] = 0;
    bytes[offsetof(ClipRiffHeader, presetStored)] = 0;
    std::memset(bytes.data() + offsetof(ClipRiffHeader, instance), 0, 8);
    if (riff->pluginId == kSamplePlayerId && size >= sizeof(SamplePlayerRiff))
        std::memset(bytes.data() + offsetof(SamplePlayerRiff, sampleSlot), 0, 8);
    return bytes;
}

std::string ChainState(const FXChain* chain)
{
    if (!chain)
        return "no chain";
    std::string state = chain->GetName();
    for (int32_t slot = 0; slot < 4; ++slot) {
        const ClipRiffHeader* riff = chain->GetItemRiff(slot);
        state += riff ? RiffBytes(riff, riff->size) : std::string("empty");
    }
    return state;
}

// What the song is: every clip's block and chain, every palette chain, the master chain and the grid's cells.
std::vector<std::string> SongState()
{
    std::vector<std::string> state;
    for (const SoundClip* clip : GetGlobalScope().clipPalette->GetEntries())
        state.push_back(clip->GetName() + RiffBytes(clip->riff, clip->riffSize) + ChainState(clip->fxChain));
    for (const FXChain* chain : GetFXChainPalette()->GetEntries())
        state.push_back(ChainState(chain));
    // The master chain's name is not the song's: the master-effects screen gives it the default name when it
    // shows it.
    state.push_back(ChainState(GetMasterFX()).substr(GetMasterFX()->GetName().size()));
    std::string cells;
    for (int track = 0; track < kSongTracks; ++track)
        for (int bar = 0; bar < kSongBars; ++bar)
            if (const SoundClip* clip = GetSongData().GetClipAt(track, bar))
                cells += std::to_string(track) + "/" + std::to_string(bar) + clip->GetName() + ";";
    state.push_back(cells);
    return state;
}

} // namespace

// The demo song as a user edits it: the sample of a clip changed in its panel, a second delay put into its chain and
// dragged to another slot, a delay put on the master chain; undoing every step gives back the song as loaded.
TEST_F(PluginPanels, EveryEditOfTheDemoSongIsUndoneBackToTheSongAsLoaded)
{
    PanelsOpen();
    std::error_code error;
    std::filesystem::copy(std::string(PULSEMILL_STAGE_DIR) + "/Samples", TestFolder() + "Samples",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, error);
    ASSERT_FALSE(error) << error.message();
    ASSERT_EQ(LoadSave::LoadSong((std::string(PULSEMILL_STAGE_DIR) + "/DEMO SONGS/DEVEZURE.pm7").c_str(), true), S_OK);
    const std::vector<std::string> loaded = SongState();
    SoundClip* clip = GetSongData().GetClipAt(0, 0);
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(clip->fxChain, nullptr);
    FXChain* chain = clip->fxChain;
    const std::string sample = PlayerRiff(clip)->samplePath;

    OpenOn(0, 0);
    Click(kRowsLeft + 40, EditorTop() + kRowsTop + kRowHeight + 8);
    EXPECT_NE(PlayerRiff(clip)->samplePath, sample) << "another of the song's samples";
    const void* delayId = reinterpret_cast<void*>(static_cast<uintptr_t>(kFeedbackDelayId));
    ASSERT_EQ(chain->GetItem(1), nullptr);
    Slot(1).OnMenuSelect(nullptr, const_cast<void*>(delayId));
    GridFrames(2);
    DragSlot(1, 2);
    EXPECT_EQ(chain->GetItem(1), nullptr);
    EXPECT_EQ(chain->GetItemPluginId(2), kFeedbackDelayId) << "the second delay dragged to the third slot";
    CloseEditor();

    grid_->PressBottomBarButton(BAR_MASTER_EFFECTS);
    GridFrames(30);
    Slot(3).OnMenuSelect(nullptr, const_cast<void*>(delayId));
    EXPECT_EQ(GetMasterFX()->GetItemPluginId(3), kFeedbackDelayId);
    grid_->PressBottomBarButton(BAR_MASTER_EFFECTS, 0);
    GridFrames(30);

    for (int guard = 0; History().position > 0 && guard < 100; ++guard) {
        History().Undo();
        GridFrames(2);
    }
    GridFrames(30);
    EXPECT_EQ(grid_->GetPanelMode(), PANEL_NONE);
    EXPECT_EQ(PlayerRiff(clip)->samplePath, sample);
    EXPECT_EQ(chain->GetItem(2), nullptr);
    EXPECT_EQ(GetMasterFX()->GetItem(3), nullptr);
    const std::vector<std::string> undone = SongState();
    ASSERT_EQ(undone.size(), loaded.size());
    for (size_t i = 0; i < loaded.size(); ++i)
        EXPECT_EQ(undone[i], loaded[i]) << "part " << i << " of the song";
    GetMasterFX()->ClearItems();
}

TEST_F(PluginPanels, AStartPastTheEndOfTheSampleChosenStartsItFromTheBeginningAndUndoGivesItBack)
{
    PanelsOpen();
    WriteTestSample("Samples\\Short.wav", std::vector<float>(kSampleFrames / 4, kLow), true);
    SoundClip* clip = SampleClip("Samples\\Low.wav", "Clips\\Low.SCL", true);
    SampleClip("Samples\\Short.wav", "Clips\\Short.SCL", true);
    ASSERT_EQ(GetSongData().PlaceClip(clip, 0, 0, 1), 0);
    OpenOn(0, 0);
    const int top = EditorTop();
    Click(kControlsLeft + kControlWidth / 2, top + kStartBarY);
    const uint32_t start = PlayerRiff(clip)->startOffset;
    ASSERT_GE(start, kSampleFrames / 4);
    Click(kRowsLeft + 40, top + kRowsTop + kRowHeight + 8);
    EXPECT_STREQ(PlayerRiff(clip)->samplePath, "Samples\\Short.wav");
    EXPECT_EQ(PlayerRiff(clip)->startOffset, 0u);
    History().Undo();
    EXPECT_STREQ(PlayerRiff(clip)->samplePath, "Samples\\Low.wav");
    EXPECT_EQ(PlayerRiff(clip)->startOffset, start);
    History().Redo();
    EXPECT_EQ(PlayerRiff(clip)->startOffset, 0u);
    CloseEditor();
}
