// The sample player through the host: what it answers, what a clip plays and for how long, per-instance state,
// shared samples, missing and damaged files, and its riff block in files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/case_names.h"
#include "common/plugin_folder.h"
#include "common/test_environment.h"
#include "common/test_samples.h"
#include "fx/plugin_manager.h"
#include "platform/dl/dynamic_library.h"
#include "ravo_plugin.h"
#include "sampleplayer/sample_player_riff.h"
#include "song/sound_clip.h"

namespace {

using Lines = std::vector<std::string>;

// The fixture drives the player the way the host does. MakeClip fills a riff block and hands it
// over, Render plays one block through ProcessSoundMix and gives back the send buffer, and Log
// gives the lines written since SetUp. State passes between host and player inside the clip's riff
// block, so a test sets instance and mode there before a render and reads the mode afterwards.
// Tests unload clips that hold a sample, because the player keeps a sample loaded while a clip
// holds it.
class SamplePlayerTest : public ::testing::Test
{
protected:
    // The globals are built afresh for every test, so every test loads the player again.
    void SetUp() override
    {
        const std::string folder = MakePluginFolder("player-plugins", {ShippedPluginLibrary("sampleplayer.so")});
        ASSERT_EQ(GetPluginManager().Init(nullptr, folder.c_str()), S_OK);
        // Taken after Init, so that lines written while plug-ins load don't count in the tests
        // that expect an exact number of lines.
        mark_ = DebugLogSize();
        // Sent after Init, since the broadcast goes out through the host to the plug-ins it has
        // loaded. VoiceLengths replaces it with the tempo of its case.
        SetTempo(120);
    }

    static PluginManager& Host() { return GetPluginManager(); }
    // The record is dereferenced at once, so this needs the player that SetUp loaded.
    static PluginRecord& Record() { return *Host().GetPluginRecord(kSamplePlayerId); }
    static void SetTempo(uint32_t bpm) { Host().BroadcastMessage(PLUGIN_MSG_SET_TEMPO, bpm, 0); }
    // The player's block begins with the common riff header, so the clip's pointer also serves for
    // the larger struct. The cast stays inside the allocation because the clip is made with the
    // size the plug-in reports, which AnswersAsAnInstrumentOfItsOwn checks against
    // sizeof(SamplePlayerRiff).
    static SamplePlayerRiff* Riff(SoundClip& clip) { return reinterpret_cast<SamplePlayerRiff*>(clip.riff); }

    // A clip of the player naming that file, handed to the player as its data now stands.
    std::unique_ptr<SoundClip> MakeClip(const char* samplePath, int32_t bars = 1, float gain = 1.0f,
                                        uint32_t startOffset = 0)
    {
        auto clip = std::make_unique<SoundClip>();
        ClipInfo info;
        Host().FetchClipInfo(kSamplePlayerId, info);
        EXPECT_NE(clip->NewClip(static_cast<uint32_t>(Host().GetRiffDataSize(kSamplePlayerId)), kSamplePlayerId, bars,
                                0, 0, info),
                  nullptr);
        SamplePlayerRiff* riff = Riff(*clip);
        // snprintf cuts a long path to the field and still ends it with a zero.
        std::snprintf(riff->samplePath, sizeof(riff->samplePath), "%s", samplePath);
        riff->gain = gain;
        riff->startOffset = startOffset;
        // Path, gain and offset must stand in the block before this call: the player works from
        // the block as it is now, and tests look at its slot and log lines as soon as MakeClip
        // returns.
        Record().SetRiffDataPlugin(clip->riff);
        return clip;
    }

    // One render of frames frames on an instance; the dry buffer must stay silent.
    static std::vector<float> Render(SoundClip& clip, uint32_t frames, uint32_t instance = 0, uint32_t mode = 0)
    {
        // Two floats a frame, left then right. Both buffers start at zero, so what they hold
        // afterwards was put there by the render.
        std::vector<float> send(frames * 2, 0.0f);
        std::vector<float> dry(frames * 2, 0.0f);
        // Instance and mode are inputs in the block, and the player writes the mode back: it
        // clears the first-block bit or reports the end. A caller that wants to carry the mode on
        // must read it from the clip after this call.
        clip.riff->instance = instance;
        clip.riff->mode = mode;
        // The length is given in floats over both channels, not in frames: 8 frames are passed as
        // 16.
        Host().ProcessSoundMix(kSamplePlayerId, clip.riff, send.data(), dry.data(), static_cast<int32_t>(frames * 2));
        for (float value : dry)
            EXPECT_EQ(value, 0.0f);
        return send;
    }

    static std::vector<float> Left(const std::vector<float>& block)
    {
        // Keeps the even indices, so {1, 1, 2, 2} becomes {1, 2}. That is enough for mono samples,
        // whose two output channels are equal.
        std::vector<float> left;
        for (size_t i = 0; i < block.size(); i += 2)
            left.push_back(block[i]);
        return left;
    }

    Lines Log() const { return DebugLogLinesSince(mark_); }

    size_t mark_ = 0;
};

TEST_F(SamplePlayerTest, AnswersAsAnInstrumentOfItsOwn)
{
    const PluginRecord& record = Record();
    EXPECT_STREQ(record.info->name, "Sample Player");
    EXPECT_EQ(record.type, PLUGIN_TYPE_INSTRUMENT);
    EXPECT_GE(record.id, 16u);
    EXPECT_EQ(record.riffSize, static_cast<int32_t>(sizeof(SamplePlayerRiff)));
    EXPECT_EQ(record.clipInfo.oneBarSprite, nullptr);
    EXPECT_NE(record.clipInfo.colour, 0u);
    SoundClip clip;
    // The default path is run through a clip to check the name a user would see, not just the
    // path's text.
    clip.SetPath(record.clipInfo.defaultPath);
    EXPECT_EQ(clip.GetName(), "Sample");
    // Its panel in the plug-in editor: one object, named as the player.
    cRavoPlugin* panel = Host().GetPluginObject(kSamplePlayerId, 0);
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetName(), "Sample Player");
    // Asking again must give the same object, not a fresh panel for each request.
    EXPECT_EQ(Host().GetPluginObject(kSamplePlayerId, 0), panel);
}

TEST_F(SamplePlayerTest, ShowsOnlyItsEntryPoints)
{
    // The last name is the mangled destructor of cWaveObj, the form in which a C++ symbol would
    // show if the library exported it.
    for (const char* hidden : {"WriteDebugLog", "BindGlobalScope", "_ZN8cWaveObjD1Ev"})
        EXPECT_EQ(GetProcAddress(Record().module, hidden), nullptr) << hidden;
}

struct PlayCase
{
    const char* name;
    bool stereo;
    float gain;
    // Counted in frames, so a stereo sample skips two values for each.
    uint32_t startOffset;
};
PRINT_CASE_NAME(PlayCase)

class SamplePlays : public SamplePlayerTest, public ::testing::WithParamInterface<PlayCase>
{
};

TEST_P(SamplePlays, FromItsStartAtItsGainIntoTheSendBuffer)
{
    const PlayCase& c = GetParam();
    // Both shapes hold 32 frames, 64 values in stereo and 32 in mono. The furthest frame read is 8
    // + 5 = 13, so no case reaches the end of the sample.
    const std::vector<float> values = RampValues(c.stereo ? 64 : 32);
    WriteTestSample("Samples\\Play.wav", values, !c.stereo);
    auto clip = MakeClip("Samples\\Play.wav", 1, c.gain, c.startOffset);
    const std::vector<float> block = Render(*clip, 8, 0, RIFF_MODE_FIRST_BLOCK);
    for (uint32_t frame = 0; frame < 8; ++frame) {
        // With an offset of 5, output frame 0 is sample frame 5, whose mono value in the ramp is
        // 6.
        const uint32_t at = frame + c.startOffset;
        const float left = c.stereo ? values[2 * at] : values[at];
        const float right = c.stereo ? values[2 * at + 1] : values[at];
        // Compared without tolerance: small whole numbers times 1 or 0.5 are exact in a float.
        EXPECT_EQ(block[2 * frame], left * c.gain) << frame;
        EXPECT_EQ(block[2 * frame + 1], right * c.gain) << frame;
    }
    // The next block goes on where this one stopped.
    const std::vector<float> next = Render(*clip, 1);
    // Rendered without the first-block bit, so the voice continues at sample frame 8 plus the
    // offset: value 9 for the plain mono case, 14 for the one that skips 5 frames.
    EXPECT_EQ(next[0], (c.stereo ? values[2 * (8 + c.startOffset)] : values[8 + c.startOffset]) * c.gain);
    clip->Unload();
}

INSTANTIATE_TEST_SUITE_P(SamplePlayer, SamplePlays,
                         ::testing::Values(PlayCase{"Mono", false, 1.0f, 0}, PlayCase{"Stereo", true, 1.0f, 0},
                                           PlayCase{"HalfGain", false, 0.5f, 0}, PlayCase{"StartOffset", false, 1.0f, 5}),
    CaseName<PlayCase>);

struct LengthCase
{
    const char* name;
    uint32_t bpm;
    int32_t bars;
    // Longer than the clip where the clip should end the voice. ShortSample turns that round:
    // 2,500 frames against four bars of 88,200.
    uint32_t sampleFrames;
    uint32_t soundingFrames; // frames until the voice reports that it has finished
};
PRINT_CASE_NAME(LengthCase)

class VoiceLengths : public SamplePlayerTest, public ::testing::WithParamInterface<LengthCase>
{
};

TEST_P(VoiceLengths, AVoiceEndsWithTheClipOrTheSampleWhicheverComesFirst)
{
    const LengthCase& c = GetParam();
    SetTempo(c.bpm);
    WriteTestSample("Samples\\Long.wav", RampValues(c.sampleFrames), true);
    auto clip = MakeClip("Samples\\Long.wav", c.bars);
    uint32_t sounded = 0;
    uint32_t frames = 0;
    uint32_t mode = RIFF_MODE_FIRST_BLOCK;
    // Twice the sample's length is a limit for a voice that never reports its end, so the test
    // fails instead of looping for ever.
    while (frames < 2 * c.sampleFrames) {
        const std::vector<float> block = Render(*clip, 1000, 3, mode);
        // Frames are counted by a left value other than zero, so the sample itself must hold no
        // zeros in the part that sounds.
        for (size_t i = 0; i < block.size(); i += 2)
            sounded += block[i] != 0.0f ? 1 : 0;
        frames += 1000;
        // The mode the player left goes into the next render. Sending the first-block bit again
        // would restart the sample with each block.
        mode = clip->riff->mode;
        if (mode == RIFF_MODE_FINISHED)
            break;
    }
    EXPECT_EQ(mode, RIFF_MODE_FINISHED);
    EXPECT_EQ(sounded, c.soundingFrames);
    // The end is reported in the block that contains it, so the frames rendered are the sounding
    // frames rounded up to whole blocks: 17,640 gives 18,000 and 2,500 gives 3,000.
    EXPECT_EQ(frames, (c.soundingFrames + 999) / 1000 * 1000);
    clip->Unload();
}

// A bar is as long as the host's clock makes it: a minute's frames over the bars of a minute, 17,640 at 600 BPM,
// 88,200 at 120 BPM; at 115 BPM two bars are 184,069 frames, though one is 92,034.
INSTANTIATE_TEST_SUITE_P(SamplePlayer, VoiceLengths,
                         ::testing::Values(LengthCase{"OneBarAt600", 600, 1, 40000, 17640},
                                           LengthCase{"TwoBarsAt600", 600, 2, 40000, 35280},
                                           LengthCase{"ZeroBarsIsOne", 600, 0, 40000, 17640},
                                           LengthCase{"OneBarAt120", 120, 1, 100000, 88200},
                                           LengthCase{"TwoBarsAt115", 115, 2, 200000, 184069},
                                           LengthCase{"ShortSample", 120, 4, 2500, 2500}),
    CaseName<LengthCase>);

TEST_F(SamplePlayerTest, TheFirstBlockOfAVoiceStartsTheSampleAgain)
{
    WriteTestSample("Samples\\Again.wav", RampValues(100), true);
    auto clip = MakeClip("Samples\\Again.wav");
    EXPECT_EQ(Left(Render(*clip, 3, 0, RIFF_MODE_FIRST_BLOCK)), (std::vector<float>{1, 2, 3}));
    // The bit is taken: a render repeated within the first block goes on.
    EXPECT_EQ(clip->riff->mode, 0u);
    EXPECT_EQ(Left(Render(*clip, 2, 0, clip->riff->mode)), (std::vector<float>{4, 5}));
    // The bit restarts the voice in the middle of the sample, and only that bit is cleared: the
    // exclusive bit beside it must still be there afterwards.
    EXPECT_EQ(Left(Render(*clip, 2, 0, RIFF_MODE_FIRST_BLOCK | RIFF_MODE_EXCLUSIVE)), (std::vector<float>{1, 2}));
    EXPECT_EQ(clip->riff->mode, RIFF_MODE_EXCLUSIVE);
    clip->Unload();
}

TEST_F(SamplePlayerTest, EachInstanceKeepsItsOwnPlace)
{
    WriteTestSample("Samples\\Two.wav", RampValues(100), true);
    auto clip = MakeClip("Samples\\Two.wav");
    EXPECT_EQ(Left(Render(*clip, 4, 0, RIFF_MODE_FIRST_BLOCK)), (std::vector<float>{1, 2, 3, 4}));
    // 63 is the highest instance the player accepts. Its start must not move instance 0, which
    // goes on at 5 in the next render.
    EXPECT_EQ(Left(Render(*clip, 2, 63, RIFF_MODE_FIRST_BLOCK)), (std::vector<float>{1, 2}));
    EXPECT_EQ(Left(Render(*clip, 2, 0)), (std::vector<float>{5, 6}));
    EXPECT_EQ(Left(Render(*clip, 2, 63)), (std::vector<float>{3, 4}));
    // An instance past the plug-in's 64 plays nothing and ends at once.
    EXPECT_EQ(Left(Render(*clip, 2, 64, RIFF_MODE_FIRST_BLOCK)), (std::vector<float>{0, 0}));
    EXPECT_EQ(clip->riff->mode, RIFF_MODE_FINISHED);
    clip->Unload();
}

TEST_F(SamplePlayerTest, ClipsNamingOneFileShareOneLoadedSample)
{
    // The two versions of the file differ only in their value, so a render tells which was loaded:
    // 100 for the first, 200 for the rewritten one.
    WriteTestSample("Samples\\Share.wav", std::vector<float>(50, 100.0f), true);
    auto first = MakeClip("Samples\\Share.wav");
    // Another spelling of the same file, after the file changed on disk: the loaded sample is shared.
    WriteTestSample("Samples\\Share.wav", std::vector<float>(50, 200.0f), true);
    auto second = MakeClip("samples/SHARE.wav");
    EXPECT_EQ(Riff(*second)->sampleSlot, Riff(*first)->sampleSlot);
    EXPECT_EQ(Render(*second, 1, 1, RIFF_MODE_FIRST_BLOCK)[0], 100.0f);

    // A copy holds the sample as well; the last holder to go frees it, and the next clip loads the file anew.
    SoundClip copy;
    // After the clone three clips hold the sample. Unloading the two others must not take it from
    // the copy, which still plays the old 100.
    copy.CloneFrom(*first, "Copy");
    first->Unload();
    second->Unload();
    EXPECT_EQ(Render(copy, 1, 2, RIFF_MODE_FIRST_BLOCK)[0], 100.0f);
    copy.Unload();
    auto third = MakeClip("Samples\\Share.wav");
    // 200 shows that the file was read again: the copy's Unload released the last hold on the old
    // contents.
    EXPECT_EQ(Render(*third, 1, 0, RIFF_MODE_FIRST_BLOCK)[0], 200.0f);
    third->Unload();
}

struct BadFileCase
{
    const char* name;
    const char* path;
    const char* contents; // written when not null
};
PRINT_CASE_NAME(BadFileCase)

class BadSampleFiles : public SamplePlayerTest, public ::testing::WithParamInterface<BadFileCase>
{
};

TEST_P(BadSampleFiles, MakeTheClipSilentWithOneLogLine)
{
    const BadFileCase& c = GetParam();
    // Null contents leave the disk as it is, for the cases where the path itself is at fault.
    if (c.contents)
        WriteWholeFile(TestFolder() + c.path, c.contents);
    auto clip = MakeClip(c.path);
    // The failure is logged when the clip is handed over, before any render. The last check in
    // this test makes sure that rendering adds no second line.
    EXPECT_EQ(Log().size(), 1u);
    EXPECT_EQ(Riff(*clip)->sampleSlot, 0u);
    const std::vector<float> block = Render(*clip, 16, 0, RIFF_MODE_FIRST_BLOCK);
    // 16 frames are 32 floats. The voice also finishes within this first block, instead of
    // sounding silence for the length of the clip.
    EXPECT_EQ(block, std::vector<float>(32, 0.0f));
    EXPECT_EQ(clip->riff->mode, RIFF_MODE_FINISHED);
    // Blocks after that stay silent, and say nothing more.
    Render(*clip, 16);
    EXPECT_EQ(Log().size(), 1u);
    clip->Unload();
}

// CutShort is 16 bytes: a RIFF and WAVE header that stops right after the name of its format
// chunk, so the reader runs out of data inside a file that began correctly.
INSTANTIATE_TEST_SUITE_P(
    SamplePlayer, BadSampleFiles,
    ::testing::Values(BadFileCase{"Missing", "Samples/Nothing.wav", nullptr},
                      BadFileCase{"NotAWave", "Samples/Text.wav", "this is no wave file"},
                      BadFileCase{"CutShort", "Samples/Short.wav", "RIFFxxxxWAVEfmt "},
                      BadFileCase{"AFolder", "Samples", nullptr}),
    CaseName<BadFileCase>);

TEST_F(SamplePlayerTest, AClipWithoutASamplePlaysNothing)
{
    auto clip = MakeClip("");
    EXPECT_EQ(Render(*clip, 4, 0, RIFF_MODE_FIRST_BLOCK), std::vector<float>(8, 0.0f));
    EXPECT_EQ(clip->riff->mode, RIFF_MODE_FINISHED);
    // This is the difference from BadSampleFiles: the voice also ends in its first block, but
    // nothing is logged.
    EXPECT_TRUE(Log().empty());
}

class RiffFiles : public SamplePlayerTest
{
protected:
    void TearDown() override
    {
        // tmpfile gives null when it can't make a file, and fclose must not be given null. Closing
        // also removes the file.
        if (file_)
            std::fclose(file_);
    }
    // The meaning of b depends on the message: a FILE pointer for saving a riff and loading a
    // clip's riff, a count of bytes for a song's riff. The result is 0 on success.
    int32_t Send(uint32_t code, SoundClip& clip, intptr_t b)
    {
        return Record().SendApplicationMessage(code, reinterpret_cast<uintptr_t>(clip.riff), b);
    }
    FILE* file_ = std::tmpfile();
};

TEST_F(RiffFiles, SavingWritesExactlyTheBlockAndLoadingReadsItBack)
{
    WriteTestSample("Samples\\Saved.wav", RampValues(20), true);
    auto saved = MakeClip("Samples\\Saved.wav", 2, 0.25f, 4);
    ASSERT_NE(file_, nullptr);
    EXPECT_EQ(Send(APP_MSG_SAVE_RIFF, *saved, reinterpret_cast<intptr_t>(file_)), 0);
    // The position after saving equals the size of the struct, so no length or tag was written
    // around the block.
    EXPECT_EQ(std::ftell(file_), static_cast<long>(sizeof(SamplePlayerRiff)));

    SamplePlayerRiff stored;
    std::rewind(file_);
    ASSERT_EQ(std::fread(&stored, sizeof(stored), 1, file_), 1u);
    // The slot that names the loaded sample means nothing in another run: files hold zeros there.
    SamplePlayerRiff expected = *Riff(*saved);
    expected.sampleSlot = 0;
    expected.sampleSerial = 0;
    // Compares the raw bytes, so nothing but the two cleared fields may differ from the block in
    // memory.
    EXPECT_EQ(std::memcmp(&stored, &expected, sizeof(stored)), 0);
    // The same bytes as the layout places them, independent of the block in memory.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&stored);
    // Copies four bytes out instead of casting the pointer, so the offset needs no alignment.
    const auto at = [&](size_t offset) {
        uint32_t value = 0;
        std::memcpy(&value, bytes + offset, 4);
        return value;
    };
    EXPECT_EQ(at(0), kSamplePlayerId);
    // The size of the whole block in bytes; the last word checked below starts at 436 and ends at
    // 440.
    EXPECT_EQ(at(4), 440u);
    EXPECT_EQ(at(20), 2u); // bars
    const char path[] = "Samples\\Saved.wav";
    EXPECT_EQ(std::memcmp(bytes + 164, path, sizeof(path)), 0);
    // The name takes 18 bytes with its end, from 164 to 182, and the other 242 up to 424 must be
    // zeros, so nothing left over in memory gets into a file.
    EXPECT_EQ(std::count(bytes + 164 + sizeof(path), bytes + 424, 0), static_cast<long>(260 - sizeof(path)));
    EXPECT_EQ(at(424), 0x3E800000u); // 0.25f
    EXPECT_EQ(at(428), 4u);          // frames skipped
    EXPECT_EQ(at(432), 0u);
    EXPECT_EQ(at(436), 0u);

    auto loaded = MakeClip("");
    // Reading the block back left the position at its end, so the load has to start from the
    // beginning again.
    std::rewind(file_);
    EXPECT_EQ(Send(APP_MSG_LOAD_CLIP_RIFF, *loaded, reinterpret_cast<intptr_t>(file_)), 0);
    EXPECT_STREQ(Riff(*loaded)->samplePath, "Samples\\Saved.wav");
    EXPECT_EQ(Riff(*loaded)->header.length, 2u);
    // The saved offset of 4 starts at the fifth ramp value, 5, and the saved gain takes it to
    // 1.25. Both must come from the file, since MakeClip gave this clip offset 0 and gain 1.
    EXPECT_EQ(Left(Render(*loaded, 2, 0, RIFF_MODE_FIRST_BLOCK)), (std::vector<float>{5 * 0.25f, 6 * 0.25f}));
    saved->Unload();
    loaded->Unload();
}

TEST_F(RiffFiles, ACutOrForeignBlockLeavesTheClipSilent)
{
    WriteTestSample("Samples\\Kept.wav", RampValues(20), true);
    auto clip = MakeClip("Samples\\Kept.wav");
    ASSERT_NE(file_, nullptr);
    SamplePlayerRiff foreign = *Riff(*clip);
    // The block is complete and names a real sample; its plug-in id alone makes it foreign.
    foreign.header.pluginId = 7;
    std::fwrite(&foreign, sizeof(foreign), 1, file_);
    std::rewind(file_);
    EXPECT_NE(Send(APP_MSG_LOAD_CLIP_RIFF, *clip, reinterpret_cast<intptr_t>(file_)), 0);
    // The clip had a playable sample before the load, so silence shows that a refused load doesn't
    // leave the old one playing.
    EXPECT_EQ(Render(*clip, 2, 0, RIFF_MODE_FIRST_BLOCK), std::vector<float>(4, 0.0f));

    std::FILE* cut = std::tmpfile();
    // 100 bytes end well before the path at 164.
    std::fwrite(&foreign, 100, 1, cut);
    std::rewind(cut);
    EXPECT_NE(Send(APP_MSG_LOAD_CLIP_RIFF, *clip, reinterpret_cast<intptr_t>(cut)), 0);
    std::fclose(cut);
    // One line for each of the two refused loads.
    EXPECT_EQ(Log().size(), 2u);
    clip->Unload();
}

TEST_F(RiffFiles, ASongBlockIsTakenAsReadUnlessItIsShort)
{
    WriteTestSample("Samples\\Song.wav", RampValues(20), true);
    auto clip = MakeClip("");
    // Written straight into the block without handing it over, as a song loader would leave it:
    // the message below is what makes the player take it.
    std::snprintf(Riff(*clip)->samplePath, sizeof(Riff(*clip)->samplePath), "%s", "Samples\\Song.wav");
    Riff(*clip)->gain = 1.0f;
    // The count says how much of the block was read. 300 of 440 ends inside the path field, so the
    // block is refused although the memory happens to be complete.
    EXPECT_NE(Send(APP_MSG_LOAD_SONG_RIFF, *clip, 300), 0);
    EXPECT_EQ(Log().size(), 1u);
    EXPECT_EQ(Render(*clip, 1, 0, RIFF_MODE_FIRST_BLOCK)[0], 0.0f);
    EXPECT_EQ(Send(APP_MSG_LOAD_SONG_RIFF, *clip, sizeof(SamplePlayerRiff)), 0);
    // Nothing was filled in again between the two messages, so this also shows that the refusal
    // left path and gain in the block.
    EXPECT_EQ(Render(*clip, 1, 0, RIFF_MODE_FIRST_BLOCK)[0], 1.0f);
    clip->Unload();
}

} // namespace
