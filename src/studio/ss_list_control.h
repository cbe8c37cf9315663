// The sample studio's history list: a load/save bar whose drop-down lists the samples of the sample palette.
// Choosing one loads it into the wave panel; Save puts the panel's sample A into the palette under the typed name.
#pragma once
#include <cstdint>
#include <vector>

#include "ui/load_save_list.h"

class cSamplePaletteEntry;
class cWaveDraw;

constexpr int32_t kHistoryRows = 18;
// A palette sample holds at most this many bars at the current tempo.
constexpr double kMaxSampleBars = 8.0;

class cSSMenuList : public cLoadSaveMenuList
{
public:
    explicit cSSMenuList(cInterfaceObject* parentObject);
    // One row a palette sample, in palette order, labelled with its name.
    void FillEntries() override;
    // The palette entry a row of the last fill stands for; null when there is none.
    cSamplePaletteEntry* EntryOf(const cMenuEntry* row) const;

private:
    std::vector<cSamplePaletteEntry*> rows_;
};

class cSSListControl : public cLoadSaveList
{
public:
    cSSListControl(cInterfaceObject* parentObject, cWaveDraw* panel);

    void Load(cMenuEntry* entry) override;
    // A palette sample of exactly the typed name (case counts).
    bool NameExists() override;
    uint32_t Save(void* sender, void* data);

    // Puts the palette entry's sample into the wave panel, its data resident and in use while it is copied;
    // false when the panel refuses it.
    static bool LoadFromPalette(cWaveDraw& panel, cSamplePaletteEntry* entry);
    // A copy of the panel's sample A under name (the source's folder and extension kept) into the palette,
    // refused (text 410) beyond 8 bars at the current tempo; a palette sample of that name is released once.
    static cSamplePaletteEntry* SaveToPalette(const cWaveDraw& panel, cSamplePaletteEntry* source, const char* name);

    cSamplePaletteEntry* currentEntry = nullptr; // not counted; may be a recording not yet in the palette

private:
    cWaveDraw* panel_;
};
