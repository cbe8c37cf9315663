// The sample palette's entries with their swap files, and the sample palette's operations.
#include "song/sample_palette.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <strings.h>
#include <vector>

#include "audio/dry_sound_player.h"
#include "core/global_scope.h"
#include "core/temp_folder.h"
#include "core/undo_manager.h"
#include "fx/plugin_manager.h"
#include "platform/files/paths.h"
#include "platform/log/debug_log.h"

namespace {

// Lets every early return in Swap close its stream; a stream whose close result matters is taken
// out with release() and closed by hand.
struct FileCloser
{
    void operator()(FILE* file) const
    {
        if (file)
            std::fclose(file);
    }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

// The one-shot player reads a previewed sample's data in place.
bool PlaysInOneShotVoice(const float* data)
{
    // Null data answers false at once, so a swapped-out entry, whose samples_ is null, never
    // counts as playing here.
    const GlobalScope* scope = GlobalScopeOrNull();
    if (!data || !scope || !scope->drySoundPlayer)
        return false;
    for (int32_t voice = 0; voice < cDrySoundPlayer::kVoiceCount; ++voice)
        if (scope->drySoundPlayer->IsPlayingData(voice, data))
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Entries
// ---------------------------------------------------------------------------------------------------------------

cSamplePaletteEntry::~cSamplePaletteEntry()
{
    // A swapped-out entry's file would otherwise wait for the end of the run.
    if (!swapPath.empty() && !samples_)
        std::remove(NativePath(swapPath).c_str());
}

// Depends on the frame and channel counts, not on samples_, so Swap can still size the data while
// it lies in the swap file. Widening frames_ first keeps the product in size_t: 48,000 stereo
// frames give 48,000 x 2 x 4 = 384,000 bytes.
size_t cSamplePaletteEntry::GetDataBytes() const
{
    return size_t{frames_} * GetChannels() * sizeof(float);
}

// A single reference does not hold an entry in memory; a second one, the in-use mark or a playing
// one-shot voice does. LimitSampleMemory passes over held entries.
bool cSamplePaletteEntry::IsHeld() const
{
    return inUse != 0 || referenceCount > 1 || PlaysInOneShotVoice(samples_);
}

// Moves the data to a new swap file (out) or back into memory. On false the entry keeps the state
// it had: samples_ still set, or still null with swapPath kept.
bool cSamplePaletteEntry::Swap(bool out)
{
    const size_t bytes = GetDataBytes();
    if (out) {
        ASSERT_AT(samples_ != nullptr, "SamplePaletteEntry", 27);
        if (!samples_)
            return false;
        GlobalScope* scope = GlobalScopeOrNull();
        std::string path;
        if (!scope || !scope->tempFolder || !scope->tempFolder->NewFileName(path)) {
            WriteDebugLog("No temporary file for the sample %s; it stays in memory\n", GetName().c_str());
            return false;
        }
        const std::string native = NativePath(path);
        FileHandle file(std::fopen(native.c_str(), "wb"));
        ASSERT_AT(file != nullptr, "SamplePaletteEntry", 32);
        if (!file)
            return false;
        // fwrite may only fill the stream's buffer, so a write error can first show in fclose;
        // both results count. release() keeps the handle from closing the stream a second time.
        const bool written = std::fwrite(samples_, 1, bytes, file.get()) == bytes;
        // The data goes only once the file holds all of it: a full disk must not lose the sample.
        const bool closed = std::fclose(file.release()) == 0;
        if (!written || !closed) {
            WriteDebugLog("The sample %s could not be written to %s (%s); it stays in memory\n", GetName().c_str(),
                          native.c_str(), std::strerror(errno));
            std::remove(native.c_str());
            return false;
        }
        swapPath = path;
        // Data the entry does not own is only let go of, not freed.
        if (ownsSamples_)
            delete[] samples_;
        samples_ = nullptr;
        // Whatever comes back from the file is allocated by the swap-in below, so the entry will
        // own it.
        ownsSamples_ = 1;
        return true;
    }

    ASSERT_AT(samples_ == nullptr, "SamplePaletteEntry", 44);
    if (samples_)
        return true;
    const std::string native = NativePath(swapPath);
    FileHandle file(std::fopen(native.c_str(), "rb"));
    ASSERT_AT(file != nullptr, "SamplePaletteEntry", 47);
    if (!file)
        return false;
    // Out of memory becomes a false return instead of an exception. An empty sample still gets one
    // element.
    std::unique_ptr<float[]> data(new (std::nothrow) float[std::max<size_t>(bytes / sizeof(float), 1)]);
    if (!data)
        return false;
    const size_t got = std::fread(data.get(), 1, bytes, file.get());
    // A byte beyond the data means the file is not the one this entry wrote.
    const bool longer = std::fgetc(file.get()) != EOF;
    file.reset();
    if (got != bytes || longer) {
        WriteDebugLog("The swap file %s of the sample %s is damaged (%zu of %zu bytes); the sample is not loaded\n",
                      native.c_str(), GetName().c_str(), got, bytes);
        return false;
    }
    // The file and its path go only after the data is in memory; a failed read leaves both. With
    // swapPath empty the destructor has nothing to remove.
    samples_ = data.release();
    ownsSamples_ = 1;
    std::remove(native.c_str());
    swapPath.clear();
    return true;
}

// A second call does nothing. While owns is set, entry must still be alive, because its mark is
// written through the pointer.
void InUseHolder::Release()
{
    if (owns && entry)
        entry->inUse = 0;
    owns = 0;
    entry = nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// The sample palette's operations
// ---------------------------------------------------------------------------------------------------------------

template <> bool Palette<cSamplePaletteEntry>::AddSample(cSamplePaletteEntry* entry)
{
    ASSERT_AT(entry != nullptr, "Palette", 106);
    if (!entry)
        return false;
    // The count rises even for an entry already listed, so a false result still needs its own
    // Release later.
    ++entry->referenceCount;
    if (IndexOf(entry) >= 0)
        return false;
    entries_.push_back(entry);
    // Only a newly listed entry sets the changed flag and notifies the plug-ins; a repeated add
    // does neither.
    changed_ = true;
    GetPluginManager().BroadcastSamplesChanged();
    return true;
}

template <> cSamplePaletteEntry* Palette<cSamplePaletteEntry>::FindSample(const char* name) const
{
    if (!name)
        return nullptr;
    for (cSamplePaletteEntry* entry : entries_)
        if (strcasecmp(entry->cWaveObj::GetName().c_str(), name) == 0)
            return entry;
    return nullptr;
}

// Swaps out unheld entries in list order until the wanted size fits below the limit. With a limit
// of 100, 30 wanted and 90 loaded, swapping out 25 leaves 30 + 65 = 95 and the loop stops. When
// too many entries are held, the total stays above the limit.
template <> void Palette<cSamplePaletteEntry>::LimitSampleMemory(cSamplePaletteEntry* entry)
{
    size_t total = 0;
    for (const cSamplePaletteEntry* other : entries_)
        if (other != entry)
            total += other->cWaveObj::GetMemorySize();
    const size_t wanted = entry ? entry->cWaveObj::GetFullMemorySize() : 0;
    for (cSamplePaletteEntry* other : entries_) {
        if (wanted + total < kSampleMemoryLimit)
            break;
        if (other == entry || other->IsHeld() || !other->GetSamples())
            continue;
        const size_t released = other->GetDataBytes();
        // A failed swap frees nothing, so the total stays and the next entry is tried. The min
        // keeps the unsigned total from wrapping below zero.
        if (other->Swap(true))
            total -= std::min(total, released);
    }
}

template <> void Palette<cSamplePaletteEntry>::ActivateSample(cSamplePaletteEntry* entry, InUseHolder& holder)
{
    ASSERT_AT(!entries_.empty() && entry != nullptr && IndexOf(entry) >= 0, "Palette", 289);
    if (!entry)
        return;
    if (entry->IsSwappedOut()) {
        // Room is made before the data is read back, so that the others' memory is given up first.
        LimitSampleMemory(entry);
        entry->Swap(false);
    }
    entry->inUse = 1;
    // Activating the holder's current entry again must not clear the mark just set, hence the
    // comparison.
    if (holder.owns && holder.entry && holder.entry != entry)
        holder.entry->inUse = 0;
    holder.entry = entry;
    holder.owns = 1;
}

void ClearSamplePalette()
{
    GlobalScope& scope = GetGlobalScope();
    if (scope.undoManager)
        scope.undoManager->Clear();
    Palette<cSamplePaletteEntry>* palette = scope.samplePalette;
    if (!palette)
        return;
    // Release unlinks entries from the palette's list, which would invalidate an iterator over it,
    // so the loop walks a copy.
    const std::vector<cSamplePaletteEntry*> entries(palette->GetEntries().begin(), palette->GetEntries().end());
    for (cSamplePaletteEntry* entry : entries) {
        ASSERT_AT(entry != nullptr, "Palette", 159);
        // Takes one count from each entry, unlike Clear: an entry with a count of 1 is asked to
        // go, one with 2 stays listed with 1.
        if (entry)
            palette->Release(entry);
    }
}
