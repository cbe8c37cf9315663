// Clip files "*.SCL" on disk: round trips with and without a chain, shared and private chains, files without the
// header, damaged sizes and saves that fail.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/case_name.h"
#include "common/delay_items.h"
#include "common/plugin_folder.h"
#include "common/sample_song.h"
#include "common/test_environment.h"
#include "core/global_scope.h"
#include "feedbackdelay/feedback_delay_riff.h"
#include "fx/fx_chain.h"
#include "fx/fx_chain_palette.h"
#include "fx/plugin_manager.h"
#include "sampleplayer/sample_player_riff.h"
#include "song/palette_lists.h"
#include "song/sound_clip.h"
#include "song_file_format.h"

namespace {

using namespace songfile;

constexpr const char* kImpulsePath = "Samples\\Impulse.wav";
constexpr uint32_t kPlayerColour = 0xFF3FA9F5;

// The fixed head of a clip file: tag, its own size of 312, then three values at offsets 8, 12 and
// 16. Those take 20 bytes and zeros fill the rest, so the plug-in's block starts at offset 312.
std::string FileHeader(uint32_t first = 7, uint32_t second = 8, uint32_t colour = 0xFF010203)
{
    std::string header = "SACL" + U32(312) + U32(first) + U32(second) + U32(colour);
    header.resize(312, '\0');
    return header;
}

// A player block as it stands in a file. The bytes returned are the whole struct whatever size
// states, so a test can make the header claim more or less than is there. The slot stays zero,
// which leaves it to the load to attach the sample.
std::string PlayerRiff(uint32_t bars = 2, uint32_t pluginId = kSamplePlayerId, uint32_t size = 440)
{
    SamplePlayerRiff riff{};
    riff.header.pluginId = pluginId;
    riff.header.size = size;
    riff.header.gain = 1.0f;
    riff.header.length = bars;
    std::snprintf(riff.samplePath, sizeof(riff.samplePath), "%s", kImpulsePath);
    riff.gain = 0.5f;
    return std::string(reinterpret_cast<const char*>(&riff), sizeof(riff));
}

class ClipFileTest : public SampleSongTest
{
protected:
    void SetUp() override
    {
        SampleSongTest::SetUp();
        // The clips name this file, so it has to be on disk before a test makes or loads one.
        WriteImpulse(kImpulsePath);
    }

    // A clip with a delay chain, written to path.
    void SaveEchoedClip(const char* path, uint32_t ms = 150)
    {
        // Length, gain, values and colour are all distinct, so a round trip that mixes up or drops
        // a field shows in the checks.
        SoundClip* clip = MakeClip(kImpulsePath, 3, 0.25f);
        clip->firstValue = 11;
        clip->secondValue = 12;
        clip->colour = 0xFFABCDEF;
        auto* chain = new FXChain;
        chain->SetName("Clip Echo");
        // Item 2, with nothing set before it, so that a load has to restore the position as well
        // as the effect.
        chain->SetItem(2, MakeDelayItem(ms, 0.4f, 0.3f), true);
        clip->SetFXChain(chain);
        // A failed ASSERT leaves only this helper; the calling test goes on and fails later at its
        // own checks.
        ASSERT_EQ(clip->Save(path), S_OK);
    }

    // Views the block as the player's own struct. Valid only while the clip holds a player block;
    // the spy's clips must not be read through it.
    static const SamplePlayerRiff* Riff(const SoundClip& clip)
    {
        return reinterpret_cast<const SamplePlayerRiff*>(clip.riff);
    }
};

TEST_F(ClipFileTest, RoundTripKeepsTheDataLengthAndChain)
{
    SaveEchoedClip("echo.SCL");
    const std::string bytes = ReadWholeFile(TestFolder() + "echo.SCL");
    // Header and player block together are 752 bytes. Stopping here keeps the reads below inside
    // the string.
    ASSERT_GE(bytes.size(), 312u + 440u);
    EXPECT_EQ(bytes.substr(0, 4), "SACL");
    EXPECT_EQ(GetU32(bytes, 4), 312u);
    EXPECT_EQ(GetU32(bytes, 8), 11u);
    EXPECT_EQ(GetU32(bytes, 16), 0xFFABCDEFu);
    // The chain follows the block directly, at offset 752.
    EXPECT_EQ(bytes.substr(312 + 440, 4), "FXCN");

    SoundClip clip;
    ASSERT_EQ(clip.Load("echo.SCL", false), S_OK);
    EXPECT_EQ(clip.pluginId, kSamplePlayerId);
    EXPECT_EQ(clip.GetLength(), 3);
    EXPECT_EQ(clip.length, 3);
    EXPECT_EQ(clip.firstValue, 11u);
    EXPECT_EQ(clip.secondValue, 12u);
    EXPECT_EQ(clip.colour, kPlayerColour) << "the plug-in's colour wins over the file's";
    EXPECT_STREQ(clip.path, "echo.SCL");
    EXPECT_STREQ(Riff(clip)->samplePath, kImpulsePath);
    EXPECT_FLOAT_EQ(Riff(clip)->gain, 0.25f);
    // The slot is set while the program runs; a value other than zero means that the player found
    // the sample.
    EXPECT_NE(Riff(clip)->sampleSlot, 0u);
    ASSERT_NE(clip.fxChain, nullptr);
    const auto* delay = reinterpret_cast<const FeedbackDelayRiff*>(clip.fxChain->GetItemRiff(2));
    ASSERT_NE(delay, nullptr);
    EXPECT_EQ(delay->delayMs, 150u);
    clip.SetFXChain(nullptr);
    clip.Unload();
}

TEST_F(ClipFileTest, BlockOfAPluginThatWritesNothingKeepsItsChain)
{
    // The spy writes no data of its own; its block here is shorter than the spy's riff size, so more is
    // allocated than the block's header states.
    const std::string folder = MakePluginFolder("clip-spies", {TestPluginLibrary("spy_alpha.so"),
                                                               ShippedPluginLibrary("feedbackdelay.so")});
    // Starts the plug-in manager again on a folder with only the spy and the delay, so the ids
    // used here are served by these two.
    ASSERT_EQ(GetPluginManager().Init(nullptr, folder.c_str()), S_OK);
    constexpr uint32_t kSpyId = 30;
    constexpr uint32_t kStated = 180;
    ClipInfo info{};
    SoundClip written;
    ASSERT_NE(written.NewClip(kStated, kSpyId, 1, 0, 0, info), nullptr);
    // The case depends on spare bytes behind the stated 180. If a save wrote them too, a loader
    // stepping over 180 bytes would meet them where it expects the chain's tag.
    ASSERT_GT(written.riffAllocated, kStated);
    auto* chain = new FXChain;
    chain->SetItem(0, MakeDelayItem(90, 0.4f, 0.3f), true);
    written.SetFXChain(chain);
    ASSERT_EQ(written.Save("spy.SCL"), S_OK);
    written.SetFXChain(nullptr);
    written.Unload();

    SoundClip clip;
    ASSERT_EQ(clip.Load("spy.SCL", true), S_OK);
    EXPECT_EQ(clip.riff->size, kStated);
    ASSERT_NE(clip.fxChain, nullptr) << "the chain was lost behind the block's spare bytes";
    EXPECT_NE(clip.fxChain->GetItemRiff(0), nullptr);
    clip.Unload();
}

TEST_F(ClipFileTest, EqualChainsShareOnePaletteChainUnlessAskedNotTo)
{
    SaveEchoedClip("a.SCL");
    SaveEchoedClip("b.SCL");
    // Saving the two clips may have left chains behind. With the palette empty, the count of 1
    // below can only come from the loads.
    ClearClipAndChainPalettes();
    ASSERT_EQ(GetFXChainPalette()->GetCount(), 0u);

    SoundClip first;
    SoundClip second;
    ASSERT_EQ(first.Load("a.SCL", false), S_OK);
    ASSERT_EQ(second.Load("b.SCL", false), S_OK);
    EXPECT_EQ(first.fxChain, second.fxChain);
    EXPECT_EQ(GetFXChainPalette()->GetCount(), 1u);

    SoundClip own;
    // The second argument of Load asks for a private chain: the same file now gives a chain of its
    // own, and the palette's count stays at 1.
    ASSERT_EQ(own.Load("b.SCL", true), S_OK);
    ASSERT_NE(own.fxChain, nullptr);
    EXPECT_NE(own.fxChain, first.fxChain);
    EXPECT_EQ(GetFXChainPalette()->GetCount(), 1u) << "a private chain stays out of the palette";
    for (SoundClip* clip : {&first, &second, &own})
        clip->Unload();
}

struct ClipBytesCase
{
    const char* name;
    std::string file;
    HRESULT result;
    int32_t length; // when loaded
    bool chain;
};

std::vector<ClipBytesCase> ClipBytesCases()
{
    // The first 264 bytes of an empty chain, then one effect item in place of what followed. The
    // lambda is called on the spot, so the delay's struct can be filled in within the expression.
    // The 176 in front has to match the size of the struct behind it.
    const std::string chain = EmptyChain("x").substr(0, 264) + U32(1) + "CPFX" + U32(176) + [] {
        FeedbackDelayRiff delay{};
        delay.header.pluginId = kFeedbackDelayId;
        delay.header.size = sizeof(delay);
        delay.delayMs = 90;
        delay.feedback = 0.2f;
        return std::string(reinterpret_cast<const char*>(&delay), sizeof(delay));
    }() + U32(0) + U32(0) + U32(0);
    const std::string riff = PlayerRiff();
    // Damage behind the player's block costs only the chain: a RIFF chunk said to be 0x7FFFFFF0
    // bytes long hides what follows it, yet the clip loads. Damage in the block itself fails the
    // load. Block sizes are tried from both sides, 100000 in a file of 752 bytes and 100 or 184
    // for a 440-byte block. Lengths are tried at the limit, 70 bars against 71; 0xFFFFFFFD is -3
    // when signed, and zero bars count as one.
    return {
        {"WithHeaderAndChain", FileHeader() + riff + chain, S_OK, 2, true},
        {"WithoutHeader", riff, S_OK, 2, false},
        {"WithoutHeaderWithChain", riff + chain, S_OK, 2, true},
        {"LengthZeroCountsAsOne", FileHeader() + PlayerRiff(0), S_OK, 1, false},
        {"AddedRiffChunksAreSkipped", FileHeader() + riff + Chunk("RIFF", std::string(33, 'r')) +
                                          Chunk("RIFF", "") + chain,
         S_OK, 2, true},
        {"RiffChunkLongerThanTheFile", FileHeader() + riff + ChunkWithSize("RIFF", 0x7FFFFFF0, "") + chain, S_OK, 2,
         false},
        {"DamagedChainIsLeftOut", FileHeader() + riff + "FXCN" + U32(256), S_OK, 2, false},
        {"MissingPlugin", FileHeader() + PlayerRiff(2, 40), E_FAIL, 0, false},
        {"BlockLargerThanTheFile", FileHeader() + PlayerRiff(2, kSamplePlayerId, 100000), E_FAIL, 0, false},
        {"BlockShorterThanItsHeader", FileHeader() + PlayerRiff(2, kSamplePlayerId, 100), E_FAIL, 0, false},
        {"CutInsideTheHeader", FileHeader() + riff.substr(0, 50), E_FAIL, 0, false},
        {"Empty", "", E_FAIL, 0, false},
        {"SeventyBars", FileHeader() + PlayerRiff(70), S_OK, 70, false},
        {"SeventyOneBars", FileHeader() + PlayerRiff(71), E_FAIL, 0, false},
        {"LengthOfMinusThreeBars", FileHeader() + PlayerRiff(0xFFFFFFFD) + chain, E_FAIL, 0, false},
        {"BlockThePlayerCannotUse", FileHeader() + PlayerRiff(2, kSamplePlayerId, 184) + chain, E_FAIL, 0, false},
    };
}

// WithParamInterface rather than TestWithParam, since the latter would bring in a second
// ::testing::Test beside the fixture's own.
class ClipBytesTest : public ClipFileTest, public ::testing::WithParamInterface<ClipBytesCase>
{
};

// Each row is written to disk and loaded from there. A success is checked by length, chain and
// sample path, a failure only by its having a text to show.
TEST_P(ClipBytesTest, LoadsOrFailsWithItsText)
{
    WriteWholeFile(TestFolder() + "clip.SCL", GetParam().file);
    SoundClip clip;
    EXPECT_EQ(clip.Load("clip.SCL", false), GetParam().result);
    if (SUCCEEDED(GetParam().result)) {
        EXPECT_EQ(clip.GetLength(), GetParam().length);
        EXPECT_EQ(clip.fxChain != nullptr, GetParam().chain);
        EXPECT_STREQ(Riff(clip)->samplePath, kImpulsePath);
    } else {
        // Must stop here on null, as strlen below would read through it.
        ASSERT_NE(clip.errorText, nullptr);
        EXPECT_GT(std::strlen(clip.errorText), 0u);
    }
    // Runs after failed loads too, so a clip that holds nothing has to accept both calls.
    clip.SetFXChain(nullptr);
    clip.Unload();
}

INSTANTIATE_TEST_SUITE_P(Files, ClipBytesTest, ::testing::ValuesIn(ClipBytesCases()), CaseName());

// The length is -3 bars, which Load refuses as well. ReadHeader has to agree with it, name the
// file in its text and leave the clip's length at zero.
TEST_F(ClipFileTest, LengthOutsideTheGridIsNotListed)
{
    WriteWholeFile(TestFolder() + "long.SCL", FileHeader() + PlayerRiff(0xFFFFFFFD));
    SoundClip clip;
    EXPECT_FALSE(clip.ReadHeader("long.SCL"));
    ASSERT_NE(clip.errorText, nullptr);
    EXPECT_NE(std::string(clip.errorText).find("long.SCL"), std::string::npos);
    EXPECT_EQ(clip.length, 0);
}

// A failed load must change nothing: neither the clip that was loaded before nor the lists shared
// with other clips.
TEST_F(ClipFileTest, RefusedClipLeavesTheClipAndThePalettesAsTheyWere)
{
    SaveEchoedClip("echo.SCL");
    ClearClipAndChainPalettes();
    SoundClip clip;
    ASSERT_EQ(clip.Load("echo.SCL", false), S_OK);
    // The pointers show whether block and chain were replaced, the copied bytes whether the block
    // was rewritten in place. Both are needed, as either change could pass the other check.
    const ClipRiffHeader* riff = clip.riff;
    const FXChain* chain = clip.fxChain;
    const std::string before(reinterpret_cast<const char*>(clip.riff), clip.riffAllocated);
    FXChainPalette& chains = *GetFXChainPalette();
    const uint32_t chainCount = chains.GetCount();
    // Reading the bad file's chain before its block is judged could list the absent effect as
    // missing, though the clip was refused. This count shows it.
    const size_t missing = chains.GetMissing().size();

    // A block the player refuses, then a length no grid can place, each followed by a chain whose effect is
    // not installed.
    std::string absent = EmptyChain("gone").substr(0, 264) + U32(1) + "CPFX" + U32(176);
    // An effect with an id that no plug-in here answers to. The header and twelve zero bytes
    // behind it make up the block of 176.
    ClipRiffHeader alien{};
    alien.pluginId = 99;
    alien.size = 176;
    absent += std::string(reinterpret_cast<const char*>(&alien), sizeof(alien)) + std::string(12, '\0');
    absent += U32(0) + U32(0) + U32(0);
    // Both files are tried on the same clip, so the second refusal also has to leave intact what
    // the first one left.
    for (const std::string& file : {FileHeader() + PlayerRiff(2, kSamplePlayerId, 184) + absent,
                                    FileHeader() + PlayerRiff(0xFFFFFFFD) + absent}) {
        WriteWholeFile(TestFolder() + "bad.SCL", file);
        EXPECT_EQ(clip.Load("bad.SCL", false), E_FAIL);
        EXPECT_EQ(clip.riff, riff);
        // Compared with == inside EXPECT_TRUE, so a failure does not print the raw bytes.
        EXPECT_TRUE(std::string(reinterpret_cast<const char*>(clip.riff), clip.riffAllocated) == before);
        EXPECT_EQ(clip.fxChain, chain);
        EXPECT_STREQ(clip.path, "echo.SCL");
        EXPECT_EQ(clip.GetLength(), 3);
        EXPECT_NE(Riff(clip)->sampleSlot, 0u) << "the clip still holds its sample";
        EXPECT_EQ(chains.GetCount(), chainCount);
        EXPECT_EQ(chains.GetMissing().size(), missing);
    }
    clip.SetFXChain(nullptr);
    clip.Unload();
}

// The block claims 441 bytes, one more than the player's struct, and the "x" supplies that byte;
// without it the block would reach past the file's end and be refused. A save that wrote 440 bytes
// but kept the claim of 441 would make just such a file.
TEST_F(ClipFileTest, BlockClaimingMoreThanThePlayerHoldsSavesAFileThatLoads)
{
    WriteWholeFile(TestFolder() + "claims.SCL", FileHeader() + PlayerRiff(2, kSamplePlayerId, 441) + "x");
    SoundClip clip;
    ASSERT_EQ(clip.Load("claims.SCL", false), S_OK);
    ASSERT_EQ(clip.Save("saved.SCL"), S_OK);
    const std::string saved = ReadWholeFile(TestFolder() + "saved.SCL");
    // The block starts at 312 and its size stands 4 bytes in, after the plug-in id.
    EXPECT_EQ(GetU32(saved, 312 + 4), 440u) << "the block states what was written";
    SoundClip again;
    ASSERT_EQ(again.Load("saved.SCL", false), S_OK) << "the program refused its own file";
    EXPECT_STREQ(Riff(again)->samplePath, kImpulsePath);
    clip.Unload();
    again.Unload();
}

// Each block kind is saved, loaded, saved again and loaded again, with and without a chain. The
// second pass matters because a first load can give a block whose allocated and stated sizes
// differ from the one that was saved.
TEST_F(ClipFileTest, EveryClipKindSavesAndLoadsBack)
{
    const std::string folder =
        MakePluginFolder("clip-kinds", {ShippedPluginLibrary("sampleplayer.so"), TestPluginLibrary("spy_alpha.so"),
                                        ShippedPluginLibrary("feedbackdelay.so")});
    ASSERT_EQ(GetPluginManager().Init(nullptr, folder.c_str()), S_OK);
    constexpr uint32_t kSpyId = 30;
    struct Kind
    {
        const char* name;
        uint32_t id;
        uint32_t size;
    };
    // The sizes surround what the plug-ins hold: 441 is one byte over the player's struct, and 180
    // is below the spy's riff size.
    for (const Kind& kind : {Kind{"player", kSamplePlayerId, 440}, Kind{"player claiming more", kSamplePlayerId, 441},
                             Kind{"spy", kSpyId, 200}, Kind{"spy, short", kSpyId, 180}, Kind{"spy, long", kSpyId, 441}}) {
        for (bool withChain : {false, true}) {
            // The rounds share their assertions, so this names the round that failed.
            SCOPED_TRACE(std::string(kind.name) + (withChain ? " with a chain" : ""));
            ClipInfo info{};
            SoundClip written;
            ASSERT_NE(written.NewClip(kind.size, kind.id, 4, 0, 0, info), nullptr);
            if (kind.id == kSamplePlayerId) {
                std::snprintf(reinterpret_cast<SamplePlayerRiff*>(written.riff)->samplePath, 260, "%s", kImpulsePath);
                // The path was written straight into the block, so the player has to be told
                // before the save.
                GetPluginManager().SendApplicationMessage(kind.id, APP_MSG_RIFF_COPIED,
                                                          reinterpret_cast<uintptr_t>(written.riff), 0);
            }
            if (withChain) {
                auto* chain = new FXChain;
                chain->SetItem(1, MakeDelayItem(90, 0.4f, 0.3f), true);
                written.SetFXChain(chain);
            }
            ASSERT_EQ(written.Save("kind.SCL"), S_OK);
            SoundClip loaded;
            ASSERT_EQ(loaded.Load("kind.SCL", true), S_OK) << loaded.errorText;
            EXPECT_EQ(loaded.GetLength(), 4);
            EXPECT_EQ(loaded.fxChain != nullptr, withChain);
            // And what a load gives saves and loads once more.
            ASSERT_EQ(loaded.Save("again.SCL"), S_OK);
            SoundClip again;
            ASSERT_EQ(again.Load("again.SCL", true), S_OK);
            EXPECT_EQ(again.fxChain != nullptr, withChain);
            // Every round makes three clips and reuses the same two file names, so each clip lets
            // go of its block and chain before the next round.
            for (SoundClip* clip : {&written, &loaded, &again})
                clip->Unload();
        }
    }
}

// A file that is not there must be named in the text. For a plug-in that is not there the text
// must hold a '^', and ReadHeader must refuse that file just as Load does.
TEST_F(ClipFileTest, FailuresNameTheFileOrTheMissingPlugin)
{
    SoundClip missingFile;
    EXPECT_EQ(missingFile.Load("nowhere.SCL", false), E_FAIL);
    ASSERT_NE(missingFile.errorText, nullptr);
    EXPECT_NE(std::string(missingFile.errorText).find("nowhere.SCL"), std::string::npos);

    WriteWholeFile(TestFolder() + "alien.SCL", FileHeader() + PlayerRiff(2, 40));
    SoundClip alien;
    EXPECT_EQ(alien.Load("alien.SCL", false), E_FAIL);
    ASSERT_NE(alien.errorText, nullptr);
    EXPECT_NE(std::string(alien.errorText).find('^'), std::string::npos);
    EXPECT_FALSE(alien.ReadHeader("alien.SCL"));
}

// A listing has to show what a load would give: zero bars appear as 1, and the colour is the
// plug-in's, not the 0xFF010203 in the file's header. A later failure on the same clip object is
// reported by the return value.
TEST_F(ClipFileTest, ReadHeaderListsTheClip)
{
    WriteWholeFile(TestFolder() + "listed.SCL", FileHeader() + PlayerRiff(0));
    SoundClip clip;
    ASSERT_TRUE(clip.ReadHeader("listed.SCL"));
    EXPECT_EQ(clip.pluginId, kSamplePlayerId);
    EXPECT_EQ(clip.length, 1);
    EXPECT_EQ(clip.colour, kPlayerColour);
    EXPECT_FALSE(clip.ReadHeader("nowhere.SCL"));
}

// Two failures at different points: the plug-in refuses its block, or the target folder does not
// exist. The old bytes must outlast the refusal, so a save may not empty the target before the
// plug-in has agreed.
TEST_F(ClipFileTest, FailedSaveKeepsTheOldFile)
{
    SaveEchoedClip("kept.SCL");
    const std::string old = ReadWholeFile(TestFolder() + "kept.SCL");
    // The player refuses to save a block whose size says it is not whole.
    SoundClip* clip = MakeClip(kImpulsePath);
    clip->riff->size = 100;
    EXPECT_EQ(clip->Save("kept.SCL"), E_FAIL);
    EXPECT_TRUE(ReadWholeFile(TestFolder() + "kept.SCL") == old);
    EXPECT_EQ(clip->Save("no such folder\\kept.SCL"), E_FAIL);
    // The clip is not unloaded here, so its block gets the true size back before anything later
    // reads it.
    clip->riff->size = 440;
}

} // namespace
