// The sample studio's history list and its drop-down.
#include "studio/ss_list_control.h"

#include <string>

#include "audio/sound_driver.h"
#include "core/global_scope.h"
#include "core/text_manager.h"
#include "core/tfunctor.h"
#include "platform/log/debug_log.h"
#include "song/sample_palette.h"
#include "studio/sample_studio.h"
#include "studio/wave_draw.h"
#include "ui/interface_dialog.h"
#include "ui/interface_global.h"
#include "ui/interface_text.h"

namespace {

constexpr int TEXT_SAMPLE_TITLE = 200;
constexpr int TEXT_SAMPLE_SAVED_TITLE = 65;
constexpr int TEXT_SAMPLE_NOT_LOADED = 242;
constexpr int TEXT_SAMPLE_NOT_SAVED = 244;
constexpr int TEXT_SAMPLE_SAVED = 245;
constexpr int TEXT_HISTORY_LOAD_TIP = 249;
constexpr int TEXT_HISTORY_SAVE_TIP = 250;
constexpr int TEXT_SAMPLE_TOO_LONG = 410;
constexpr uint32_t kRefusalFlags = DIALOG_ICON_WARNING | DIALOG_OK;
constexpr uint32_t kNoticeFlags = DIALOG_ICON_INFO | DIALOG_OK;

void ShowNotice(int title, int text, uint32_t flags)
{
    // Without an interface root the notice is dropped silently, so callers must go by return
    // values and not by a dialog having appeared.
    if (cInterfaceGlobal* root = GetInterfaceRoot())
        root->ShowMessage(GetText(title), GetText(text), flags, nullptr, nullptr, false);
}

// The path with its file-name part replaced: folder and extension stay.
std::string WithFileName(const std::string& path, const char* name)
{
    // Either slash counts as a separator. With name "snare", "samples/kick.ogg" gives start 8 and
    // dot 12, hence "samples/snare.ogg". In "my.set/kick" the dot at 2 lies before start 7, so it
    // belongs to the folder and the result is "my.set/snare.wav".
    const size_t slash = path.find_last_of("/\\");
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    const std::string extension = dot != std::string::npos && dot >= start ? path.substr(dot) : std::string(".wav");
    return path.substr(0, start) + name + extension;
}

} // namespace

cSSMenuList::cSSMenuList(cInterfaceObject* parentObject) : cLoadSaveMenuList(parentObject, kHistoryRows) {}

void cSSMenuList::FillEntries()
{
    Clear();
    rows_.clear();
    const Palette<cSamplePaletteEntry>* palette = GetGlobalScope().samplePalette;
    if (!palette)
        return;
    for (cSamplePaletteEntry* entry : palette->GetEntries()) {
        const std::string name = entry->cWaveObj::GetName();
        // The row number is taken before the push_back below, so the first row gets 0 and EntryOf
        // can use it as an index into rows_. The descriptor only borrows the characters of name,
        // which live until the end of this pass.
        const MenuEntryDescriptor row{name.c_str(), nullptr, 0, 0, 0, static_cast<uint32_t>(rows_.size()), 0, 0, 0};
        AddEntry(&row);
        rows_.push_back(entry);
    }
}

cSamplePaletteEntry* cSSMenuList::EntryOf(const cMenuEntry* row) const
{
    if (!row || row->userData >= rows_.size())
        return nullptr;
    cSamplePaletteEntry* entry = rows_[row->userData];
    // The palette may have changed since the fill; only an entry still listed is loaded.
    const Palette<cSamplePaletteEntry>* palette = GetGlobalScope().samplePalette;
    return palette && palette->IndexOf(entry) >= 0 ? entry : nullptr;
}

cSSListControl::cSSListControl(cInterfaceObject* parentObject, cWaveDraw* panel)
    : cLoadSaveList(parentObject), panel_(panel)
{
    // Load casts dropDown to cSSMenuList without a check, so the list set here must stay of that
    // type.
    SetDropDown(new cSSMenuList(this));
    SetSaveCallback(new TSpecificFunctor<cSSListControl>(this, &cSSListControl::Save));
    loadButton->toolTipText = GetText(TEXT_HISTORY_LOAD_TIP);
    saveButton->toolTipText = GetText(TEXT_HISTORY_SAVE_TIP);
    nameField->editField->SetText("");
}

void cSSListControl::Load(cMenuEntry* row)
{
    ASSERT_AT(panel_ != nullptr, "SampleStudio", 50);
    auto* menu = static_cast<cSSMenuList*>(dropDown);
    cSamplePaletteEntry* entry = menu ? menu->EntryOf(row) : nullptr;
    // Inside the studio its own load, which also refuses while the sample plays or records and sets the scroll
    // bars from the new view.
    auto* studio = dynamic_cast<cSampleStudio*>(parent);
    // The order of the tests matters: a null entry or panel ends the expression before *panel_ is
    // formed. Outside a studio the static LoadFromPalette does the work directly.
    const bool loaded = entry && panel_ && (studio ? studio->LoadFromPalette(entry) : LoadFromPalette(*panel_, entry));
    if (!loaded) {
        ShowNotice(TEXT_SAMPLE_TITLE, TEXT_SAMPLE_NOT_LOADED, kRefusalFlags);
        return;
    }
    // row can't be null here, because EntryOf returns null for a null row and that has already led
    // to the refusal. A refused load leaves the name field, currentEntry and the changed mark as
    // they were.
    nameField->editField->SetText(row->text.c_str());
    currentEntry = entry;
    panel_->changed = 0;
}

bool cSSListControl::NameExists()
{
    const Palette<cSamplePaletteEntry>* palette = GetGlobalScope().samplePalette;
    const char* name = nameField->GetName();
    if (!palette || !name)
        return false;
    for (const cSamplePaletteEntry* entry : palette->GetEntries())
        if (entry->cWaveObj::GetName() == name)
            return true;
    return false;
}

uint32_t cSSListControl::Save(void*, void*)
{
    ASSERT_AT(panel_ != nullptr, "SampleStudio", 78);
    // currentEntry serves as the source, so a save is refused until a load, or someone setting the
    // public field, has supplied one.
    cSamplePaletteEntry* saved = panel_ ? SaveToPalette(*panel_, currentEntry, nameField->GetName()) : nullptr;
    if (!saved) {
        ShowNotice(TEXT_SAMPLE_TITLE, TEXT_SAMPLE_NOT_SAVED, kRefusalFlags);
        return 0;
    }
    // The new entry becomes the source of the next save and passes on its folder and extension. It
    // also replaces a pointer to an entry that SaveToPalette may just have released.
    currentEntry = saved;
    panel_->changed = 0;
    ShowNotice(TEXT_SAMPLE_SAVED_TITLE, TEXT_SAMPLE_SAVED, kNoticeFlags);
    return 0;
}

bool cSSListControl::LoadFromPalette(cWaveDraw& panel, cSamplePaletteEntry* entry)
{
    ASSERT_AT(entry != nullptr, "SampleStudio", 981);
    Palette<cSamplePaletteEntry>* palette = GetGlobalScope().samplePalette;
    if (!entry || !palette)
        return false;
    // The holder spans SetWave, which needs the sample data, and is released whether or not the
    // panel took the wave.
    InUseHolder holder;
    palette->ActivateSample(entry, holder);
    const bool loaded = panel.SetWave(entry);
    holder.Release();
    return loaded;
}

cSamplePaletteEntry* cSSListControl::SaveToPalette(const cWaveDraw& panel, cSamplePaletteEntry* source,
                                                   const char* name)
{
    Palette<cSamplePaletteEntry>* palette = GetGlobalScope().samplePalette;
    if (!source || !palette || !name || !name[0] || !panel.slotA || panel.slotA->GetFrames() < 1)
        return nullptr;
    // Until AddSample the new entry belongs to this function, which is why the refusal below
    // deletes it.
    auto* entry = new cSamplePaletteEntry;
    panel.slotA->CopyWaveTo(*entry);
    const float tempo = GetSoundDriver().GetBPM();
    // The comparison is strict, so a sample of exactly 8.0 bars is still accepted.
    if (SoundMarker::SamplesToBars(tempo, entry->GetFrames()) > kMaxSampleBars) {
        ShowNotice(TEXT_SAMPLE_TITLE, TEXT_SAMPLE_TOO_LONG, kRefusalFlags);
        delete entry;
        return nullptr;
    }
    entry->markers.SetBarsFromLength(tempo, entry->GetFrames());
    // The source is changed too: its bar markers are recomputed from its own length at the current
    // tempo.
    source->markers.SetBarsFromLength(tempo, source->GetFrames());
    // The source's path has to be read before the release below. When a sample is saved under its
    // own name, older can be the source itself.
    entry->SetName(WithFileName(source->GetFullName(), name));
    if (cSamplePaletteEntry* older = palette->FindSample(name))
        palette->Release(older);
    palette->LimitSampleMemory(entry);
    palette->AddSample(entry);
    return entry;
}
