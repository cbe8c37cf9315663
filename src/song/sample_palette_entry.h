// cSamplePaletteEntry: a sample of the song's sample palette, a counted palette entry that is a wave.
#pragma once

#include "audio/wave_obj.h"
#include "song/palette.h"

class cSamplePaletteEntry : public cPaletteEntry, public cWaveObj
{
public:
    cSamplePaletteEntry() = default;
    ~cSamplePaletteEntry() override = default;
    // The wave's name part, as every list shows the sample.
    using cWaveObj::GetName;
};
