// The sample palette's entries on real temporary files: a palette beyond the memory limit swaps its oldest idle
// samples out and brings them back bit for bit, held samples stay, a full disk keeps the sample in memory and a
// damaged swap file is reported; the palette's add, find, activate and clear.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/debug_log_text.h"
#include "common/test_environment.h"
#include "core/global_scope.h"
#include "core/temp_folder.h"
#include "core/undo_manager.h"
#include "platform/files/paths.h"
#include "song/sample_palette.h"

namespace {

// 20 MiB of stereo: four of them pass the 64 MiB limit.
constexpr uint32_t kBigFrames = 20u * 1024u * 1024u / 8u;

std::vector<float> Ramp(uint32_t values, float seed)
{
    std::vector<float> out(values);
    for (uint32_t i = 0; i < values; ++i)
        out[i] = static_cast<float>((i * 7u + static_cast<uint32_t>(seed)) % 65536u) - 32768.0f + 0.25f;
    return out;
}

class SamplePaletteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GlobalScope& scope = GetGlobalScope();
        setenv("TMP", TestFolder().c_str(), 1);
        savedTemp_ = scope.tempFolder;
        savedPalette_ = scope.samplePalette;
        savedUndo_ = scope.undoManager;
        temp_ = std::make_unique<TempFolder>("PulsemillSwap");
        palette_ = std::make_unique<Palette<cSamplePaletteEntry>>();
        undo_ = std::make_unique<UndoManager>();
        scope.tempFolder = temp_.get();
        scope.samplePalette = palette_.get();
        scope.undoManager = undo_.get();
    }
    void TearDown() override
    {
        palette_->Clear();
        GlobalScope& scope = GetGlobalScope();
        scope.tempFolder = savedTemp_;
        scope.samplePalette = savedPalette_;
        scope.undoManager = savedUndo_;
        palette_.reset();
        temp_.reset();
        undo_.reset();
    }
    cSamplePaletteEntry* AddEntry(const char* name, uint32_t frames, float seed, bool mono = false)
    {
        auto* entry = new cSamplePaletteEntry;
        const std::vector<float> data = Ramp(frames * (mono ? 1u : 2u), seed);
        entry->SetSamples(frames, data.data(), mono);
        entry->SetName(name);
        palette_->AddSample(entry);
        return entry;
    }
    static bool Holds(const cSamplePaletteEntry& entry, float seed)
    {
        if (!entry.GetSamples())
            return false;
        const std::vector<float> data = Ramp(entry.GetFrames() * entry.GetChannels(), seed);
        return std::equal(data.begin(), data.end(), entry.GetSamples());
    }

    std::unique_ptr<TempFolder> temp_;
    std::unique_ptr<Palette<cSamplePaletteEntry>> palette_;
    std::unique_ptr<UndoManager> undo_;
    TempFolder* savedTemp_ = nullptr;
    Palette<cSamplePaletteEntry>* savedPalette_ = nullptr;
    UndoManager* savedUndo_ = nullptr;
};

TEST_F(SamplePaletteTest, APaletteBeyondTheLimitSwapsTheOldestOutAndBackBitForBit)
{
    cSamplePaletteEntry* first = AddEntry("First.wav", kBigFrames, 1);
    cSamplePaletteEntry* second = AddEntry("Second.wav", kBigFrames, 2);
    cSamplePaletteEntry* third = AddEntry("Third.wav", kBigFrames, 3);
    cSamplePaletteEntry* fourth = AddEntry("Fourth.wav", kBigFrames, 4);
    ASSERT_TRUE(fourth->Swap(true));
    EXPECT_TRUE(fourth->IsSwappedOut());

    // Bringing the fourth back needs room: only the first goes, as 40 MiB and the fourth's 20 stay below 64.
    InUseHolder holder;
    palette_->ActivateSample(fourth, holder);
    EXPECT_TRUE(first->IsSwappedOut());
    EXPECT_FALSE(second->IsSwappedOut());
    EXPECT_FALSE(third->IsSwappedOut());
    EXPECT_TRUE(Holds(*fourth, 4));
    EXPECT_EQ(fourth->inUse, 1);
    const std::string firstFile = NativePath(first->GetSwapPath());
    EXPECT_FALSE(firstFile.empty());

    // The first comes back as it was, and its file goes; the fourth, in use, is never swapped out for it.
    palette_->ActivateSample(first, holder);
    EXPECT_TRUE(Holds(*first, 1));
    EXPECT_EQ(fourth->inUse, 0) << "the holder lets go of what it held before";
    EXPECT_EQ(first->inUse, 1);
    EXPECT_TRUE(second->IsSwappedOut());
    EXPECT_FALSE(third->IsSwappedOut());
    EXPECT_EQ(std::fopen(firstFile.c_str(), "rb"), nullptr) << "the swap file is deleted once read back";
    holder.Release();
    EXPECT_EQ(first->inUse, 0);
}

TEST_F(SamplePaletteTest, HeldSamplesAreNeverSwappedOut)
{
    cSamplePaletteEntry* used = AddEntry("Used.wav", kBigFrames, 1);
    cSamplePaletteEntry* counted = AddEntry("Counted.wav", kBigFrames, 2);
    cSamplePaletteEntry* idle = AddEntry("Idle.wav", kBigFrames, 3);
    cSamplePaletteEntry* wanted = AddEntry("Wanted.wav", kBigFrames, 4);
    used->inUse = 1;
    // A clip's instrument that took the sample counts itself beside the palette.
    palette_->AddSample(counted);
    EXPECT_EQ(counted->referenceCount, 2u);
    EXPECT_EQ(palette_->GetCount(), 4u);
    ASSERT_TRUE(wanted->Swap(true));
    palette_->LimitSampleMemory(wanted);
    EXPECT_FALSE(used->IsSwappedOut());
    EXPECT_FALSE(counted->IsSwappedOut());
    EXPECT_TRUE(idle->IsSwappedOut());
}

TEST_F(SamplePaletteTest, AFullDiskKeepsTheSampleInMemory)
{
    cSamplePaletteEntry* entry = AddEntry("Full.wav", 1u << 16, 5);
    // A file-size limit below the sample's size stands for a full disk.
    struct rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool swapped = entry->Swap(true);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(swapped);
    EXPECT_FALSE(entry->IsSwappedOut());
    EXPECT_TRUE(Holds(*entry, 5));
    EXPECT_TRUE(DebugLogHas("could not be written"));
}

TEST_F(SamplePaletteTest, ADamagedSwapFileIsReported)
{
    cSamplePaletteEntry* entry = AddEntry("Damaged.wav", 1000, 6, true);
    ASSERT_TRUE(entry->Swap(true));
    const std::string file = NativePath(entry->GetSwapPath());
    WriteWholeFile(file, std::string(100, 'x'));
    EXPECT_FALSE(entry->Swap(false));
    EXPECT_EQ(entry->GetSamples(), nullptr) << "no garbage is taken for the sample";
    EXPECT_TRUE(DebugLogHas("is damaged"));
    // A file longer than the data is not the entry's either.
    WriteWholeFile(file, std::string(4001, 'x'));
    EXPECT_FALSE(entry->Swap(false));
}

TEST_F(SamplePaletteTest, AddFindAndClearCountHolders)
{
    cSamplePaletteEntry* kick = AddEntry("C:\\Samples\\Kick.wav", 100, 1, true);
    cSamplePaletteEntry* snare = AddEntry("Snare.wav", 100, 2, true);
    EXPECT_FALSE(palette_->AddSample(kick)) << "listed once, counted twice";
    EXPECT_EQ(kick->referenceCount, 2u);
    EXPECT_EQ(palette_->FindSample("kick"), kick);
    EXPECT_EQ(palette_->FindSample("SNARE"), snare);
    EXPECT_EQ(palette_->FindSample("Hat"), nullptr);
    ClearSamplePalette();
    // The sample a clip still counts stays; the other goes.
    ASSERT_EQ(palette_->GetCount(), 1u);
    EXPECT_EQ(palette_->GetEntries().front(), kick);
    EXPECT_EQ(kick->referenceCount, 1u);
}

} // namespace
