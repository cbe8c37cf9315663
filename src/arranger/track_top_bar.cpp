// cTrackTopBar: its buttons, the undo history's listener and the song-name field.
#include "arranger/track_top_bar.h"

#include <string>

#include "arranger/track_arranger.h"
#include "arranger/track_bottom_bar.h"
#include "arranger/track_grid.h"
#include "core/global_scope.h"
#include "core/text_manager.h"
#include "core/tfunctor.h"
#include "core/undo_manager.h"
#include "fx/plugin_manager.h"
#include "media/file_manager.h"
#include "platform/window/cursors.h"
#include "ui/interface_button.h"
#include "ui/interface_global.h"
#include "ui/interface_sprite.h"
#include "ui/interface_text.h"

namespace {

// Shared by undo, redo and the screen buttons. Close and minimise take BUTTON_MOMENTARY alone,
// without the click sound flag.
constexpr uint32_t kMomentaryClick = BUTTON_MOMENTARY | OBJ_CLICK_SOUND; // 0x8008
constexpr int kDefaultSongNameText = 206;
constexpr float kSongNameTextX = 43.0f;
constexpr float kSongNameTextY = 3.0f;

struct ScreenButtonSpec
{
    int32_t id;
    const char* baseName;
    int textId;
    float x;
    float y;
};

// The constructor files each button at its id less 1 in a vector as long as this table, so the six
// ids must run from 1 to 6 without a gap. The order of the rows does not matter for that, as the
// buttons are looked up by id.
constexpr ScreenButtonSpec kScreenButtons[] = {
    {TOP_MAIN_MENU, "MainMenu", 15, 552, 38},     {TOP_HELP, "MainHelp", 13, 867, 38},
    {TOP_FILE_MANAGER, "MainFileMan", 16, 623, 38}, {TOP_CD, "MainCDBurn", 17, 684, 38},
    {TOP_WEB_LINK, "MainWebLink", 18, 745, 38},   {TOP_CONFIGURATION, "MainConfig", 14, 806, 38},
};

} // namespace

void cSongNameButton::Render(float atX, float atY)
{
    textColour = kWhiteColour;
    // The font is fetched at the first draw that finds none, not in the constructor. If the root
    // is not there yet the field stays without one and the next draw tries again.
    if (!editField->font)
        if (const cInterfaceGlobal* root = GetInterfaceRoot())
            editField->font = root->GetFont(IFONT_GOTH_15PT);
    cSnapshotNameButton::Render(atX, atY);
}

// Both the drawing font and the one used for measuring are dropped, so no pointer to a deleted
// font remains. The next Render fetches the drawing font anew.
void cSongNameButton::ForgetFont()
{
    editField->font = nullptr;
    editField->SetMeasureFont(nullptr, 0.0f);
}

// The cast gives null when the parent is not a TrackGrid, which is why the handlers test
// parentGrid_ before using it.
cTrackTopBar::cTrackTopBar(cInterfaceObject* parentObject)
    : cInterfaceComponent(parentObject), parentGrid_(dynamic_cast<TrackGrid*>(parentObject))
{
    children.AddChild(new cInterfaceSprite(FindInterfaceSprite("InterfaceTop")), 0.0f, 0.0f, -1, this, CHILD_OWNED);
    // Makes a button that calls a method of this bar through its listener. The child list owns the
    // button, and the returned pointer is just for later access. Its id of -1 matches no case in
    // HandleMessage, so these buttons act through their listeners alone.
    auto button = [this](const ButtonDescriptor& descriptor, float atX, float atY,
                         uint32_t (cTrackTopBar::*action)(void*, void*)) {
        auto* made = new cInterfaceButton(this, &descriptor);
        made->SetListener(new TSpecificFunctor<cTrackTopBar>(this, action), 0);
        children.AddChild(made, atX, atY, -1, this, CHILD_OWNED);
        return made;
    };
    undoButton_ = button({"UndoOff", "UndoOn", "UndoOver", "UndoColl", GetText(34), 0, kMomentaryClick}, 953, 52,
                         &cTrackTopBar::OnUndo);
    redoButton_ = button({"RedoOff", "RedoOn", "RedoOver", "RedoColl", GetText(35), 0, kMomentaryClick}, 980, 52,
                         &cTrackTopBar::OnRedo);
    closeButton_ = button({"MainCloseOff", "MainCloseOn", "MainCloseOver", "MainCloseColl", GetText(36), 0,
                           BUTTON_MOMENTARY},
                          986, 8, &cTrackTopBar::OnClose);
    minimiseButton_ = button({"MainMiniOff", "MainMiniOn", "MainMiniOver", "MainCloseColl", GetText(37), 0,
                              BUTTON_MOMENTARY},
                             952, 8, &cTrackTopBar::OnMinimise);

    const ButtonDescriptor name{"SongNameFieldOff", "SongNameFieldOn", "SongNameFieldOver", "SongNameFieldColl",
                                GetText(207), 0, BUTTON_MOMENTARY};
    songName_ = new cSongNameButton(this, &name, GetText(kDefaultSongNameText), kSongNameTextX, kSongNameTextY, 0);
    if (songName_->editField)
        songName_->editField->SetEndCallback(new TSpecificFunctor<cTrackTopBar>(this, &cTrackTopBar::OnSongNameEdited));
    children.AddChild(songName_, 12, 2, -1, this, CHILD_OWNED);

    // Unlike the buttons above, these get no listener but a child id: their presses arrive in
    // HandleMessage, which picks the screen by it.
    for (const ScreenButtonSpec& spec : kScreenButtons) {
        cInterfaceStatusButton* made = MakeStatusButton(this, spec.baseName, GetText(spec.textId), kMomentaryClick);
        children.AddChild(made, spec.x, spec.y, spec.id, this, CHILD_OWNED);
    }
    // Slot 0 belongs to id 1. A child that is missing or of another type leaves a null in its
    // slot, so users of the vector must test for it.
    screenButtons_.resize(std::size(kScreenButtons));
    for (int32_t id = TOP_MAIN_MENU; id <= TOP_CONFIGURATION; ++id)
        screenButtons_[static_cast<size_t>(id - 1)] = dynamic_cast<cInterfaceStatusButton*>(children.FindChild(id));

    // Layout and scaling work on the child list, so they come after the last AddChild; a child
    // added below would miss them.
    children.LoadLayoutFile("TrackTopBar");
    children.ScaleAll();

    // The manager holds one listener, so the previous one is deleted before its pointer is
    // overwritten. This comes last because UpdateUndoRedo uses the undo and redo buttons, which
    // must exist by then. The bar starts with an empty history.
    if (UndoManager* undo = GetGlobalScope().undoManager) {
        delete undo->listener;
        undo->listener = new TSpecificFunctor<cTrackTopBar>(this, &cTrackTopBar::UpdateUndoRedo);
        undo->Clear();
    }
}

cTrackTopBar::~cTrackTopBar()
{
    // The history outlives the bar; its listener must not call into a deleted one.
    if (GlobalScope* scope = GlobalScopeOrNull(); scope && scope->undoManager) {
        // The pointer is cleared after the delete, so that the next bar's constructor, which
        // deletes the listener it finds, does not free it twice.
        delete scope->undoManager->listener;
        scope->undoManager->listener = nullptr;
    }
}

// The data is two bytes, undo first and redo second: {1, 0} leaves undo usable and greys out redo.
// With null data the last known values are applied again.
uint32_t cTrackTopBar::UpdateUndoRedo(void*, void* data)
{
    if (const auto* bytes = static_cast<const uint8_t*>(data)) {
        canUndo_ = bytes[0];
        canRedo_ = bytes[1];
    }
    ApplyUndoRedoFlags();
    // Any edit, undo or redo may have changed curves the envelope overlay shows.
    if (cTrackArranger* arranger = parentGrid_ ? parentGrid_->GetArranger() : nullptr)
        arranger->InvalidateOverlay();
    return 0;
}

void cTrackTopBar::ApplyUndoRedoFlags()
{
    // While the pair is switched off the flags are left alone, but canUndo_ and canRedo_ have
    // already been stored, so switching it on again shows the current history.
    if (!enabled_)
        return;
    undoButton_->SetFlags(OBJ_DISABLED | OBJ_GREYED, canUndo_ == 0);
    redoButton_->SetFlags(OBJ_DISABLED | OBJ_GREYED, canRedo_ == 0);
}

void cTrackTopBar::EnableUndoRedo(bool on)
{
    // enabled_ must be set before ApplyUndoRedoFlags, which does nothing while it is 0. Switching
    // on first takes the grey from both buttons, as OBJ_GREYED belongs to both flag sets; the
    // second step then greys the one with nothing to undo or redo again.
    enabled_ = on ? 1 : 0;
    for (cInterfaceButton* button : {undoButton_, redoButton_})
        button->SetFlags(BUTTON_HOVER_ONLY | OBJ_GREYED, !on);
    if (on)
        ApplyUndoRedoFlags();
}

// At most one button is lit, since the others are cleared in the same pass. An id that matches
// none, such as 0, puts them all out.
void cTrackTopBar::HighlightScreenButton(int32_t id)
{
    for (cInterfaceStatusButton* button : screenButtons_)
        if (button)
            button->SetFlags(BUTTON_STATUS_SHOWN, button->childId == id);
}

cInterfaceStatusButton* cTrackTopBar::GetScreenButton(int32_t id) const
{
    // The range is tested before the id becomes an index: 0 would turn into a huge size_t. Callers
    // must expect null.
    if (id < TOP_MAIN_MENU || id > TOP_CONFIGURATION)
        return nullptr;
    return screenButtons_[static_cast<size_t>(id - 1)];
}

const char* cTrackTopBar::GetSongName() const
{
    return songName_->GetName();
}

void cTrackTopBar::SetSongName(const char* name)
{
    songName_->editField->SetText(name);
}

// The fonts go with the device objects, so the name field must let go of its font before it is
// drawn again.
void cTrackTopBar::OnDeviceObjectsDeleted()
{
    songName_->ForgetFont();
}

// The buttons are not updated here; that is the work of UpdateUndoRedo, the listener given to the
// manager.
uint32_t cTrackTopBar::OnUndo(void*, void*)
{
    if (UndoManager* undo = GetGlobalScope().undoManager)
        undo->Undo();
    return 0;
}

uint32_t cTrackTopBar::OnRedo(void*, void*)
{
    if (UndoManager* undo = GetGlobalScope().undoManager)
        undo->Redo();
    return 0;
}

uint32_t cTrackTopBar::OnClose(void*, void*)
{
    if (parentGrid_)
        parentGrid_->PostClose();
    return 0;
}

uint32_t cTrackTopBar::OnMinimise(void*, void*)
{
    if (parentGrid_)
        parentGrid_->Minimise();
    return 0;
}

void cTrackTopBar::HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter)
{
    // Only messages from the bar's direct children are handled here; those from deeper objects, or
    // without a sender, go to the base class and leave the arranger's selection as it is.
    if (!sender || sender->parent != this) {
        cInterfaceComponent::HandleMessage(sender, message, parameter);
        return;
    }
    // Any press on the bar ends the arranger's selection.
    if (cTrackArranger* arranger = parentGrid_ ? parentGrid_->GetArranger() : nullptr;
        arranger && !arranger->GetSelection().IsEmpty()) {
        // Clear resets just the cells on the selection's own list, so the clipboard's flags are
        // cleared separately. The mouse mode and cursor go back to idle too, as whatever was under
        // way with the selection has lost its cells.
        arranger->GetSelection().Clear();
        arranger->GetClipboard().ClearSelectionFlags();
        arranger->SetMouseMode(MOUSE_MODE_IDLE);
        if (GetGlobalScope().changeCursor)
            GetGlobalScope().changeCursor(IDC_ARROW);
    }
    // An open plugin blocks the change of screen but not the end of the selection, which has
    // already happened above.
    if (message != MSG_STATE_CHANGED || !parentGrid_ || GetPluginManager().GetOpenPluginObject())
        return;
    // The menu, file manager, CD and configuration buttons go through ToggleScreen, help and the
    // web link through SetScreen. The menu is shown only if ToggleScreen returns true.
    switch (sender->childId) {
    case TOP_MAIN_MENU:
        // The application shows the menu through the hook it registered with the root screen.
        if (parentGrid_->ToggleScreen(SCREEN_MAIN_MENU))
            parentGrid_->ShowMainMenu();
        break;
    case TOP_HELP:
        parentGrid_->SetScreen(SCREEN_HELP, false);
        break;
    case TOP_FILE_MANAGER:
        parentGrid_->ToggleScreen(SCREEN_FILE_MANAGER);
        break;
    case TOP_CD:
        parentGrid_->ToggleScreen(SCREEN_CD);
        break;
    case TOP_WEB_LINK:
        parentGrid_->SetScreen(SCREEN_WEB_LINK, false);
        break;
    case TOP_CONFIGURATION:
        parentGrid_->ToggleScreen(SCREEN_CONFIGURATION);
        break;
    default:
        break;
    }
}

// Runs when editing of the name field ends, through the callback set in the constructor, so that
// the file manager's song tab is refreshed after the name was edited.
uint32_t cTrackTopBar::OnSongNameEdited(void*, void*)
{
    if (cFileManager* files = GetFileManager())
        files->RefreshSongTab();
    return 0;
}

