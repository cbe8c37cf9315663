// Sound clips on real plug-ins: the riff block a new clip gets, copies, releases, the clip info, names and the
// grid's use of a clip's lengths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/case_names.h"
#include "common/plugin_folder.h"
#include "common/test_environment.h"
#include "core/global_scope_settings.h"
#include "core/preferences.h"
#include "fx/fx_chain.h"
#include "fx/fx_chain_palette.h"
#include "fx/plugin_manager.h"
#include "song/palette.h"
#include "song/song_data.h"
#include "song/sound_clip.h"

namespace {

using Lines = std::vector<std::string>;

// The spy logs the calls it gets as lines that start with "Spy Beta:", and the tests read those
// back.
constexpr uint32_t kSpyId = 20;       // riff size 200
constexpr uint32_t kQueryOnlyId = 40; // no entry point but QueryPlugin

// Loads two small plug-in libraries and lets each test build clips on them. The spy's log lines
// show what a clip told its plug-in and in which order; the other library stands for a plug-in
// that gives no clip info. SetUp marks the log after loading, and Spies() and Log() return what
// came after the mark, so a test whose own preparation should not count moves mark_ forward before
// the step it checks.
class SoundClipTest : public ::testing::Test
{
protected:
    // The globals are built afresh for every test, so every test loads its libraries again.
    void SetUp() override
    {
        const std::string folder =
            MakePluginFolder("clip-plugins", {TestPluginLibrary("spy_beta.so"), TestPluginLibrary("query_only.so")});
        ASSERT_EQ(GetPluginManager().Init(nullptr, folder.c_str()), S_OK);
        ASSERT_TRUE(GetPluginManager().FetchClipInfo(kSpyId, spyInfo_));
        mark_ = DebugLogSize();
    }

    static const ClipInfo& SpyInfo() { return spyInfo_; }
    Lines Spies() const { return DebugLogLinesSince(mark_, "Spy "); }
    Lines Log() const { return DebugLogLinesSince(mark_); }

    size_t mark_ = 0;
    // Static, so it outlives a single test, but SetUp fills it anew for each one. Clips made with
    // it get its name and colour.
    static inline ClipInfo spyInfo_{};
};

struct NewClipCase
{
    const char* name;
    uint32_t id;
    // Bytes asked for. They stay the stated size in riffSize, riff->size and GetMemorySize() even
    // when the block is larger.
    uint32_t size;
    // Bytes the block really has. Asking the spy for 100 gives its own 200, asking for 300 gives
    // 300, and the query-only plug-in gets the header's size because 100 would not hold the
    // header.
    uint32_t allocated;
    // A size of zero is logged but not refused: the clip still gets a block of the plug-in's own
    // size.
    bool logsZero;
};
PRINT_CASE_NAME(NewClipCase)

class NewClipSizes : public SoundClipTest, public ::testing::WithParamInterface<NewClipCase>
{
};

TEST_P(NewClipSizes, TheBlockIsTheLargestOfTheSizeThePluginsSizeAndTheHeader)
{
    const NewClipCase& c = GetParam();
    SoundClip clip;
    // The spy's clip info is passed with either id, so the name and colour come from this argument
    // and not from the plug-in the id names. That is why the query-only row expects "Beta" as
    // well.
    ClipRiffHeader* riff = clip.NewClip(c.size, c.id, 3, 7, 8, SpyInfo());
    ASSERT_NE(riff, nullptr);
    EXPECT_EQ(clip.riffAllocated, c.allocated);
    EXPECT_EQ(clip.riffSize, c.size);
    EXPECT_EQ(clip.GetMemorySize(), sizeof(SoundClip) + c.size);
    EXPECT_EQ(riff->pluginId, c.id);
    EXPECT_EQ(riff->size, c.size);
    EXPECT_EQ(riff->gain, 1.0f);
    EXPECT_EQ(riff->length, 3u);
    EXPECT_EQ(riff->instance, 0u);
    EXPECT_EQ(riff->mode, 0u);
    EXPECT_STREQ(riff->name, "Beta clip");
    // Everything past the header is zero.
    const auto* bytes = reinterpret_cast<const uint8_t*>(riff);
    // Checked up to the allocated size, not the size asked for: with 100 asked and 200 allocated,
    // the extra bytes must be zero too. In the row where the header decides, the range is empty
    // and the check holds by itself.
    EXPECT_TRUE(std::all_of(bytes + kClipRiffHeaderSize, bytes + c.allocated, [](uint8_t b) { return b == 0; }));
    // The emptiness test has to come first, since front() on an empty vector is undefined.
    const bool loggedZero = !Log().empty() && Log().front() == "***** Tried to allocate zero bytes in SoundClip::NewClip *****";
    EXPECT_EQ(loggedZero, c.logsZero);

    EXPECT_EQ(clip.pluginId, c.id);
    EXPECT_EQ(clip.length, 3);
    EXPECT_EQ(clip.firstValue, 7u);
    EXPECT_EQ(clip.secondValue, 8u);
    EXPECT_EQ(clip.colour, 0xFF102030u);
    EXPECT_EQ(clip.GetName(), "Beta");
    EXPECT_EQ(clip.GetLength(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    SoundClip, NewClipSizes,
    ::testing::Values(NewClipCase{"ShorterThanThePlugins", kSpyId, 100, 200, false},
                      NewClipCase{"Zero", kSpyId, 0, 200, true},
                      NewClipCase{"LongerThanThePlugins", kSpyId, 300, 300, false},
                      NewClipCase{"ShorterThanTheHeader", kQueryOnlyId, 100, kClipRiffHeaderSize, false}),
    CaseName<NewClipCase>);

TEST_F(SoundClipTest, NoBlockForAPluginThatIsNotLoaded)
{
    SoundClip clip;
    // Id 33 belongs to neither library. The refusal leaves the clip empty: GetLength() answers 0
    // without a block to read from, and the memory size is that of the object alone.
    EXPECT_EQ(clip.NewClip(200, 33, 1, 0, 0, SpyInfo()), nullptr);
    EXPECT_EQ(clip.riff, nullptr);
    EXPECT_EQ(clip.GetLength(), 0);
    EXPECT_EQ(clip.GetMemorySize(), sizeof(SoundClip));
}

TEST_F(SoundClipTest, ANewBlockLetsThePluginGoOfTheOldOne)
{
    SoundClip clip;
    ASSERT_NE(clip.NewClip(200, kSpyId, 1, 0, 0, SpyInfo()), nullptr);
    EXPECT_TRUE(Spies().empty());
    // The first block replaced nothing and sent nothing. This one has to send message 6 exactly
    // once, for the block whose place it takes.
    ASSERT_NE(clip.NewClip(200, kSpyId, 2, 0, 0, SpyInfo()), nullptr);
    EXPECT_EQ(Spies(), Lines{"Spy Beta: SendApplicationMessage 6"});
    EXPECT_EQ(clip.GetLength(), 2);
}

TEST_F(SoundClipTest, TheAppearanceSettingDecidesWhetherTheNewPanelIsCollapsed)
{
    Preferences::cPrefVal* appearance = GetPrefVal(SETTING_PLUGIN_APPEARANCE);
    ASSERT_NE(appearance, nullptr);
    const int32_t kept = appearance->value;
    // Just the value 0 collapses the panel; 1 and 2 both leave it open. Each round makes a new
    // clip because the setting is applied to a new block.
    for (const auto& [value, collapsed] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{2, 0}}) {
        appearance->value = value;
        SoundClip clip;
        ASSERT_NE(clip.NewClip(200, kSpyId, 1, 0, 0, SpyInfo()), nullptr);
        EXPECT_EQ(clip.riff->collapsed, collapsed) << value;
    }
    appearance->value = kept;
}

TEST_F(SoundClipTest, ACloneIsAByteCopyThatThePluginIsToldOf)
{
    SoundClip source;
    ASSERT_NE(source.NewClip(200, kSpyId, 2, 1, 2, SpyInfo()), nullptr);
    auto* bytes = reinterpret_cast<uint8_t*>(source.riff);
    // Starts past the header so that the fields NewClip filled stay valid. The pattern matters
    // because a new block is zeroed: without it, a clone whose contents were not copied would
    // still compare equal. The gain of 0.5 does the same for the header, where a new block has
    // 1.0.
    for (uint32_t i = kClipRiffHeaderSize; i < source.riffAllocated; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    source.riff->gain = 0.5f;
    auto* chain = new FXChain;
    GetFXChainPalette()->Add(chain);
    source.SetFXChain(chain);

    mark_ = DebugLogSize();
    SoundClip clone;
    clone.CloneFrom(source, "Sound Clips\\Copies\\Copy.SCL");
    ASSERT_NE(clone.riff, nullptr);
    ASSERT_EQ(clone.riffAllocated, source.riffAllocated);
    EXPECT_EQ(std::memcmp(clone.riff, source.riff, source.riffAllocated), 0);
    EXPECT_NE(clone.riff, source.riff);
    EXPECT_EQ(clone.fxChain, source.fxChain);
    // The palette, the source and the clone hold the chain.
    EXPECT_EQ(chain->referenceCount, 3u);
    EXPECT_EQ(clone.GetName(), "Copy");
    EXPECT_EQ(clone.length, 2);
    EXPECT_EQ(clone.colour, source.colour);
    EXPECT_EQ(Spies(), Lines{"Spy Beta: SendApplicationMessage 11"});
    // Both clips let go before the palette is cleared, as they live on to the end of the test and
    // would still hold the chain. The count falls from 3 to the palette's own 1.
    source.SetFXChain(nullptr);
    clone.SetFXChain(nullptr);
    EXPECT_EQ(chain->referenceCount, 1u);
    GetFXChainPalette()->Clear();
}

TEST_F(SoundClipTest, ReleasingFromThePaletteFreesTheRiffThroughThePlugin)
{
    Palette<SoundClip> palette;
    auto* clip = new SoundClip;
    ASSERT_NE(clip->NewClip(200, kSpyId, 1, 0, 0, SpyInfo()), nullptr);
    palette.Add(clip);
    // Adding the clip again counts a second holder, so the first Release answers false and sends
    // nothing. The second answers true, and the log order shows that the release is announced
    // before the plug-in is told.
    palette.Add(clip);
    EXPECT_FALSE(palette.Release(clip));
    EXPECT_TRUE(Spies().empty());
    EXPECT_TRUE(palette.Release(clip));
    EXPECT_EQ(Log(), (Lines{"Releasing a sound clip!", "Spy Beta: SendApplicationMessage 6"}));
    EXPECT_EQ(palette.GetCount(), 0u);
}

TEST_F(SoundClipTest, UnloadingLetsGoOfTheRiffAndTheChain)
{
    SoundClip clip;
    ASSERT_NE(clip.NewClip(200, kSpyId, 1, 0, 0, SpyInfo()), nullptr);
    // The palette lets go of the chain first: the clip's count keeps it until the clip lets go too.
    auto* chain = new FXChain;
    GetFXChainPalette()->Add(chain);
    clip.SetFXChain(chain);
    GetFXChainPalette()->Release(chain);
    // Released by the palette but still listed: the count went to 1, to 2 and back to 1, and the
    // holder left is the clip. Unload takes it to 0, which also removes the chain from the
    // palette.
    EXPECT_EQ(GetFXChainPalette()->IndexOf(chain), 0);
    mark_ = DebugLogSize();
    clip.Unload();
    EXPECT_EQ(clip.riff, nullptr);
    EXPECT_EQ(clip.fxChain, nullptr);
    EXPECT_EQ(GetFXChainPalette()->GetCount(), 0u);
    EXPECT_EQ(Spies(), Lines{"Spy Beta: SendApplicationMessage 6"});
    // Nothing is left to free or to tell.
    clip.Unload();
    EXPECT_EQ(Spies(), Lines{"Spy Beta: SendApplicationMessage 6"});
}

TEST_F(SoundClipTest, ClipInfoComesOnlyFromAPluginThatGivesIt)
{
    SoundClip clip;
    clip.colour = 0xFFABCDEF;
    // A fetch that yields nothing must leave the clip's fields as they were, so the colour set by
    // hand survives until the spy's info replaces it.
    clip.FetchClipInfo(kQueryOnlyId);
    EXPECT_EQ(clip.colour, 0xFFABCDEFu);
    clip.FetchClipInfo(kSpyId);
    EXPECT_EQ(clip.colour, 0xFF102030u);
}

TEST_F(SoundClipTest, MixAndPositionsGoToThePluginWithTheBlock)
{
    SoundClip clip;
    ASSERT_NE(clip.NewClip(200, kSpyId, 1, 0, 0, SpyInfo()), nullptr);
    // Set by hand so that the spy's mix line, which reports the instance, proves that the plug-in
    // got this clip's block.
    clip.riff->instance = 5;
    float send[8] = {};
    float dry[8] = {};
    clip.Mix(send, dry, 8, 10, true);
    EXPECT_EQ(send[0], 1.0f);
    clip.UpdatePosition(17);
    clip.UpdatePosition(18);
    EXPECT_EQ(clip.lastTick, 18u);
    EXPECT_EQ(clip.positionCount, 2u);
    // Clears the count without telling the plug-in: the log ends with the line for position 18.
    clip.ResetPositionCount();
    EXPECT_EQ(clip.positionCount, 0u);
    EXPECT_EQ(Spies(), (Lines{"Spy Beta: ProcessSoundMixPlugin instance 5 count 8", "Spy Beta: UpdateRiffPositionPlugin 17",
                              "Spy Beta: UpdateRiffPositionPlugin 18"}));
}

struct NameCase
{
    const char* name;
    const char* path;
    const char* expected;
};
PRINT_CASE_NAME(NameCase)

class ClipNames : public SoundClipTest, public ::testing::WithParamInterface<NameCase>
{
};

// The folder ends at the last slash of either kind, and the extension starts at the last dot after
// it. So the dot in "a.b\\c" belongs to the folder and the name is "c", while "x\\Kick.v2.SCL"
// loses just its last part and gives "Kick.v2".
TEST_P(ClipNames, AreTheFileNameWithoutFolderOrExtension)
{
    SoundClip clip;
    clip.SetPath(GetParam().path);
    EXPECT_EQ(clip.GetName(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    SoundClip, ClipNames,
    ::testing::Values(NameCase{"FolderAndExtension", "Sound Clips\\Drums\\Beat.SCL", "Beat"},
                      NameCase{"NameOnly", "Beat", "Beat"}, NameCase{"DottedFolder", "a.b\\c", "c"},
                      NameCase{"SlashFolder", "clips/Pad.scl", "Pad"}, NameCase{"Empty", "", ""},
                      NameCase{"TwoDots", "x\\Kick.v2.SCL", "Kick.v2"}),
    CaseName<NameCase>);

TEST_F(SoundClipTest, APathIsKeptToItsRoom)
{
    SoundClip clip;
    const std::string longPath(400, 'p');
    clip.SetPath(longPath.c_str());
    // A path that is too long is shortened, not refused. Building a string from it reads up to the
    // terminator, so comparing 259 characters also shows that the cut text is ended.
    EXPECT_EQ(std::string(clip.path), longPath.substr(0, 259));
}

TEST_F(SoundClipTest, TheGridPlacesAClipForTheLengthItsBlockStatesAndChecksRoomForTheLengthItKeeps)
{
    SongData song;
    ASSERT_EQ(song.Init(), S_OK);
    SoundClip clip;
    ASSERT_NE(clip.NewClip(200, kSpyId, 3, 0, 0, SpyInfo()), nullptr);
    // The plug-in made the clip longer; the grid's room check still uses what the clip keeps.
    clip.riff->length = 4;
    // From bar 20 the block's length of 4 fills bars 20 to 23. The span index counts from 1, so
    // bar 23 has 4, and bar 24 stays empty.
    EXPECT_EQ(song.PlaceClip(&clip, 10, 20), 10);
    EXPECT_EQ(song.GetCell(10, 23)->spanIndex, 4);
    EXPECT_EQ(song.GetCell(10, 24)->clip, nullptr);
    // The room check goes by clip.length, which is still 3: from 24 it needs 24 to 26, all empty,
    // and from 22 it needs 22 to 24, of which two are taken. Passing the clip itself does not
    // excuse the cells it already holds.
    EXPECT_TRUE(song.IsSpanFree(10, 24, &clip));
    EXPECT_FALSE(song.IsSpanFree(10, 22, &clip));
    // With a length of 1 just the named bar counts: 23 is the last cell of the placement and 24
    // the first one after it.
    clip.length = 1;
    EXPECT_FALSE(song.IsSpanFree(10, 23, &clip));
    EXPECT_TRUE(song.IsSpanFree(10, 24, &clip));
    // Counts placements, not cells: the clip covers four bars but was placed once.
    EXPECT_EQ(song.CountClipPlacements(&clip), 1u);
}

} // namespace
