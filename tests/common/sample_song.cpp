// The sample-player song fixture.
#include "sample_song.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "audio/sound_clip_que.h"
#include "audio/sound_driver.h"
#include "core/global_scope.h"
#include "fx/plugin_manager.h"
#include "plugin_folder.h"
#include "sampleplayer/sample_player_riff.h"
#include "song/palette.h"
#include "song/palette_lists.h"
#include "song/song_data.h"
#include "song/song_transport.h"
#include "song/sound_clip.h"
#include "test_samples.h"

// The globals are built afresh for every test, so every test loads the player and opens the output again.
void SampleSongTest::SetUp()
{
    // A failed assertion below ends the set-up; GoogleTest then leaves out the test body but still
    // calls TearDown.
    const std::string folder = MakePluginFolder(
        "song-plugins", {ShippedPluginLibrary("sampleplayer.so"), ShippedPluginLibrary("feedbackdelay.so")});
    ASSERT_EQ(GetPluginManager().Init(nullptr, folder.c_str()), S_OK);
    ASSERT_TRUE(GetPluginManager().IsPluginLoaded(kSamplePlayerId));
    CreatePaletteLists(GetGlobalScope());
    SoundDriver& driver = GetSoundDriver();
    ASSERT_EQ(driver.Init(), S_OK);
    ASSERT_NE(GetSoundClipQue(), nullptr);
    GetSongTransport().Stop(true);
    // The driver and the plug-ins are told the tempo separately, so both calls must use the same
    // kBPM.
    driver.SetBPM(static_cast<float>(kBPM));
    GetPluginManager().BroadcastMessage(PLUGIN_MSG_SET_TEMPO, kBPM, 0);
    driver.ResetClock();
    GetSoundClipQue()->SetMasterGain(1.0f);
    ASSERT_EQ(GetSongData().Init(), S_OK);
}

void SampleSongTest::TearDown()
{
    // Playback is stopped before the song, the palettes and the plug-in instances it may use are
    // reset.
    GetSongTransport().Stop(true);
    GetSongData().Init();
    ClearClipAndChainPalettes();
    GetPluginManager().ResetInstances();
    // Other tests start SDL's audio afresh; no device of this one may stay open meanwhile.
    GetSoundDriver().CloseOutput();
}

// Allocates the clip with the player's record, fills in its sample path and gain, and adds it to
// the global clip palette. The player must already be loaded, as the record is used at once.
SoundClip* SampleSongTest::MakeClip(const char* samplePath, int32_t bars, float gain)
{
    PluginManager& plugins = GetPluginManager();
    auto* clip = new SoundClip;
    const PluginRecord* record = plugins.GetPluginRecord(kSamplePlayerId);
    EXPECT_NE(clip->NewClip(static_cast<uint32_t>(record->riffSize), kSamplePlayerId, bars, 0, 0, record->clipInfo),
              nullptr);
    auto* riff = reinterpret_cast<SamplePlayerRiff*>(clip->riff);
    // snprintf cuts a path that is too long and still ends it with a zero.
    std::snprintf(riff->samplePath, sizeof(riff->samplePath), "%s", samplePath);
    riff->gain = gain;
    // Path and gain are written first, because this hands the filled-in data to the plug-in.
    record->SetRiffDataPlugin(clip->riff);
    GetGlobalScope().clipPalette->Add(clip);
    return clip;
}

void SampleSongTest::WriteImpulse(const char* programPath, uint32_t at, uint32_t length)
{
    std::vector<float> values(length, 0.0f);
    // at() throws when the impulse would lie outside the sample, so at must be less than length.
    values.at(at) = kImpulse;
    WriteTestSample(programPath, values, true);
}

std::vector<float> SampleSongTest::RenderFrames(uint32_t frames)
{
    std::vector<float> out;
    const std::vector<int16_t> pcm = RenderPCM(frames);
    // Samples alternate left and right, so steps of two from 0 pick the left channel.
    for (size_t i = 0; i < pcm.size(); i += 2)
        out.push_back(pcm[i]);
    return out;
}

std::vector<int16_t> SampleSongTest::RenderPCM(uint32_t frames)
{
    SoundDriver& driver = GetSoundDriver();
    std::vector<int16_t> pcm;
    while (pcm.size() < size_t{frames} * 2) {
        // The lock covers both filling the buffer and copying it out, and is released between
        // buffers.
        std::lock_guard<CriticalSection> hold(driver.GetLock());
        driver.FillBuffer();
        const int16_t* buffer = driver.GetOutputBuffer();
        // The size is in bytes and a sample takes two, hence the halving.
        pcm.insert(pcm.end(), buffer, buffer + driver.GetOutputBufferBytes() / 2);
    }
    // Cuts the surplus of the last buffer. With buffers of 2205 frames, a request for 3000 renders
    // 4410 and drops 1410; a later call does not get those back.
    pcm.resize(size_t{frames} * 2);
    return pcm;
}

uint64_t SampleSongTest::FramesToBar(int bars, uint32_t bpm)
{
    // Multiplying before dividing rounds only once, at the end: one bar at 600 BPM is 44100 * 60 *
    // 4 / 600 = 17640 frames.
    return static_cast<uint64_t>(bars) * 44100 * 60 * 4 / bpm;
}

std::vector<uint32_t> SampleSongTest::Onsets(const std::vector<int16_t>& pcm, int channel)
{
    std::vector<uint32_t> frames;
    // channel is 0 for left or 1 for right. Halving the index gives the frame: index 5 is the
    // right sample of frame 2.
    for (size_t i = static_cast<size_t>(channel); i < pcm.size(); i += 2) {
        if (pcm[i] != 0)
            frames.push_back(static_cast<uint32_t>(i / 2));
    }
    return frames;
}
