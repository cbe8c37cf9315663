// The sample palette's entries, whose sample data moves out to a temporary file while memory is short, and the
// operations on the global sample palette that the sample studio and the file manager use.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "audio/wave_obj.h"
#include "song/palette.h"

// Resident sample data of the palette stays below this many bytes (64 MiB); idle entries move out first.
constexpr size_t kSampleMemoryLimit = 67108864;

class cSamplePaletteEntry : public cPaletteEntry, public cWaveObj
{
public:
    cSamplePaletteEntry() = default;
    ~cSamplePaletteEntry() override;
    // The wave's name part, as every list shows the sample.
    using cWaveObj::GetName;

    // out: the data goes to a new temporary file and is freed, but only once the whole block was written and
    // the file closed; otherwise it stays in memory (logged) and false is answered. in: the data comes back
    // from the file, which must hold exactly the entry's data; a short or long file is reported as damaged
    // and leaves the entry without data. True when the data is where it was asked to be.
    bool Swap(bool out);

    bool IsSwappedOut() const { return samples_ == nullptr && frames_ != 0; }
    // Whether anything but the palette still reads the entry: an in-use holder (the studio while loading,
    // the components list), a holder beyond the palette that counted itself (the palette's own add is one:
    // clips whose instruments took the sample count further), or a one-shot voice playing its data. Such an
    // entry is never swapped out.
    bool IsHeld() const;
    // Channels x frames x 4, resident or not.
    size_t GetDataBytes() const;
    const std::string& GetSwapPath() const { return swapPath; }

    std::string swapPath;
    uint8_t inUse = 0;
};

// Holds one entry in use; a holder marks only what it owns.
struct InUseHolder
{
    void Release();

    uint8_t owns = 0;
    cSamplePaletteEntry* entry = nullptr;
};

// Counts the entry's holder and, when it was not listed yet, appends it and tells every plug-in.
template <> bool Palette<cSamplePaletteEntry>::AddSample(cSamplePaletteEntry* entry);
// The first entry whose name part equals name, without regard to case.
template <> cSamplePaletteEntry* Palette<cSamplePaletteEntry>::FindSample(const char* name) const;
// The entry's data resident (making room first) and the entry in use through the holder.
template <> void Palette<cSamplePaletteEntry>::ActivateSample(cSamplePaletteEntry* entry, InUseHolder& holder);
// Swaps idle entries out, from the front of the list, until the entry's full size and the rest stay below the
// limit; held entries are left alone even when the limit cannot be met.
template <> void Palette<cSamplePaletteEntry>::LimitSampleMemory(cSamplePaletteEntry* entry);

// The undo history cleared, then every entry counted down once; an entry no one else counts goes.
void ClearSamplePalette();
