// The plug-in editor panel of PluginManager: opening a clip of the arranger with its instrument's panel and its
// FX chain, the select menu that makes a new clip for an empty cell, leaving the editor (placing and naming a new
// clip), the panel's drawing in normal and chain-only mode, and the pending panel switch.
//
// Index:
//   [SECTION] Building
//   [SECTION] Opening and entering
//   [SECTION] Leaving and saving
//   [SECTION] Drawing and layout
#include <algorithm>
#include <mutex>
#include <string>

#include "arranger/track_actions.h"
#include "arranger/track_arranger.h"
#include "arranger/track_bottom_bar.h"
#include "arranger/track_grid.h"
#include "audio/sound_clip_que.h"
#include "audio/sound_driver.h"
#include "core/app_settings.h"
#include "core/file_helpers.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/layout_scripts.h"
#include "core/screen_scale.h"
#include "core/script.h"
#include "core/text_manager.h"
#include "core/tfunctor.h"
#include "core/undo_manager.h"
#include "fx/fx_chain.h"
#include "fx/master_fx.h"
#include "fx/panels/fx_chain_list.h"
#include "fx/panels/fx_slot.h"
#include "fx/plugin_manager.h"
#include "gfx/sprite.h"
#include "gfx/sprite_manager.h"
#include "platform/log/debug_log.h"
#include "song/palette.h"
#include "song/song_data.h"
#include "song/sound_clip.h"
#include "ui/interface_button.h"
#include "ui/interface_component.h"
#include "ui/interface_dialog.h"
#include "ui/interface_fonts.h"
#include "ui/interface_global.h"
#include "ui/interface_menu.h"
#include "ui/interface_text.h"

namespace {

// Like the three below, an index into the text table read by GetText: two tool tips, then the
// title and question of the name dialog.
constexpr int kTextCloseTip = 36;
constexpr int kTextSelectTip = 57;
constexpr int kTextNameTitle = 367;
constexpr int kTextNameQuestion = 409;
// An entry field with OK and Cancel: a cancel keeps the clip under a free numbered name.
constexpr uint32_t kNameDialogFlags = 0xA2000;
// Longest name the user can type. FreeNumberedPath allows four characters more, so a name of full
// length still has room for a number.
constexpr uint32_t kNameLimit = 20;
constexpr int32_t kSelectMenuRows = 5;
// The grid's bounds: valid tracks are 0 to 98 and valid bars 0 to 69. OpenEditor checks the cursor
// against them and Exit walks the whole range.
constexpr int kTracks = 99;
constexpr int kBars = 70;

// Design pixels of the panel.
constexpr float kChainListX = 395.0f;
constexpr float kChainListY = 286.0f;
constexpr float kChainListWidth = 228.0f;
constexpr float kChainListHeight = 89.0f;
// Places on the whole panel, two slots in each column. BuildEditor takes kSlotGroupTop off each y
// because the slots sit in a group of their own: 322 becomes 56, one slot height below the first.
constexpr float kSlotPlaces[4][2] = {{19.0f, 266.0f}, {19.0f, 322.0f}, {647.0f, 266.0f}, {647.0f, 322.0f}};
constexpr float kSlotGroupTop = 266.0f;
constexpr float kCloseX = 976.0f;
constexpr float kCloseY = 3.0f;
constexpr float kSelectX = 15.0f;
constexpr float kSelectY = 7.0f;
constexpr float kSelectMenuOffsetX = 30.0f;
constexpr float kSelectMenuOffsetY = 12.0f;

// The panel the editor's widgets sit on: it hands their reports to the plug-in manager.
class cPluginEditorPanel : public cInterfaceComponent
{
public:
    cPluginEditorPanel() : cInterfaceComponent(nullptr) {}
    // Opens the instrument menu at the same offset from the panel that OpenEditor and Render use,
    // so the menu does not jump between them.
    uint32_t OnSelectButton(void*, void*)
    {
        PluginManager& plugins = GetPluginManager();
        if (cPopupMenuHolder* holder = GetGlobalScope().popupMenuHolder; holder && plugins.GetSelectMenu())
            holder->Open(this, plugins.GetSelectMenu(), x + Scaled(kSelectMenuOffsetX, true),
                         y + Scaled(kSelectMenuOffsetY, false));
        return 0;
    }
    uint32_t OnCloseButton(void*, void*)
    {
        GetPluginManager().OnCloseButton();
        return 0;
    }
    // Called through the refill hook; the list is looked up at each call because it can be null.
    uint32_t OnRefill(void*, void*)
    {
        if (cFXChainList* list = GetPluginManager().GetChainList())
            list->Refresh();
        return 0;
    }
    static float Scaled(float v, bool horizontal)
    {
        const cResolution& resolution = GetGlobalScope().resolution;
        return horizontal ? resolution.ScaledX(v) : resolution.ScaledY(v);
    }

    Sprite* background = nullptr;
};

// Gives the action away: it belongs to the undo manager, or is deleted when there is none. The
// caller has no use of the pointer afterwards.
void Record(cUndoAction* action)
{
    if (UndoManager* undo = GetGlobalScope().undoManager)
        undo->AddAction(action, false);
    else
        delete action;
}

// Only a setting that exists and holds 0 gives 1, collapsed. A missing setting leaves the panel
// open.
uint8_t CollapsedByDefault()
{
    const Preferences::cPrefVal* appearance = GetPrefVal(SETTING_PLUGIN_APPEARANCE);
    return appearance && appearance->value == 0 ? 1 : 0;
}

void StopAllVoices()
{
    // The voice queue is changed under the sound driver's lock, because the driver works on the
    // same voices while the editor runs. PlayEditorVoice follows the same rule.
    if (SoundClipQue* voices = GetSoundClipQue()) {
        std::lock_guard<CriticalSection> hold(GetSoundDriver().GetLock());
        voices->StopAll(nullptr);
    }
}

void PlayEditorVoice(SoundClip* clip, uint32_t flags)
{
    if (SoundClipQue* voices = GetSoundClipQue()) {
        std::lock_guard<CriticalSection> hold(GetSoundDriver().GetLock());
        voices->Play(clip, flags, 0, 0);
    }
}

// The new button is not yet among anyone's children: the caller either adds it as an owned child,
// as with the select button, or deletes it, as with the close button.
cInterfaceButton* MakeButton(cInterfaceObject* parent, const char* off, const char* on, const char* over,
                             const char* collision, int toolTip)
{
    const ButtonDescriptor descriptor{off, on, over, collision, GetText(toolTip), 0, BUTTON_MOMENTARY};
    return new cInterfaceButton(parent, &descriptor);
}

void SetButtonGreyed(cInterfaceButton* button, bool greyed)
{
    // A null button is let pass, so callers need not know whether the editor is built. Both flags
    // go together: one for the look, one to refuse clicks.
    if (button) {
        button->SetFlags(OBJ_GREYED, greyed);
        button->SetFlags(BUTTON_HOVER_ONLY, greyed);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Building
// ---------------------------------------------------------------------------------------------------------------

void PluginManager::BuildEditor(TrackGrid* owner)
{
    // Makes a repeated build possible. It has to come before the owner is stored, since
    // DestroyEditor clears owner_.
    DestroyEditor();
    owner_ = owner;
    auto* panel = new cPluginEditorPanel;
    panel_ = panel;
    panel->objectId = static_cast<int32_t>(GetGlobalScope().focusManager.NewID());
    if (SpriteManager* sprites = GetGlobalScope().spriteManager)
        panel->background = sprites->FindSprite("pluginbgnd", true);

    // The menu is not a child of the panel, so DestroyEditor deletes it separately.
    selectMenu_ = new cInterfaceMenuList(panel, kSelectMenuRows);
    const AppSettings* settings = GetGlobalScope().appSettings;
    const char* name = nullptr;
    uint32_t id = 0;
    uint32_t type = 0;
    for (HRESULT found = GetFirstPlugin(&name, &id, &type, nullptr); found == S_OK;
         found = GetNextPlugin(&name, &id, &type, nullptr)) {
        // Only instruments can start a clip; effects are offered by the menus of the slots. The id
        // set on each row returns as the data of EnterPlugin.
        if (type != PLUGIN_TYPE_INSTRUMENT)
            continue;
        const MenuEntryDescriptor row{name, new TSpecificFunctor<PluginManager>(this, &PluginManager::EnterPlugin),
                                      0, 0, id, id, 0.0f, settings ? settings->GetMenuTextOffsetY() : 0.0f, 0.0f};
        selectMenu_->AddEntry(&row);
    }

    chainList_ = new cFXChainList(panel, kChainListWidth, kChainListHeight, FindInterfaceFont("Goth_15pt"), 0);
    // The list stays disabled until OpenEditor or EnterPlugin has a clip whose chain it can
    // change.
    chainList_->SetFlags(OBJ_DISABLED, true);
    panel->children.AddChild(chainList_, ScaledX(kChainListX), ScaledY(kChainListY), -1, panel, CHILD_OWNED);
    // The slots have a component of their own so that chain-only mode can draw them without the
    // rest of the panel.
    auto* group = new cInterfaceComponent(panel);
    slotGroup_ = group;
    for (int32_t slot = 0; slot < 4; ++slot) {
        slots_[slot] = new cFXSlot(group, slot);
        group->children.AddChild(slots_[slot], ScaledX(kSlotPlaces[slot][0]),
                                 ScaledY(kSlotPlaces[slot][1] - kSlotGroupTop), -1, group, CHILD_OWNED);
    }
    // The list keeps the address of the member array, through which ShowChain reaches the slots.
    chainList_->SetSlots(slots_);
    panel->children.AddChild(group, 0.0f, ScaledY(kSlotGroupTop), -1, panel, CHILD_OWNED);

    // Left out of the panel's children because chain-only mode draws it without them.
    // DestroyEditor therefore deletes it itself.
    closeButton_ = MakeButton(panel, "PluginCloseOff", "PluginCloseOn", "PluginCloseOver", "MainPluginCloseColl",
                              kTextCloseTip);
    closeButton_->SetListener(new TSpecificFunctor<cPluginEditorPanel>(panel, &cPluginEditorPanel::OnCloseButton), 0);
    closeX_ = ScaledX(kCloseX);
    closeY_ = 0.0f;
    selectButton_ = MakeButton(panel, "SmallPluginSelectOff", "SmallPluginSelectOn", "SmallPluginSelectOver",
                               "SmallPluginSelectColl", kTextSelectTip);
    selectButton_->SetListener(new TSpecificFunctor<cPluginEditorPanel>(panel, &cPluginEditorPanel::OnSelectButton),
                               0);
    panel->children.AddChild(selectButton_, ScaledX(kSelectX), ScaledY(kSelectY), -1, panel, CHILD_OWNED);
    // The close button is drawn by Render at its own place, in both modes.
    closeY_ = ScaledY(kCloseY);

    // The functor is bound to this panel, so the hook must be taken away before the panel is
    // deleted.
    SetRefillHook(new TSpecificFunctor<cPluginEditorPanel>(panel, &cPluginEditorPanel::OnRefill));
    delete saveAnswer_;
    saveAnswer_ = nullptr;
    // Comes last: it moves slots that must already exist and replaces the close button's default
    // place.
    ReadLayout();
}

void PluginManager::DestroyEditor()
{
    // With nothing built there is nothing to do, which lets BuildEditor call this the first time
    // as well.
    if (!panel_)
        return;
    // The popup holder and the refill hook both point into what is deleted below, so both are
    // released first.
    if (cPopupMenuHolder* holder = GetGlobalScope().popupMenuHolder)
        holder->Forget(selectMenu_);
    SetRefillHook(nullptr);
    delete selectMenu_;
    selectMenu_ = nullptr;
    delete closeButton_;
    closeButton_ = nullptr;
    // The list and the slots go with the panel's children.
    delete panel_;
    panel_ = nullptr;
    // These objects went with the panel's children. Their pointers are cleared because the other
    // methods test them for null before use.
    chainList_ = nullptr;
    selectButton_ = nullptr;
    slotGroup_ = nullptr;
    for (cFXSlot*& slot : slots_)
        slot = nullptr;
    openClip_ = nullptr;
    owner_ = nullptr;
}

void PluginManager::ReadLayout()
{
    Script layout;
    // Without a panel or a script the places set by BuildEditor remain. Each value below is
    // optional in the same way.
    if (!panel_ || !LoadLayoutScript("PluginManager", layout, false))
        return;
    float value = 0.0f;
    if (layout.GetFloat("CloseButtonX", value))
        closeX_ = ScaledX(value);
    if (layout.GetFloat("CloseButtonY", value))
        closeY_ = ScaledY(value);
    static constexpr const char* kSlotNodes[4] = {"FXSlot1", "FXSlot2", "FXSlot3", "FXSlot4"};
    // Each node is used twice: first to place the slot in its group, then by the slot itself to
    // place its two buttons.
    for (int32_t slot = 0; slot < 4; ++slot) {
        if (slotGroup_ && slots_[slot])
            static_cast<cInterfaceComponent*>(slotGroup_)->children.PlaceChildFromScript(kSlotNodes[slot], layout,
                                                                                           slots_[slot]);
        if (slots_[slot])
            slots_[slot]->ReadLayout(kSlotNodes[slot], layout);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Opening and entering
// ---------------------------------------------------------------------------------------------------------------

void PluginManager::OpenEditor()
{
    // The cast drops any fraction, so the plug-ins and applications are told whole beats per
    // minute.
    const uintptr_t tempo = static_cast<uintptr_t>(GetSoundDriver().GetBPM());
    BroadcastMessage(PLUGIN_MSG_SET_TEMPO, tempo, 0);
    BroadcastApplicationMessage(APP_MSG_SET_TEMPO, tempo, 0);

    cTrackArranger* arranger = GetTrackArranger();
    editorTrack_ = arranger ? arranger->GetCursorTrack() : 0;
    editorBar_ = arranger ? arranger->GetCursorBar() : 0;
    // A cursor outside the grid opens nothing. The member is set back to 0 so that it remains a
    // valid index for later use.
    if (editorBar_ < 0 || editorBar_ >= kBars) {
        editorBar_ = 0;
        return;
    }
    if (editorTrack_ < 0 || editorTrack_ >= kTracks) {
        editorTrack_ = 0;
        return;
    }
    SongData& song = GetSongData();
    SoundClip* clip = song.GetClipAt(editorTrack_, editorBar_);
    if (clip) {
        // Voices stop before the clip is handed to its instrument, so only the editor's own voice
        // sounds afterwards.
        StopAllVoices();
        openClip_ = clip;
        if (clip->riff)
            clip->riff->collapsed = CollapsedByDefault();
        // Kept so that Exit can tell whether the edit changed the length and the grid has to be
        // laid out again.
        openLength_ = clip->GetLength();
        PlayEditorVoice(clip, VOICE_FLAGS_EDITOR);
        if (cRavoPlugin* object = GetPluginObject(clip->pluginId, 0)) {
            // The longest length the clip may take at this cell is set before the clip is given to
            // the panel.
            object->maxClipLength = song.GetMaxLengthForClipAt(editorTrack_, editorBar_);
            object->SetClip(clip);
        }
        SendApplicationMessageToOpen(APP_MSG_EDITOR_OPENED, 0, 0);
        SendApplicationMessageToOpen(APP_MSG_SET_TEMPO, tempo, 0);
        SetButtonGreyed(selectButton_, true);
        if (chainList_)
            chainList_->SetFlags(OBJ_DISABLED, false);
        // A pendingId_ of 0 or more marks an entry already asked for by id. It is carried out
        // without being recorded, so one entry does not become two undo steps.
        if (pendingId_ < 0)
            Record(new cEnterPluginAction(editorTrack_, editorBar_, static_cast<int32_t>(clip->pluginId)));
        pendingId_ = -1;
        enteredId_ = static_cast<int32_t>(clip->pluginId);
    } else if (pendingId_ >= 0) {
        // pendingId_ is still set during this call, which is how EnterPlugin knows not to record;
        // EnterPlugin clears it.
        EnterPlugin(this, reinterpret_cast<void*>(static_cast<uintptr_t>(pendingId_)));
    } else {
        // An empty cell with no plug-in asked for: the menu of instruments opens, and a choice
        // from it leads to EnterPlugin.
        openClip_ = nullptr;
        if (chainList_)
            chainList_->SetFlags(OBJ_DISABLED, true);
        if (cPopupMenuHolder* holder = GetGlobalScope().popupMenuHolder; holder && selectMenu_ && panel_)
            holder->Open(panel_, selectMenu_, ScaledX(kSelectMenuOffsetX), panel_->y + ScaledY(kSelectMenuOffsetY));
        SetButtonGreyed(selectButton_, false);
    }
    // Runs for every outcome above. With no clip open the list goes to its first row.
    if (chainList_)
        chainList_->SelectClipChain(openClip_);
    if (arranger)
        arranger->SetEditorMark(editorTrack_, editorBar_);
}

// Makes a new clip for the plug-in whose id is in data. The clip exists only in the editor at
// first; Exit puts it in the grid and sees to its name.
uint32_t PluginManager::EnterPlugin(void*, void* data)
{
    const auto id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
    const PluginRecord* record = LoadedRecord(id);
    cTrackArranger* arranger = GetTrackArranger();
    const int32_t track = arranger ? arranger->GetCursorTrack() : editorTrack_;
    const int32_t bar = arranger ? arranger->GetCursorBar() : editorBar_;
    enteredId_ = static_cast<int32_t>(id);
    if (pendingId_ < 0)
        Record(new cEnterPluginAction(track, bar, static_cast<int32_t>(id)));
    pendingId_ = -1;
    // Without a loaded plug-in or a riff block there is nothing to build a clip from, so no editor
    // clip is opened.
    if (!record || record->riffSize < 1)
        return 0;

    auto* clip = new SoundClip;
    // On failure the clip is deleted before any member refers to it, so the editor's state still
    // names the former clip.
    if (!clip->NewClip(static_cast<uint32_t>(record->riffSize), id, 1, 0, 0, record->clipInfo)) {
        delete clip;
        return 0;
    }
    StopAllVoices();
    openClip_ = clip;
    openLength_ = clip->GetLength();
    // Exit places the clip at this track and bar, even if the arranger's cursor has moved by then.
    editorTrack_ = track;
    editorBar_ = bar;
    if (arranger)
        arranger->SetEditorMark(track, bar);
    clip->riff->collapsed = CollapsedByDefault();
    if (cRavoPlugin* object = GetPluginObject(id, 0)) {
        object->SetClip(clip);
        // The panel has the clip by now, so the name stored is that of the preset this new clip
        // starts with.
        object->StorePresetName(clip);
        object->maxClipLength = GetSongData().GetMaxLengthForClipAt(track, bar);
    }
    // A new clip plays with flags of its own, unlike one opened from the grid.
    PlayEditorVoice(clip, VOICE_FLAGS_EDITOR_NEW);
    const uintptr_t tempo = static_cast<uintptr_t>(GetSoundDriver().GetBPM());
    SendApplicationMessageToOpen(APP_MSG_EDITOR_OPENED, 0, 0);
    SendApplicationMessageToOpen(APP_MSG_SET_TEMPO, tempo, 0);
    if (chainList_) {
        chainList_->SetFlags(OBJ_DISABLED, false);
        chainList_->SelectClipChain(clip);
    }
    SetButtonGreyed(selectButton_, true);
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Leaving and saving
// ---------------------------------------------------------------------------------------------------------------

void PluginManager::Exit()
{
    WriteDebugLog("Exit plugin manager.\n");
    // Leaving is recorded only when a plug-in was entered and no entry by id is pending, the same
    // test that keeps OpenEditor and EnterPlugin from recording twice.
    if (pendingId_ < 0 && enteredId_ >= 0)
        Record(new cClosePluginAction(enteredId_));
    pendingId_ = -1;
    StopAllVoices();
    // The holder may be showing some other menu, which is left alone.
    if (cPopupMenuHolder* holder = GetGlobalScope().popupMenuHolder; holder && holder->menu == selectMenu_)
        holder->Forget(selectMenu_);

    SongData& song = GetSongData();
    SoundClip* clip = openClip_;
    // In chain-only mode the editor works on an external chain, so no clip is placed or saved.
    if (clip && !externalChain_) {
        // Sent before the length is read, so a change made to the riff in answer still counts
        // below.
        SendApplicationMessageToOpen(APP_MSG_EDITOR_CLOSING, reinterpret_cast<uintptr_t>(clip->riff), 0);
        const int32_t length = clip->GetLength();
        // A clip made by EnterPlugin is not in the grid yet, so finding something else at the
        // edited cell marks it as new.
        const bool isNew = song.GetClipAt(editorTrack_, editorBar_) != clip;
        // A clip without length cannot fill a bar, so it is taken out of every place in the song.
        if (length <= 0) {
            song.RemoveAllPlacements(clip);
        } else if (!isNew) {
            if (length != openLength_) {
                // Every span of the clip is placed again with its new length; the walk goes on after the old one.
                for (int track = 0; track < kTracks; ++track) {
                    for (int bar = 0; bar < kBars; ++bar) {
                        // Only the first bar of a span counts, so a clip covering several bars is
                        // placed again once and not once per bar.
                        if (song.GetClipAt(track, bar) != clip || song.GetClipStartBar(track, bar) != bar)
                            continue;
                        song.RemoveClip(track, bar);
                        song.PlaceClip(clip, track, bar, length);
                        // The loop adds the last 1 itself: an old length of 4 found at bar 8 sets
                        // bar to 11, and the walk goes on at 12. The lower limit of 1 keeps a
                        // length of 0 from stepping back and repeating the same bar for ever.
                        bar += std::max(openLength_, 1) - 1;
                    }
                }
            }
        } else {
            // A new clip lands in the grid and waits for a name the clip palette does not have yet.
            if (song.PlaceClip(clip, editorTrack_, editorBar_) < 0)
                WriteDebugLog("The new clip found no room in the grid\n");
            // The name may be answered long after the editor has closed, so the clip waits in a
            // member of its own while openClip_ is cleared.
            clipToSave_ = clip;
            openClip_ = nullptr;
            SaveEditedClip(this, nullptr);
        }
    }
    if (cTrackArranger* arranger = GetTrackArranger()) {
        // The cursor returns to the edited cell, and -1, -1 removes the editor mark.
        arranger->SetCursor(editorTrack_, editorBar_);
        arranger->SetEditorMark(-1, -1);
    }
    openClip_ = nullptr;
    enteredId_ = -1;
    if (chainList_) {
        chainList_->SetFlags(OBJ_DISABLED, true);
        chainList_->ShowChain(nullptr);
    }
    // While a name is still being asked for, the panel switch waits; SaveEditedClip carries it out
    // once the clip has its name.
    if (!clipToSave_)
        ApplyPendingSwitch();
}

// Serves both as a direct call, with null data, and as the dialog's OK. It adds the clip to the
// palette if its name is free and asks otherwise, so a typed name that is taken leads to the
// question again.
uint32_t PluginManager::SaveEditedClip(void*, void* data)
{
    SoundClip* clip = clipToSave_;
    if (!clip)
        return 0;
    Palette<SoundClip>* palette = GetGlobalScope().clipPalette;
    const cInterfaceGlobal* root = GetInterfaceRoot();
    // The entry field is read only for an answer from the dialog. A direct call must not pick up
    // text left there.
    const cInterfaceEditText* field = data && root && root->GetDialog() ? root->GetDialog()->GetEntry() : nullptr;
    if (const char* typed = field ? field->GetText() : nullptr; typed && *typed) {
        // The typed name replaces the file name; folder and extension stay.
        const std::string path = clip->path;
        // With "set\lead.ext" and "bass" typed, folderEnd is 4 and the dot is at 8, giving
        // "set\bass.ext". The dot must lie after the folder: in "my.set\lead" it belongs to the
        // folder, so there is no extension.
        const size_t slash = path.find_last_of("\\/");
        const size_t folderEnd = slash == std::string::npos ? 0 : slash + 1;
        const size_t dot = path.find_last_of('.');
        const std::string extension = dot != std::string::npos && dot >= folderEnd ? path.substr(dot) : "";
        clip->SetPath((path.substr(0, folderEnd) + typed + extension).c_str());
    }
    if (!palette || !palette->FindByName(clip->GetName().c_str())) {
        if (palette)
            palette->Add(clip);
        // Cleared before the switch, because the button pressed there can lead to code that tests
        // whether a clip is still waiting.
        clipToSave_ = nullptr;
        ApplyPendingSwitch();
        return 0;
    }
    AskClipName();
    return 0;
}

namespace {

// The name the clip would have with a numbered file name, counting up until the palette has none of it.
std::string FreeNumberedPath(const SoundClip& clip, const Palette<SoundClip>& palette)
{
    const std::string path = clip.path;
    const size_t slash = path.find_last_of("\\/");
    const size_t folderEnd = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.find_last_of('.');
    const std::string extension = dot != std::string::npos && dot >= folderEnd ? path.substr(dot) : "";
    std::string name = clip.GetName();
    // NextNumberedName changes the name in place, so each round counts on from the last one tried.
    // Folder and extension are put back around the first name the palette lacks.
    for (;;) {
        NextNumberedName(name, static_cast<int>(kNameLimit + 4));
        if (!palette.FindByName(name.c_str()))
            return path.substr(0, folderEnd) + name + extension;
    }
}

// The name dialog's cancel: the clip stays in the grid and joins the palette under a free numbered name, so it is
// neither lost nor left outside the palette that saves it.
class cKeepUnderFreeName : public TFunctor
{
public:
    // Both ways of invoking the functor lead to Call, which AskClipName also uses directly.
    uint32_t operator()(void* sender, void* data) override { return Call(sender, data); }
    uint32_t Call(void*, void*) override
    {
        PluginManager& plugins = GetPluginManager();
        SoundClip* clip = plugins.GetClipWaitingToBeSaved();
        Palette<SoundClip>* palette = GetGlobalScope().clipPalette;
        if (!clip || !palette)
            return 0;
        // The path is set first, and null data then keeps SaveEditedClip from replacing it with
        // the dialog's text. As the name is free, the clip goes into the palette and no second
        // question follows.
        clip->SetPath(FreeNumberedPath(*clip, *palette).c_str());
        plugins.SaveEditedClip(this, nullptr);
        return 0;
    }
};

} // namespace

void PluginManager::AskClipName()
{
    cInterfaceGlobal* root = GetInterfaceRoot();
    if (!clipToSave_)
        return;
    if (!root || !root->GetDialog()) {
        // Nobody can be asked: the clip keeps a free numbered name.
        cKeepUnderFreeName keep;
        keep.Call(this, nullptr);
        return;
    }
    // Read before ShowMessage, because afterwards a dialog is open in either case and the two
    // could not be told apart.
    const bool queued = root->IsDialogOpen();
    root->ShowMessage(GetText(kTextNameTitle), GetText(kTextNameQuestion), kNameDialogFlags,
                      new TSpecificFunctor<PluginManager>(this, &PluginManager::SaveEditedClip), new cKeepUnderFreeName,
                      false);
    cInterfaceDialog* dialog = root->GetDialog();
    // If another dialog was open, this request waits in the queue with an entry field of its own.
    // Writing to the visible dialog's field would change the wrong question.
    DialogRequest* waiting = queued ? dialog->LastQueuedRequest() : nullptr;
    cInterfaceEditText* field = waiting ? waiting->entry : dialog->GetEntry();
    if (!field)
        return;
    // The field starts with the name that is already taken, so OK without a change brings the
    // question back.
    field->SetText(clipToSave_->GetName().c_str());
    field->maxLength = kNameLimit;
}

void PluginManager::ApplyPendingSwitch()
{
    // Taken and cleared before the button is pressed, so a call nested in that press, or the
    // second call from Exit, does not switch twice.
    const int32_t pending = pendingSwitch_;
    pendingSwitch_ = 0;
    if (!pending || !owner_)
        return;
    // A panel with no button in this list gives 0, and nothing is pressed.
    const int32_t button = pending == PANEL_CLIP_ARCHIVE     ? BAR_CLIP_ARCHIVE
                           : pending == PANEL_MASTER_EFFECTS ? BAR_MASTER_EFFECTS
                           : pending == PANEL_SAMPLE_STUDIO  ? BAR_SAMPLE_STUDIO
                                                             : 0;
    if (button)
        owner_->PressBottomBarButton(button);
}

void PluginManager::OnCloseButton()
{
    if (!owner_)
        return;
    // In chain-only mode the master-effects panel is what closes, through its own bar button;
    // otherwise the owner puts out the plug-in button.
    if (externalChain_)
        owner_->PressBottomBarButton(BAR_MASTER_EFFECTS, 0);
    else
        owner_->UnlightPluginButton();
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Drawing and layout
// ---------------------------------------------------------------------------------------------------------------

void PluginManager::Render(float atX, float atY)
{
    auto* panel = static_cast<cPluginEditorPanel*>(panel_);
    if (!panel)
        return;
    // Chain-only mode draws the slots at the given corner, without the group's offset on the full
    // panel, and nothing else but the close button if it is wanted.
    if (externalChain_) {
        if (slotGroup_)
            slotGroup_->Render(atX, atY);
        if (chainCloseShown_ && closeButton_)
            closeButton_->Render(atX + closeX_, atY + closeY_);
        return;
    }
    // Kept for OnSelectButton and OpenEditor, which place the menu from these values between two
    // drawings.
    panel->x = atX;
    panel->y = atY;
    if (panel->background)
        panel->background->Draw(0.0f, atY, kWhiteColour);
    // The instrument draws itself over the background and before the panel's children, so the
    // list, slots and select button lie on top of it.
    if (openClip_ && openClip_->riff) {
        if (const PluginRecord* record = LoadedRecord(openClip_->pluginId); record && record->RenderPlugin)
            record->RenderPlugin(openClip_->riff, 0, static_cast<int32_t>(atY), 0, 0);
    }
    panel->cInterfaceComponent::Render(atX, atY);
    if (closeButton_)
        closeButton_->Render(atX + closeX_, atY + closeY_);
    // The select menu stays open at its place while no clip is open.
    GlobalScope& scope = GetGlobalScope();
    cPopupMenuHolder* holder = scope.popupMenuHolder;
    const bool mainMenu = scope.mainMenuShows && scope.mainMenuShows();
    // The place is set again at each drawing so the menu follows the panel when it moves. It is
    // left alone while the main menu shows.
    if (!openClip_ && holder && holder->menu == selectMenu_ && !mainMenu && selectMenu_) {
        selectMenu_->x = atX + ScaledX(kSelectMenuOffsetX);
        selectMenu_->y = atY + ScaledY(kSelectMenuOffsetY);
    }
}
