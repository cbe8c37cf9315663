// The FX bus and the master chain on the sample player and the feedback delay, rendered by the sound driver: the
// echo at the delay time, the bus that outlasts its voice and is freed after the tail, shared buses, clips without
// a chain, the 65th chain, exclusive voices, and the master chain on an impulse.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "audio/sound_clip_que.h"
#include "audio/sound_driver.h"
#include "common/case_names.h"
#include "common/delay_items.h"
#include "common/sample_song.h"
#include "common/test_environment.h"
#include "core/modal_progress.h"
#include "feedbackdelay/feedback_delay_riff.h"
#include "fx/fx_bus.h"
#include "fx/fx_chain.h"
#include "fx/fx_chain_palette.h"
#include "fx/master_fx.h"
#include "fx/plugin_manager.h"
#include "song/load_save.h"
#include "song/palette_lists.h"
#include "song/song_data.h"
#include "song/sound_clip.h"

namespace {

constexpr uint32_t kDelayMs = 10;
constexpr uint32_t kDelayFrames = 441;

class FXBusTest : public SampleSongTest
{
protected:
    void TearDown() override
    {
        GetMasterFX()->ClearItems();
        SampleSongTest::TearDown();
        EXPECT_EQ(GetFXBus()->CountActiveBuses(), 0) << "a song reset leaves no bus";
        EXPECT_EQ(DelayInstances(), 0u) << "a song reset leaves every instance free";
    }

    // A chain of the palette with one delay.
    static FXChain* DelayChain(uint32_t ms = kDelayMs, float feedback = 0.0f, float mix = 1.0f)
    {
        auto* chain = new FXChain;
        chain->SetItem(0, MakeDelayItem(ms, feedback, mix), true);
        GetFXChainPalette()->Add(chain);
        return chain;
    }
    SoundClip* ImpulseClip(FXChain* chain)
    {
        WriteImpulse("Samples\\Impulse.wav");
        SoundClip* clip = MakeClip("Samples\\Impulse.wav");
        clip->SetFXChain(chain);
        return clip;
    }
    static void Play(SoundClip* clip, uint32_t flags = VOICE_NOT_GRID | VOICE_FIRST_BLOCK)
    {
        ASSERT_EQ(GetSoundClipQue()->Play(clip, flags, 0, 0), S_OK);
    }
    static uint64_t DelayInstances() { return GetPluginManager().GetPluginRecord(kFeedbackDelayId)->instanceMap; }
    // The left channel's sounding frames and their values.
    static std::map<uint32_t, int16_t> Sounding(const std::vector<float>& left)
    {
        std::map<uint32_t, int16_t> frames;
        for (size_t i = 0; i < left.size(); ++i) {
            if (left[i] != 0.0f)
                frames[static_cast<uint32_t>(i)] = static_cast<int16_t>(left[i]);
        }
        return frames;
    }
};

using Frames = std::map<uint32_t, int16_t>;
constexpr int16_t kFull = 10000; // the fixture's impulse

TEST_F(FXBusTest, AClipThroughADelayChainEchoesAtTheDelayTime)
{
    Play(ImpulseClip(DelayChain()));
    EXPECT_EQ(Sounding(RenderFrames(kBufferFrames)), (Frames{{kDelayFrames, kFull}}));
}

TEST_F(FXBusTest, TheBusOutlastsItsVoiceAndIsFreedOnceTheTailHasDecayed)
{
    Play(ImpulseClip(DelayChain(kDelayMs, 0.5f, 1.0f)));
    RenderFrames(kBufferFrames);
    EXPECT_EQ(GetSoundClipQue()->CountActiveVoices(), 0);
    EXPECT_EQ(GetFXBus()->CountActiveBuses(), 1);
    EXPECT_EQ(DelayInstances(), 1u);
    // Each echo halves: 10,000 falls below one part in 32,768 after 14 echoes.
    const Frames echoes = Sounding(RenderFrames(16 * kDelayFrames));
    EXPECT_GE(echoes.size(), 5u);
    EXPECT_EQ(GetFXBus()->CountActiveBuses(), 0);
    EXPECT_EQ(DelayInstances(), 0u);
}

TEST_F(FXBusTest, TwoClipsOnOneChainShareOneBus)
{
    FXChain* chain = DelayChain();
    Play(ImpulseClip(chain));
    Play(ImpulseClip(chain));
    std::vector<float> piece(2 * kSamplesPerTick);
    {
        std::lock_guard<CriticalSection> hold(GetSoundDriver().GetLock());
        ASSERT_EQ(GetSoundClipQue()->Mix(piece.data(), static_cast<int32_t>(piece.size())), S_OK);
    }
    EXPECT_EQ(GetFXBus()->CountActiveBuses(), 1);
    EXPECT_EQ(DelayInstances(), 1u);
    // The chain ran once on the sum of both sends.
    const Frames frames = Sounding(RenderFrames(kBufferFrames));
    EXPECT_EQ(frames, (Frames{{kDelayFrames - kSamplesPerTick, 2 * kFull}}));
}

TEST_F(FXBusTest, AClipWithoutAChainIsHeardUnprocessed)
{
    Play(ImpulseClip(nullptr));
    EXPECT_EQ(Sounding(RenderFrames(kBufferFrames)), (Frames{{0, kFull}}));
    EXPECT_EQ(DelayInstances(), 0u);
}

TEST_F(FXBusTest, TheSixtyFifthChainIsNotHeardInThatBlock)
{
    constexpr int32_t kFloats = 2 * kSamplesPerTick;
    std::vector<FXChain> chains(FXBus::kBuses + 1);
    std::vector<std::vector<float>> sends;
    for (int i = 0; i <= FXBus::kBuses; ++i)
        sends.emplace_back(kFloats, 1.0f);
    sends.back().assign(kFloats, 1000.0f);
    std::vector<float> out(kFloats, 0.0f);
    FXBus& bus = *GetFXBus();
    {
        std::lock_guard<CriticalSection> hold(GetSoundDriver().GetLock());
        bus.BeginBlock(kFloats);
        for (int i = 0; i <= FXBus::kBuses; ++i)
            bus.AddSend(&chains[i], sends[i].data(), nullptr, VOICE_NOT_GRID);
        bus.Mix(out.data());
    }
    // Empty chains are idle at once: each of the 64 sounded unprocessed and was freed.
    EXPECT_FLOAT_EQ(out[0], static_cast<float>(FXBus::kBuses));
    EXPECT_EQ(bus.CountActiveBuses(), 0);
}

TEST_F(FXBusTest, AnExclusiveVoiceLeavesTheTailsOfOtherChains)
{
    // The echo falls in the second buffer, after the exclusive voice has started.
    constexpr uint32_t kLongMs = 60;
    constexpr uint32_t kLongFrames = 2646;
    Play(ImpulseClip(DelayChain(kLongMs)));
    RenderFrames(kBufferFrames);
    WriteImpulse("Samples\\Quiet.wav", 0, 8);
    SoundClip* preview = MakeClip("Samples\\Quiet.wav", 1, 0.0f);
    preview->SetFXChain(DelayChain());
    Play(preview, VOICE_FLAGS_EDITOR_ALONE);
    const Frames frames = Sounding(RenderFrames(kBufferFrames));
    EXPECT_EQ(frames, (Frames{{kLongFrames - kBufferFrames, kFull}}));
}

// What the user is told of chains that run without their effect.
std::vector<std::string> g_messages;

class LostEffects : public FXBusTest
{
protected:
    void SetUp() override
    {
        FXBusTest::SetUp();
        g_messages.clear();
        hooks_.showMessage = [](const char*, const char* text, uint32_t) { g_messages.push_back(text); };
        BindModalProgress(&hooks_);
    }
    void TearDown() override
    {
        BindModalProgress(nullptr);
        FXBusTest::TearDown();
    }
    // The master chain and 16 chains of the palette each take a delay: one more than there are instances.
    static std::vector<FXChain*> SeventeenDelays()
    {
        GetMasterFX()->SetItem(0, MakeDelayItem(kDelayMs, 0.0f, 0.0f), true);
        std::vector<FXChain*> chains;
        for (uint32_t i = 0; i < kEffectInstances; ++i) {
            chains.push_back(DelayChain());
            chains.back()->SetName("Chain " + std::to_string(i + 1));
        }
        return chains;
    }
    static std::string Told(const char* chain)
    {
        return std::string(chain) + " - " + kFeedbackDelayName;
    }

    ModalProgressHooks hooks_;
};

TEST_F(LostEffects, AChainThatFindsNoInstanceWhenItSoundsIsToldOfOnce)
{
    const std::vector<FXChain*> chains = SeventeenDelays();
    for (FXChain* chain : chains)
        Play(ImpulseClip(chain));
    RenderFrames(kBufferFrames);
    GetSoundDriver().Pump();
    EXPECT_EQ(GetFXBus()->GetReportedEffects(), (std::vector<std::string>{Told("Chain 16")}));
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_NE(g_messages[0].find(Told("Chain 16")), std::string::npos) << g_messages[0];
    // It goes on sounding dry, and is not told of again.
    Play(ImpulseClip(chains.back()));
    RenderFrames(kBufferFrames);
    GetSoundDriver().Pump();
    EXPECT_EQ(g_messages.size(), 1u);
}

TEST_F(LostEffects, ASongThatNeedsMoreInstancesThanThereAreSaysWhichChainsAtLoad)
{
    int track = 0;
    for (FXChain* chain : SeventeenDelays()) {
        ASSERT_EQ(GetSongData().PlaceClip(ImpulseClip(chain), track, 0), track);
        ++track;
    }
    ASSERT_EQ(GetSongData().SaveSong("delays.pm7"), S_OK);
    ASSERT_EQ(LoadSave::LoadSong("delays.pm7", false), S_OK);
    EXPECT_EQ(GetFXBus()->GetReportedEffects(), (std::vector<std::string>{Told("Chain 16")}));
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_NE(g_messages[0].find(Told("Chain 16")), std::string::npos) << g_messages[0];
}

struct MasterCase
{
    const char* name;
    int effects; // delays in the master chain, all alike
    float mix;
    Frames expected;
};
PRINT_CASE_NAME(MasterCase)

class MasterChainOnAnImpulse : public FXBusTest, public ::testing::WithParamInterface<MasterCase>
{
};

TEST_P(MasterChainOnAnImpulse, ProcessesEveryBlock)
{
    const MasterCase& c = GetParam();
    for (int slot = 0; slot < c.effects; ++slot)
        GetMasterFX()->SetItem(slot, MakeDelayItem(kDelayMs, 0.0f, c.mix), true);
    Play(ImpulseClip(nullptr));
    // The echo falls in a block after the voice ended: the master chain runs on every block, sounding or not.
    EXPECT_EQ(Sounding(RenderFrames(kBufferFrames)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    FXBus, MasterChainOnAnImpulse,
    ::testing::Values(MasterCase{"EmptyLeavesTheMixUnchanged", 0, 0.0f, {{0, kFull}}},
                      MasterCase{"OneDelayWet", 1, 1.0f, {{kDelayFrames, kFull}}},
                      MasterCase{"OneDelayHalfWet", 1, 0.5f, {{0, kFull / 2}, {kDelayFrames, kFull / 2}}},
                      MasterCase{"TwoDelaysInSeries", 2, 1.0f, {{2 * kDelayFrames, kFull}}}),
    CaseName<MasterCase>);

} // namespace
