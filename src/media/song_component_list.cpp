// cSongComponentListSingle: the song's parts by tab, their previews and ticks, and Save.
#include "media/song_component_list.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <strings.h>
#include <vector>

#include "arranger/track_arranger.h"
#include "arranger/track_grid.h"
#include "arranger/track_top_bar.h"
#include "core/app_settings.h"
#include "core/global_scope.h"
#include "core/input_state.h"
#include "core/screen_scale.h"
#include "core/text_fill.h"
#include "core/script.h"
#include "core/text_ids.h"
#include "core/text_manager.h"
#include "core/tfunctor.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "media/file_info_list.h"
#include "media/file_manager.h"
#include "media/file_manager_archive.h"
#include "platform/log/debug_log.h"
#include "song/palette.h"
#include "song/song_data.h"
#include "song/sound_clip.h"
#include "ui/interface_button.h"
#include "ui/interface_fonts.h"
#include "ui/interface_global.h"
#include "ui/interface_sprite.h"
#include "ui/radio_button.h"

namespace {

constexpr uint32_t kInfoFlags = 0x12000;     // OK with the information icon
constexpr uint32_t kWarningFlags = 0x14000;  // OK with the warning icon
constexpr uint32_t kQuestionFlags = 0x2a00;  // confirm and cancel
// The rows begin this far inside the list's corner, clear of the tabs, the caption and the ground
// sprite's edge. Like the other positions here it is unscaled and passes through ScaledX or
// ScaledY where it is used.
constexpr float kRowsX = 44.0f;
constexpr float kRowsY = 60.0f;
constexpr float kCaptionX = 48.0f;
constexpr float kCaptionY = 40.0f;
// Right-aligned left of the scroll bar's column, which reaches down beside the count line.
constexpr float kCountX = 228.0f;
constexpr float kCountY = 441.0f;
// Measured from the row's right edge to the tick's left edge. Unscaled, a row 200 wide drawn at 10
// has its tick at 10 + 200 - 22 = 188.
constexpr float kTickInset = 22.0f;
// The three tabs fit above the list's ground, clear of the browser's buttons.
constexpr float kTabSpacing = 64.0f;
// The chosen row in the accent, its text dark on it.
constexpr uint32_t kChosenBar = 0xFFF4B556;
constexpr uint32_t kChosenText = 0xFF1C1E22;
constexpr float kTickDrop = 1.0f;
// Indexed by the tab number, so the order must match COMPONENT_TAB_TUNE, COMPONENT_TAB_SAMPLE and
// COMPONENT_TAB_CLIP.
constexpr int kTabText[3] = {TEXT_COMPONENT_TUNE, TEXT_COMPONENT_SAMPLES, TEXT_COMPONENT_CLIPS};

// The functor in confirm is handed over with the call. With no interface root there is nobody to
// take it, so it is deleted here and the question counts as unanswered.
void ShowMessage(int title, const std::string& text, uint32_t flags, TFunctor* confirm = nullptr)
{
    if (cInterfaceGlobal* root = GetInterfaceRoot())
        root->ShowMessage(GetText(title), text.c_str(), flags, confirm, nullptr, false);
    else
        delete confirm;
}

// Each step of the way from the arranger to the top bar may be missing. A gap anywhere, or an
// empty name, gives the default song name, so the song's row has a text whenever that default has
// one.
const char* SongName()
{
    const cTrackArranger* arranger = GetTrackArranger();
    const TrackGrid* grid = arranger ? arranger->GetParentGrid() : nullptr;
    const cTrackTopBar* top = grid ? grid->GetTopBar() : nullptr;
    const char* name = top ? top->GetSongName() : nullptr;
    return name && *name ? name : GetText(TEXT_DEFAULT_SONG_NAME);
}

Palette<cSamplePaletteEntry>* SamplePalette()
{
    return GetGlobalScope().samplePalette;
}

Palette<SoundClip>* ClipPalette()
{
    return GetGlobalScope().clipPalette;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Rows
// ---------------------------------------------------------------------------------------------------------------

cSongComponentEntry::cSongComponentEntry(cSongComponentListSingle* list, const char* entryText, void* component,
                                         bool canTick)
    : cListEntry(list, entryText, nullptr, component, LIST_DATA_BORROWED), tickable(canTick ? 1 : 0)
{
}

// Drawing and hit testing both take the tick's place from here, so the spot that reacts cannot
// drift away from the spot that shows.
float cSongComponentEntry::TickX(float atX) const
{
    return atX + width - ScaledX(kTickInset);
}

float cSongComponentEntry::TickY(float atY) const
{
    return atY + ScaledY(kTickDrop);
}

// The row handles its mouse presses while it is drawn, so a row that is not drawn does not react.
// The tick is tested first; what is left of the row starts a preview through OnRowSelected.
void cSongComponentEntry::RenderItem(float atX, float atY, bool selected, bool contextRow)
{
    cListEntry::RenderItem(atX, atY, selected, contextRow);
    auto* list = dynamic_cast<cSongComponentListSingle*>(parent);
    if (!list)
        return;
    Sprite* on = FindInterfaceSprite("RightClickToggleOn");
    Sprite* off = FindInterfaceSprite("RightClickToggleOff");
    Sprite* shown = tick ? on : off;
    // This comes before the disabled test below, so a disabled row still shows its tick and merely
    // ignores the mouse.
    if (tickable && shown)
        shown->Draw(TickX(atX), TickY(atY), kWhiteColour);
    if (HasFlags(OBJ_DISABLED) || list->HasFlags(OBJ_DISABLED) || !IsMouseOver())
        return;
    InputState& input = GetGlobalScope().inputState;
    MouseButton& left = input.GetLeftButton();
    MouseButton& right = input.GetRightButton();
    const MouseRecord& mouse = input.GetMouse();
    // Without a toggle sprite the tick is invisible but keeps a 16 pixel wide zone that can be
    // pressed.
    const float size = shown ? static_cast<float>(shown->GetWidth()) : ScaledX(16.0f);
    // Only x is compared, since IsMouseOver has already placed the mouse on this row. The left
    // edge belongs to the tick and the right edge does not.
    const bool overTick = tickable && mouse.x >= TickX(atX) && mouse.x < TickX(atX) + size;
    if (overTick && (left.JustPressed() || right.JustPressed())) {
        // If both buttons went down in the same frame the right one wins. The press is consumed
        // and the method returns, so one press cannot toggle a tick and start a preview as well.
        const int which = right.JustPressed() ? 1 : 0;
        (which ? right : left).Consume();
        list->OnRowToggled(this, which);
        return;
    }
    if (left.JustPressed())
        list->OnRowSelected(this);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The list
// ---------------------------------------------------------------------------------------------------------------

cSongComponentListSingle::cSongComponentListSingle(cFileManager* fileManager, float listWidth, float listHeight,
                                                   Font* rowFont, uint32_t listFlags)
    : cInterfaceListSingle(fileManager, listWidth, listHeight, rowFont, listFlags), fileManager_(fileManager)
{
    textColour = kWhiteColour;
    selectedTextColour = kChosenText;
    selectionBarColour = kChosenBar;
    secondBarColour = kChosenBar;
    // Children are added at unscaled positions and ScaleAll brings them to the screen's resolution
    // in one go at the end. A child added after that call would stay unscaled.
    children_.AddChild(new cInterfaceSprite(FindInterfaceSprite("FileManagerMain")), 30.0f, 32.0f, -1, this,
                       CHILD_OWNED);
    tabs_ = new cInterfaceRadioButton(this, 3, 3, kTabSpacing, 0.0f, static_cast<float>(currentTab_), 0);
    const ButtonDescriptor tabs[3] = {
        {"FileTypeTuneOff", "FileTypeTuneOn", "FileTypeTuneOver", "FileTypeColl", GetText(TEXT_COMPONENT_TUNE), 0, 8},
        {"FileTypeSampleOff", "FileTypeSampleOn", "FileTypeSampleOver", "FileTypeColl",
         GetText(TEXT_COMPONENT_SAMPLE_TIP), 0, 8},
        {"FileTypeClipOff", "FileTypeClipOn", "FileTypeClipOver", "FileTypeColl", GetText(TEXT_COMPONENT_CLIP_TIP),
         0, 8},
    };
    tabs_->SetButtonSprites(tabs);
    tabs_->SetValueListener(new TSpecificFunctor<cSongComponentListSingle>(this, &cSongComponentListSingle::OnTabChosen));
    children_.AddChild(tabs_, 34.0f, 0.0f, -1, this, CHILD_OWNED);
    // These are the defaults for the scroll bar, in unscaled units. ReadLayout overwrites them
    // from the layout script when there is one, so it has to run before the placement is set.
    float barX = 233.0f;
    float barY = -10.0f;
    float barOffset = 18.0f;
    ReadLayout(barX, barY, barOffset);
    // The offset is scaled but the list's height is added as it is. With no scaling, an offset of
    // 18 and a height of 379 give 397.
    SetScrollBarPlacement(ScaledX(barX), ScaledY(barY), ScaledY(barOffset) + height);
    if (const AppSettings* settings = GetGlobalScope().appSettings)
        textOffsetY = ScaledY(settings->GetSongComponentTextYOff());
    children_.ScaleAll();
    Fill();
}

cSongComponentListSingle::~cSongComponentListSingle()
{
    // The player must be quiet and the sample released before the members holding them are
    // destroyed.
    StopPreview();
}

// The parameters are inputs as well as outputs: without the script or its "Layout" node they keep
// the values the caller put in. Missing entries are not reported, because each of the three is
// optional.
void cSongComponentListSingle::ReadLayout(float& outX, float& outY, float& outOffset)
{
    Script script;
    if (!OpenLayoutScript("FileManSongComponent", script) || !script.EnterNode("Layout"))
        return;
    script.SetReportMissing(false);
    script.GetFloat("X", outX);
    script.GetFloat("Y", outY);
    script.GetFloat("Offset", outOffset);
    script.LeaveNode();
}

// Null when the entry is not a component row, so callers test the result before they use it.
cSongComponentEntry* cSongComponentListSingle::GetRow(int32_t index) const
{
    return dynamic_cast<cSongComponentEntry*>(EntryAt(index));
}

void cSongComponentListSingle::Render(float atX, float atY)
{
    // The ground sprite and the tabs are drawn first so that the rows land on top of them.
    children_.RenderAll(atX, atY);
    cInterfaceListSingle::Render(atX + ScaledX(kRowsX), atY + ScaledY(kRowsY));
    // The rows were drawn at an inset position. The list's own x and y are set afterwards so that
    // they hold its outer corner and not the inset one.
    x = atX;
    y = atY;
    if (Font* font = FindInterfaceFont("Goth_bold_plugin")) {
        std::string caption = GetText(kTabText[std::clamp(currentTab_, 0, 2)]);
        if (caption.size() > 127)
            caption.resize(127);
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which bytes above 127 would be where char is signed.
        for (char& c : caption)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        font->DrawText(atX + ScaledX(kCaptionX), atY + ScaledY(kCaptionY), caption.c_str(), kWhiteColour, 0);
    }
    if (Font* font = FindInterfaceFont("Goth_bold_plugin_comp")) {
        const std::string count = FillText(GetText(TEXT_COMPONENT_COUNT), "%d", std::to_string(GetEntryCount()));
        font->DrawText(atX + ScaledX(kCountX), atY + ScaledY(kCountY), count.c_str(), kWhiteColour, FONT_RIGHT);
    }
    // A preview stops once the mouse has gone more than 10 pixels from where it began.
    InputState& input = GetGlobalScope().inputState;
    // Clearing the mark makes this happen once per preview. OnRowSelected sets a new mark when the
    // next one starts.
    if (input.MovedFromMark()) {
        StopPreview();
        input.ClearMark();
    }
}

uint32_t cSongComponentListSingle::OnTabChosen(void* sender, void*)
{
    SelectTab(static_cast<cInterfaceObject*>(sender), -1);
    return 0;
}

// There are two ways in. A click comes through OnTabChosen with a sender, and the tab is read from
// the button group; code passes no sender and a number, and the buttons are then brought into
// line. Both end in Fill, so choosing the current tab again also rebuilds the rows and loses their
// ticks.
void cSongComponentListSingle::SelectTab(cInterfaceObject* sender, int32_t tab)
{
    if (sender && tabs_)
        tab = static_cast<int32_t>(tabs_->value);
    else if (tab < 0)
        tab = currentTab_;
    // An unknown number falls back to the Tune tab: 7, for example, becomes 0. currentTab_ is
    // therefore one of the three tabs after this line.
    currentTab_ = tab == COMPONENT_TAB_SAMPLE || tab == COMPONENT_TAB_CLIP ? tab : COMPONENT_TAB_TUNE;
    if (!sender && tabs_) {
        tabs_->value = static_cast<float>(currentTab_);
        tabs_->UpdateButtonStates();
    }
    Fill();
}

// The rows borrow their component pointers from the palettes or the song, so the list has to be
// filled anew when those change. The preview stops first, as it may be playing one of the
// components listed.
void cSongComponentListSingle::Fill()
{
    StopPreview();
    Clear(true);
    topRow = 0;
    switch (currentTab_) {
    case COMPONENT_TAB_SAMPLE:
        if (Palette<cSamplePaletteEntry>* samples = SamplePalette())
            for (cSamplePaletteEntry* sample : samples->GetEntries())
                AddEntry(new cSongComponentEntry(this, sample->GetName().c_str(), sample, true));
        break;
    case COMPONENT_TAB_CLIP:
        if (Palette<SoundClip>* clips = ClipPalette())
            for (SoundClip* clip : clips->GetEntries())
                AddEntry(new cSongComponentEntry(this, clip->GetName().c_str(), clip, true));
        break;
    default:
        // The song row is made without a tick. SaveTicked recognises it by that and decides by the
        // song's content instead.
        AddEntry(new cSongComponentEntry(this, SongName(), &GetSongData(), false));
        break;
    }
    UpdateScrollBar();
}

// [SECTION] Previews and ticks

void cSongComponentListSingle::StopPreview()
{
    // The player stops before the holder lets go, since the holder is what keeps the sample's data
    // in use while it plays.
    preview_.Stop(true);
    previewHolder_.Release();
}

// A new selection ends the running preview in every case, even on the Tune tab, where nothing is
// started in its place.
void cSongComponentListSingle::OnRowSelected(cSongComponentEntry* row)
{
    StopPreview();
    if (!row || !row->userData)
        return;
    InputState& input = GetGlobalScope().inputState;
    if (currentTab_ == COMPONENT_TAB_SAMPLE) {
        auto* sample = static_cast<cSamplePaletteEntry*>(row->userData);
        // The mark is where the mouse stands now. Render measures the movement from it to decide
        // when the preview ends.
        input.MarkPosition();
        // The data comes back from its temporary file first when it was moved out.
        if (Palette<cSamplePaletteEntry>* samples = SamplePalette())
            samples->ActivateSample(sample, previewHolder_);
        preview_.PlayWave(sample);
    } else if (currentTab_ == COMPONENT_TAB_CLIP) {
        input.MarkPosition();
        preview_.PlayClip(static_cast<SoundClip*>(row->userData), false);
    }
}

// The right button ignores which row was pressed and sets the tick on each tickable row; it never
// clears one. The left button flips only the row it was pressed on.
void cSongComponentListSingle::OnRowToggled(cSongComponentEntry* row, int which)
{
    if (which == 1) {
        for (int32_t i = 0; i < GetEntryCount(); ++i)
            if (cSongComponentEntry* entry = GetRow(i); entry && entry->tickable)
                entry->tick = 1;
        return;
    }
    if (row && row->tickable)
        row->tick = row->tick ? 0 : 1;
}

bool cSongComponentListSingle::HasDuplicateTickedNames() const
{
    std::vector<const char*> names;
    for (int32_t i = 0; i < GetEntryCount(); ++i) {
        const cSongComponentEntry* row = GetRow(i);
        if (!row || !row->tick)
            continue;
        // Case is ignored, so "Kick" and "KICK" count as the same name. The stored pointers are
        // the rows' own texts, which hold still because no row changes during the loop.
        for (const char* name : names)
            if (strcasecmp(name, row->GetText()) == 0)
                return true;
        names.push_back(row->GetText());
    }
    return false;
}

// [SECTION] Save

uint32_t cSongComponentListSingle::OnOverwriteConfirmed(void*, void*)
{
    // The flag must be set before SaveTicked runs, which takes it as permission to overwrite and
    // clears it again.
    overwriteConfirmed_ = 1;
    SaveTicked();
    return 0;
}

// The save works in two passes over the rows: the first only counts, the second writes. With three
// rows ticked and one file present, the first call returns ticked 3, existing 1 and saved 0 and
// asks; the confirmation calls again and all three are written. The ticks survive the question
// because only the second pass clears them.
ComponentSaveResult cSongComponentListSingle::SaveTicked()
{
    ComponentSaveResult result;
    const cFileInfoListMulti* files = fileManager_ ? fileManager_->GetFileList() : nullptr;
    const std::string folder = files ? files->GetCurrentPath() : std::string();
    FileManagerArchive archive(folder, fileManager_ && fileManager_->IsAutoArchive());
    const bool confirmed = overwriteConfirmed_ != 0;
    // The permission is used up at once, before any early return, so one confirmation covers a
    // single save and cannot leak into a later one.
    overwriteConfirmed_ = 0;
    // Two parts with the same name would end up in one file, so nothing is written until the names
    // differ. The Tune tab has a single row and needs no test.
    if (currentTab_ != COMPONENT_TAB_TUNE && HasDuplicateTickedNames()) {
        ShowMessage(TEXT_FILE_MANAGER_TITLE, GetText(TEXT_SAVE_DUPLICATE_NAMES), kInfoFlags);
        return result;
    }
    // The song row has no tick: it is always saved, unless the song is empty.
    auto wanted = [&](const cSongComponentEntry* row) {
        if (!row)
            return false;
        if (!row->tickable)
            return currentTab_ == COMPONENT_TAB_TUNE && !GetSongData().IsEmpty();
        return row->tick != 0;
    };
    for (int32_t i = 0; i < GetEntryCount(); ++i) {
        const cSongComponentEntry* row = GetRow(i);
        if (!wanted(row))
            continue;
        ++result.ticked;
        bool exists = false;
        if (currentTab_ == COMPONENT_TAB_SAMPLE)
            exists = archive.SampleExists(*static_cast<cSamplePaletteEntry*>(row->userData), nullptr);
        else if (currentTab_ == COMPONENT_TAB_CLIP)
            exists = archive.ClipExists(*static_cast<SoundClip*>(row->userData), nullptr);
        else
            exists = archive.SongExists(nullptr);
        result.existing += exists ? 1 : 0;
    }
    if (result.ticked == 0) {
        ShowMessage(TEXT_FILE_MANAGER_TITLE, GetText(TEXT_SAVE_NOTHING), kInfoFlags);
        return result;
    }
    if (result.existing > 0 && !confirmed) {
        ShowMessage(TEXT_FILE_MANAGER_TITLE, GetText(TEXT_SAVE_OVERWRITE), kQuestionFlags,
                    new TSpecificFunctor<cSongComponentListSingle>(this,
                                                                   &cSongComponentListSingle::OnOverwriteConfirmed));
        return result;
    }

    std::string failures;
    for (int32_t i = 0; i < GetEntryCount(); ++i) {
        cSongComponentEntry* row = GetRow(i);
        if (!wanted(row))
            continue;
        // The tick goes before the outcome is known, so a row whose save fails is unticked too and
        // has to be ticked again for another try.
        row->tick = 0;
        HRESULT saved = E_FAIL;
        if (currentTab_ == COMPONENT_TAB_SAMPLE) {
            auto* sample = static_cast<cSamplePaletteEntry*>(row->userData);
            // The holder keeps the sample's data in use while it is written. It is local, apart
            // from the preview's holder, so saving does not disturb a sample that is being
            // previewed.
            InUseHolder holder;
            if (Palette<cSamplePaletteEntry>* samples = SamplePalette())
                samples->ActivateSample(sample, holder);
            saved = archive.SaveSample(*sample, nullptr);
            holder.Release();
        } else if (currentTab_ == COMPONENT_TAB_CLIP) {
            saved = archive.SaveClip(*static_cast<SoundClip*>(row->userData), nullptr);
        } else {
            // A failed save leaves the song marked as changed, so quitting still asks.
            saved = archive.SaveSong(GetSongData(), nullptr);
        }
        if (SUCCEEDED(saved)) {
            ++result.saved;
        } else {
            // One failure does not end the loop: the remaining rows are still tried, and the names
            // that failed are gathered for a single message.
            ++result.failed;
            WriteDebugLog("cSongComponentListSingle: could not save %s into %s\n", row->GetText(), folder.c_str());
            failures += std::string("^") + row->GetText();
        }
    }
    // A failure takes precedence over success. With three rows saved and one failed, only the
    // warning naming the failed one appears.
    if (result.failed > 0)
        ShowMessage(TEXT_ERROR_TITLE, GetText(TEXT_SAVE_FAILED) + failures, kWarningFlags);
    else if (result.saved > 0)
        ShowMessage(TEXT_FILE_MANAGER_TITLE, GetText(TEXT_SAVE_DONE), kInfoFlags);
    // The browser is refreshed after a partly failed save as well, since some files did reach the
    // folder.
    if (result.saved > 0 && fileManager_)
        fileManager_->RefreshAfterSave();
    return result;
}
