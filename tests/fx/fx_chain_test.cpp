// FX chains on the feedback delay: the "FXCN", "CPFX" and "FXPL" records byte for byte, damaged records, chain
// comparison and copies, and the instances the master chain holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>
#include <string>

#include "common/case_names.h"
#include "common/delay_items.h"
#include "common/plugin_folder.h"
#include "common/test_environment.h"
#include "feedbackdelay/feedback_delay_riff.h"
#include "fx/fx_chain.h"
#include "fx/fx_chain_palette.h"
#include "fx/master_fx.h"
#include "fx/plugin_manager.h"

namespace {

// Offsets in the bytes of a palette of one chain with the delay in slot 0.
constexpr size_t kPaletteLength = 4;
// The palette's id and length take 8 bytes, so the chain record starts here.
constexpr size_t kChainId = 8;
// The chain's own id and size come first, 4 bytes each, and then a name field of 256 bytes that
// ends at 272.
constexpr size_t kChainName = 16;
// Slot 0 has its word at 272 and the item's id at 276, which puts the size of the item's block at
// 280.
constexpr size_t kItemSize = 280;
// The block itself starts at 284 and opens with the plug-in's id.
constexpr size_t kItemPluginId = 284;
// Palette header, chain header with name, slot word, item header and block, then one zero word for
// each of the three empty slots.
constexpr size_t kOneChainPalette = 8 + 264 + 4 + 8 + sizeof(FeedbackDelayRiff) + 3 * 4;

void SetWord(std::string& bytes, size_t at, uint32_t value)
{
    // Copying bytes needs no alignment of the offset, and keeps the byte order the tests read back
    // with Word.
    std::memcpy(bytes.data() + at, &value, sizeof(value));
}

// Gives the tests a plug-in host with the delay loaded, and helpers that pass a record through a
// real file, since the readers and writers under test work on a FILE.
class FXChainTest : public ::testing::Test
{
protected:
    // Every test builds the globals afresh: the host loads the delay in each.
    void SetUp() override
    {
        const std::string folder = MakePluginFolder("chain-plugins", {ShippedPluginLibrary("feedbackdelay.so")});
        ASSERT_EQ(GetPluginManager().Init(nullptr, folder.c_str()), S_OK);
        // The tests count missing effects and instances, which means nothing unless the delay
        // itself is known to the host.
        ASSERT_TRUE(GetPluginManager().IsPluginLoaded(kFeedbackDelayId));
    }
    // The host is reached through a global, so instances a test marked are given back here.
    void TearDown() override { GetPluginManager().ResetInstances(); }

    static std::string Path(const char* name) { return TestFolder() + name; }

    // What write puts in a file, as bytes.
    static std::string Written(const std::function<HRESULT(FILE*)>& write)
    {
        const std::string path = Path("written.bin");
        FILE* file = std::fopen(path.c_str(), "wb");
        // EXPECT is used because googletest's fatal ASSERT macros only compile in functions
        // returning void.
        EXPECT_NE(file, nullptr);
        EXPECT_EQ(write(file), S_OK);
        // Closing flushes the buffered bytes, so it must come before the file is read back.
        std::fclose(file);
        return ReadWholeFile(path);
    }
    // Reads bytes through read; the file's position afterwards in at.
    static HRESULT ReadBack(const std::string& bytes, const std::function<HRESULT(FILE*)>& read, long* at = nullptr)
    {
        const std::string path = Path("read.bin");
        WriteWholeFile(path, bytes);
        FILE* file = std::fopen(path.c_str(), "rb");
        EXPECT_NE(file, nullptr);
        const HRESULT result = read(file);
        // The position has to be taken while the file is open, after the read has either moved it
        // or put it back.
        if (at)
            *at = std::ftell(file);
        std::fclose(file);
        return result;
    }
    static uint32_t Word(const std::string& bytes, size_t at)
    {
        uint32_t value = 0;
        std::memcpy(&value, bytes.data() + at, sizeof(value));
        return value;
    }
};

TEST_F(FXChainTest, ChainWithEffectsInSlotsOneAndThreeRoundTripsByteForByte)
{
    FXChain chain;
    chain.SetName("Echoes");
    chain.SetItem(1, MakeDelayItem(125, 0.25f, 0.5f), true);
    chain.SetItem(3, MakeDelayItem(500, 0.75f, 1.0f), true);
    const std::string bytes = Written([&](FILE* f) { return chain.Write(f); });

    // The 264 bytes of id, size and name, one word for each of four slots, and an item header plus
    // block for each of the two effects.
    ASSERT_EQ(bytes.size(), 264 + 4 * 4 + 2 * (8 + sizeof(FeedbackDelayRiff)));
    EXPECT_EQ(bytes.substr(0, 4), "FXCN");
    EXPECT_EQ(Word(bytes, 4), 256u);
    EXPECT_STREQ(bytes.c_str() + 8, "Echoes");
    // Slot 0 is empty and takes only this zero word, so the word of slot 1 follows directly at 268
    // and its item at 272.
    EXPECT_EQ(Word(bytes, 264), 0u);
    EXPECT_EQ(Word(bytes, 268), 1u);
    EXPECT_EQ(bytes.substr(272, 4), "CPFX");
    EXPECT_EQ(Word(bytes, 276), sizeof(FeedbackDelayRiff));
    // The item's name field holds the effect's name at save time.
    EXPECT_STREQ(bytes.c_str() + 280 + 24, kFeedbackDelayName);

    FXChain read;
    ASSERT_EQ(ReadBack(bytes, [&](FILE* f) { return read.Read(f); }), S_OK);
    EXPECT_EQ(read.GetName(), "Echoes");
    EXPECT_EQ(read.GetItemCount(), 2);
    // An empty slot answers plug-in id 0.
    EXPECT_EQ(read.GetItemPluginId(0), 0u);
    EXPECT_EQ(read.GetItemPluginId(3), kFeedbackDelayId);
    EXPECT_TRUE(read.IsEqual(chain));
    // Writing again catches fields that IsEqual does not compare, such as the name.
    EXPECT_EQ(Written([&](FILE* f) { return read.Write(f); }), bytes);
}

TEST_F(FXChainTest, ChainsCompareByTheirEffectsNotTheirNames)
{
    FXChain a;
    FXChain b;
    a.SetName("One");
    b.SetName("Two");
    a.SetItem(0, MakeDelayItem(250, 0.5f, 0.5f), true);
    b.SetItem(0, MakeDelayItem(250, 0.5f, 0.5f), true);
    EXPECT_TRUE(a.IsEqual(b));
    // One millisecond changed directly in the block is enough to make the chains differ, so the
    // comparison reaches the settings and not just the plug-in id.
    reinterpret_cast<FeedbackDelayRiff*>(b.GetItemRiff(0))->delayMs = 251;
    EXPECT_FALSE(a.IsEqual(b));

    FXChain copy(a);
    EXPECT_TRUE(copy.IsEqual(a));
    EXPECT_EQ(copy.GetName(), "One");
    // The copy has a block of its own; if both shared one, a change to either chain would show in
    // the other.
    EXPECT_NE(copy.GetItemRiff(0), a.GetItemRiff(0));
}

TEST_F(FXChainTest, RecordThatIsNotAChainLeavesTheFileWhereItWas)
{
    // With 300 bytes there is more than the 264 of a chain's header and name, so it is the id that
    // makes the read fail and not a short file.
    std::string bytes(300, '\0');
    bytes.replace(0, 4, "XXXX");
    FXChain chain;
    // Starting at -1 shows that the 0 below really came from the file position.
    long at = -1;
    EXPECT_EQ(ReadBack(bytes, [&](FILE* f) { return chain.Read(f); }, &at), E_FAIL);
    EXPECT_EQ(at, 0);
}

TEST_F(FXChainTest, PaletteOfThreeChainsKeepsItsOrderByteForByte)
{
    FXChainPalette palette;
    for (uint32_t ms : {100u, 200u, 300u}) {
        auto* chain = new FXChain;
        chain->SetName("Chain " + std::to_string(ms));
        chain->SetItem(0, MakeDelayItem(ms, 0.5f, 0.5f), true);
        palette.Add(chain);
    }
    const std::string bytes = Written([&](FILE* f) { return palette.Write(f); });
    EXPECT_EQ(bytes.substr(0, 4), "FXPL");
    // The length counts what follows the 8 bytes of id and length.
    EXPECT_EQ(Word(bytes, 4), bytes.size() - 8);

    FXChainPalette read;
    ASSERT_EQ(ReadBack(bytes, [&](FILE* f) { return read.Read(f); }), S_OK);
    ASSERT_EQ(read.GetCount(), 3u);
    EXPECT_EQ(read.GetAt(1)->GetName(), "Chain 200");
    // The search goes by effects, and the three delays differ in their times, so only the third
    // matches. The result is the searched palette's own chain, not the one passed in.
    EXPECT_EQ(read.FindEqual(*palette.GetAt(2)), read.GetAt(2));
    EXPECT_EQ(Written([&](FILE* f) { return read.Write(f); }), bytes);
}

TEST_F(FXChainTest, EmptyPaletteReadsBackWithoutReadingFurther)
{
    FXChainPalette palette;
    std::string bytes = Written([&](FILE* f) { return palette.Write(f); });
    // The explicit length is needed because a plain literal would end at its first zero byte.
    EXPECT_EQ(bytes, std::string("FXPL\0\0\0\0", 8));
    // The extra bytes begin like a chain record, so a reader that ignored the length of 0 would
    // try to read one and move past 8.
    bytes += "FXCN and more that is not the palette's";
    FXChainPalette read;
    long at = -1;
    EXPECT_EQ(ReadBack(bytes, [&](FILE* f) { return read.Read(f); }, &at), S_OK);
    EXPECT_EQ(at, 8);
    EXPECT_EQ(read.GetCount(), 0u);
}

// One way to spoil a good palette, with what reading it must then give. The change is made on the
// finished bytes, so each case starts from the same valid record.
struct DamageCase
{
    const char* name;
    std::function<void(std::string&)> damage;
    // S_OK covers records that load with a slot left empty as well as whole ones.
    HRESULT result;
    uint32_t chains;  // listed after the read
    size_t missing;   // texts of missing effects
};
PRINT_CASE_NAME(DamageCase)

class DamagedPalette : public FXChainTest, public ::testing::WithParamInterface<DamageCase>
{
};

TEST_P(DamagedPalette, FailsCleanlyOrLoadsAsFarAsItGoes)
{
    FXChainPalette palette;
    auto* chain = new FXChain;
    chain->SetName("Delay");
    chain->SetItem(0, MakeDelayItem(250, 0.5f, 0.5f), true);
    palette.Add(chain);
    std::string bytes = Written([&](FILE* f) { return palette.Write(f); });
    // The offsets used by the damage functions hold only for this exact layout, so a different
    // size stops the test before anything is overwritten.
    ASSERT_EQ(bytes.size(), kOneChainPalette);
    GetParam().damage(bytes);

    FXChainPalette read;
    EXPECT_EQ(ReadBack(bytes, [&](FILE* f) { return read.Read(f); }), GetParam().result);
    EXPECT_EQ(read.GetCount(), GetParam().chains);
    EXPECT_EQ(read.GetMissing().size(), GetParam().missing);
    // Each text must open with the effect's name in brackets, taken from what the damaged record
    // still holds.
    for (const std::string& text : read.GetMissing())
        EXPECT_NE(text.find(std::string("(") + kFeedbackDelayName + ") - "), std::string::npos) << text;
}

// The cases fall into two groups. Where ids, lengths or sizes no longer fit together the read
// fails and lists nothing: a palette length of 100, for example, ends at byte 108, inside the
// chain's name. Where the framing holds but the effect cannot be used, the chain is kept with an
// empty slot and one missing text. A name without terminator is neither and loads whole.
INSTANTIATE_TEST_SUITE_P(
    Records, DamagedPalette,
    ::testing::Values(
        DamageCase{"Undamaged", [](std::string&) {}, S_OK, 1, 0},
        DamageCase{"PaletteIdUnknown", [](std::string& b) { b.replace(0, 4, "FXPX"); }, E_FAIL, 0, 0},
        DamageCase{"PaletteLengthPastTheEnd",
                   [](std::string& b) { SetWord(b, kPaletteLength, 0x7FFFFFF0); }, E_FAIL, 0, 0},
        DamageCase{"PaletteLengthCutsTheChain",
                   [](std::string& b) { SetWord(b, kPaletteLength, 100); }, E_FAIL, 0, 0},
        DamageCase{"ChainIdUnknown", [](std::string& b) { b.replace(kChainId, 4, "FXCX"); }, E_FAIL, 0, 0},
        DamageCase{"ItemSizePastTheEnd",
                   [](std::string& b) { SetWord(b, kItemSize, 0xFFFFFFF0); }, E_FAIL, 0, 0},
        DamageCase{"FileEndsInsideTheItem", [](std::string& b) { b.resize(kItemPluginId + 40); }, E_FAIL, 0, 0},
        // A block shorter than the header holds no effect the host can run: the slot is left empty.
        DamageCase{"ItemSizeBelowTheHeader",
                   [](std::string& b) {
                       // Size, bytes and palette length are changed together so the framing stays
                       // consistent: the block keeps bytes 284 to 383 and the remaining slot words
                       // follow at 384. Only the shortness of the block is then left for the
                       // reader to object to.
                       SetWord(b, kItemSize, 100);
                       b.erase(kItemPluginId + 100, sizeof(FeedbackDelayRiff) - 100);
                       SetWord(b, kPaletteLength, static_cast<uint32_t>(b.size() - 8));
                   },
                   S_OK, 1, 1},
        DamageCase{"EffectNotInstalled", [](std::string& b) { SetWord(b, kItemPluginId, 40); }, S_OK,
                   1, 1},
        DamageCase{"NameWithoutTerminator", [](std::string& b) { b.replace(kChainName, 256, std::string(256, 'N')); },
                   S_OK, 1, 0}),
    CaseName<DamageCase>);

TEST_F(FXChainTest, NameWithoutTerminatorIsCutToTheField)
{
    FXChain chain;
    std::string bytes = Written([&](FILE* f) { return chain.Write(f); });
    // This record has no palette around it, so the name starts at 8 instead of 16.
    bytes.replace(8, 256, std::string(256, 'N'));
    FXChain read;
    EXPECT_EQ(ReadBack(bytes, [&](FILE* f) { return read.Read(f); }), S_OK);
    // The last of the 256 bytes goes to the terminator, which leaves 255 characters.
    EXPECT_EQ(read.GetName(), std::string(255, 'N'));
}

TEST_F(FXChainTest, MasterSlotReplacementReleasesAndTakesInstances)
{
    PluginManager& plugins = GetPluginManager();
    // The record is fetched once, and its map is read again through the pointer after each change.
    const PluginRecord* record = plugins.GetPluginRecord(kFeedbackDelayId);
    MasterFX master;
    master.SetItem(2, MakeDelayItem(100, 0.0f, 1.0f), true);
    EXPECT_EQ(master.GetInstance(2), 0u);
    // Each bit of the map stands for one instance in use, so 1 means instance 0 alone.
    EXPECT_EQ(record->instanceMap, 1u);
    master.SetItem(2, MakeDelayItem(200, 0.0f, 1.0f), true);
    // Taking the new instance first would give it number 1 and then free 0, leaving the map at 2.
    EXPECT_EQ(record->instanceMap, 1u) << "the old instance goes back before the new one is taken";
    master.SetItem(1, MakeDelayItem(300, 0.0f, 1.0f), true);
    // Binary 11: slot 2 still holds instance 0 and slot 1 has taken instance 1.
    EXPECT_EQ(record->instanceMap, 3u);
    // The song reset empties the chain through ClearItems.
    master.ClearItems();
    EXPECT_EQ(record->instanceMap, 0u);
    EXPECT_EQ(master.GetItemCount(), 0);
}

TEST_F(FXChainTest, MasterChainReadTakesAnInstanceForEveryEffect)
{
    FXChain chain;
    chain.SetItem(0, MakeDelayItem(100, 0.0f, 1.0f), true);
    chain.SetItem(3, MakeDelayItem(100, 0.0f, 1.0f), true);
    const std::string bytes = Written([&](FILE* f) { return chain.Write(f); });
    MasterFX master;
    // Slot 1 is empty in the record, so the effect put there must go and give its instance back.
    master.SetItem(1, MakeDelayItem(100, 0.0f, 1.0f), true);
    ASSERT_EQ(ReadBack(bytes, [&](FILE* f) { return master.Read(f); }), S_OK);
    EXPECT_EQ(master.GetItemCount(), 2);
    // Two effects hold instances 0 and 1. Had the old effect kept its instance, a third bit would
    // be set.
    EXPECT_EQ(GetPluginManager().GetPluginRecord(kFeedbackDelayId)->instanceMap, 3u);
}

// Where the first item's riff block starts in a chain record, and its gain.
constexpr size_t kFirstItemRiff = 264 + 4 + 8;
// The block starts at 264 + 4 + 8 = 276, which puts the gain at 284 of a chain record.
constexpr size_t kFirstItemGain = kFirstItemRiff + 8;

TEST_F(FXChainTest, ItemGainThatIsNotANumberRefusesTheRecord)
{
    FXChain chain;
    chain.SetItem(0, MakeDelayItem(100, 0.5f, 0.5f), true);
    std::string bytes = Written([&](FILE* f) { return chain.Write(f); });
    // Infinity is tried as well as NaN, because a test for NaN alone would let it through. Each
    // round overwrites the same four bytes.
    for (float gain : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        std::memcpy(bytes.data() + kFirstItemGain, &gain, sizeof(gain));
        FXChain read;
        long at = -1;
        EXPECT_EQ(ReadBack(bytes, [&](FILE* f) { return read.Read(f); }, &at), E_FAIL) << gain;
        EXPECT_EQ(at, 0);
        EXPECT_EQ(read.GetItemCount(), 0);
    }
}

TEST_F(FXChainTest, RefusedRecordLeavesTheChainAndThePositionAsTheyWere)
{
    FXChain written;
    written.SetName("New");
    written.SetItem(0, MakeDelayItem(300, 0.1f, 0.1f), true);
    written.SetItem(1, MakeDelayItem(400, 0.1f, 0.1f), true);
    written.SetItem(2, MakeDelayItem(500, 0.1f, 0.1f), true);
    const std::string whole = Written([&](FILE* f) { return written.Write(f); });
    // Cut inside the third item's block: the first two items were whole.
    const std::string cut = std::string("lead") + whole.substr(0, whole.size() - 20);

    MasterFX master;
    master.SetName("Kept");
    master.SetItem(1, MakeDelayItem(100, 0.2f, 0.3f), true);
    master.SetItem(3, MakeDelayItem(200, 0.2f, 0.3f), true);
    // The addresses are kept, not just the settings, so that a slot refilled with an equal copy
    // would be noticed.
    const ClipRiffHeader* slot1 = master.GetItemRiff(1);
    const ClipRiffHeader* slot3 = master.GetItemRiff(3);
    const uint64_t instances = GetPluginManager().GetPluginRecord(kFeedbackDelayId)->instanceMap;
    long at = -1;
    // The four bytes of "lead" put the record at 4, so a reader that went back to the start of the
    // file instead of the record would be caught. Of the 20 bytes cut off, 4 are the last slot's
    // word and 16 belong to the third block.
    EXPECT_EQ(ReadBack(cut, [&](FILE* f) { std::fseek(f, 4, SEEK_SET); return master.Read(f); }, &at), E_FAIL);
    EXPECT_EQ(at, 4) << "the position stays at the record's head";
    EXPECT_EQ(master.GetName(), "Kept");
    EXPECT_EQ(master.GetItemCount(), 2);
    EXPECT_EQ(master.GetItemRiff(0), nullptr);
    EXPECT_EQ(master.GetItemRiff(1), slot1);
    EXPECT_EQ(master.GetItemRiff(3), slot3);
    EXPECT_EQ(reinterpret_cast<const FeedbackDelayRiff*>(slot1)->delayMs, 100u);
    // Neither may the two whole items have taken instances, nor the kept ones have lost theirs.
    EXPECT_EQ(GetPluginManager().GetPluginRecord(kFeedbackDelayId)->instanceMap, instances);

    // The whole record then reads over it.
    EXPECT_EQ(ReadBack(whole, [&](FILE* f) { return master.Read(f); }), S_OK);
    // The name is checked apart because IsEqual does not look at it.
    EXPECT_EQ(master.GetName(), "New");
    EXPECT_TRUE(master.IsEqual(written));
}

TEST_F(FXChainTest, ItemRecordOfNoBytesIsAnEmptySlot)
{
    FXChain none;
    std::string bytes = Written([&](FILE* f) { return none.Write(f); });
    const std::string empty = std::string("CPFX") + std::string(4, '\0');
    // The zero word of slot 1 at 268 becomes 1, followed by an item header of size 0 and no block.
    // The words of slots 2 and 3 then follow as before.
    bytes.replace(264 + 4, 4, std::string("\1\0\0\0", 4) + empty);
    FXChain read;
    EXPECT_EQ(ReadBack(bytes, [&](FILE* f) { return read.Read(f); }), S_OK) << "no effect is missing";
    EXPECT_EQ(read.GetItemCount(), 0);
    // A slot with no block names no effect, so unlike a block that is too short it adds no missing
    // text.
    EXPECT_TRUE(read.GetMissing().empty());
}

TEST_F(FXChainTest, DelaySettingsThatAreNotNumbersPlayAsTheDefaults)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // No chain holds this item, so the test owns it itself.
    std::unique_ptr<FXChainItem> item(MakeDelayItem(10, nan, nan));
    ClipRiffHeader* riff = item->GetRiff();
    // The instance is normally given when an effect enters the master chain; here the plug-in is
    // called directly, so it is set by hand.
    riff->instance = 0;
    constexpr int32_t kFrames = 1000;
    std::vector<float> buffer(2 * kFrames, 0.0f);
    // Samples are interleaved in pairs, so this is a single impulse in the first channel of frame
    // 0.
    buffer[0] = 1000.0f;
    GetPluginManager().ProcessSoundMix(kFeedbackDelayId, riff, buffer.data(), nullptr, 2 * kFrames);
    for (size_t i = 0; i < buffer.size(); ++i)
        ASSERT_TRUE(std::isfinite(buffer[i])) << "sample " << i;
    // The default mix of one half: the input at half level, its echo 441 frames on at half level.
    EXPECT_FLOAT_EQ(buffer[0], 500.0f);
    // Frame 441 is 10 ms at 44,100 frames a second, and its first channel lies at index 882.
    EXPECT_FLOAT_EQ(buffer[2 * 441], 500.0f);
    reinterpret_cast<FeedbackDelayRiff*>(riff)->feedback = std::numeric_limits<float>::infinity();
    // The second pass runs on the output of the first, so only finiteness is checked and not
    // levels.
    GetPluginManager().ProcessSoundMix(kFeedbackDelayId, riff, buffer.data(), nullptr, 2 * kFrames);
    for (size_t i = 0; i < buffer.size(); ++i)
        ASSERT_TRUE(std::isfinite(buffer[i])) << "sample " << i;
}

} // namespace
