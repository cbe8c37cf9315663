// The editor's list of FX chains, its right-click menu and its undo actions.
//
// Index:
//   [SECTION] Helpers
//   [SECTION] Rows and menu
//   [SECTION] The list
//   [SECTION] Undo actions
#include "fx/panels/fx_chain_list.h"

#include <string>

#include "core/app_settings.h"
#include "core/file_helpers.h"
#include "core/global_scope.h"
#include "core/input_state.h"
#include "core/text_ids.h"
#include "core/text_manager.h"
#include "core/tfunctor.h"
#include "core/undo_manager.h"
#include "fx/fx_chain.h"
#include "fx/fx_chain_palette.h"
#include "fx/master_fx.h"
#include "fx/panels/fx_slot.h"
#include "fx/plugin_manager.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "gfx/sprite_manager.h"
#include "song/palette.h"
#include "song/sound_clip.h"
#include "ui/interface_fonts.h"
#include "ui/interface_global.h"

namespace {

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Helpers
// ---------------------------------------------------------------------------------------------------------------

constexpr int kTextNewRow = 366;
constexpr int kTextDeleteRow = 21;
constexpr int kTextCloneRow = 380;
constexpr int kTextRenameRow = 367;
constexpr int kTextMasterRow = 369;
constexpr int kTextStudioRow = 370;
constexpr int kTextNoneRow = 371;
constexpr int kTextDeleteQuestion = 372;
constexpr int kTextConfirmTitle = 29;
constexpr uint32_t kDeleteDialogFlags = 0x21000;
constexpr int kCloneNameLength = 24;
constexpr uint32_t kContextColour = 0xFF8080FF;
// Dark on the lit highlight, as the lit buttons draw their symbols, so the chosen row reads as well as the others.
constexpr uint32_t kTextOnHighlight = 0xFF101214;

// The values are positions in the menu, 0 to 3, and must follow the order of the rows array in
// cFXChainListMenu, because OpenMenu fetches entries by them.
enum ChainMenuRow : size_t { ROW_NEW, ROW_DELETE, ROW_CLONE, ROW_RENAME };

// Takes an action whose change is already made. Without an undo manager the action is deleted at
// once, which drops its holds; the change stays but cannot be undone.
void Record(cUndoAction* action)
{
    if (UndoManager* undo = GetGlobalScope().undoManager)
        undo->AddAction(action, false);
    else
        delete action;
}

// A holder more of a chain, so it outlives its palette listing while an action needs it.
void Hold(FXChain* chain)
{
    if (chain)
        ++chain->referenceCount;
}

// The counterpart of Hold. With a palette bound the release goes through it; otherwise the count
// is lowered here and the chain is released when it reaches zero.
void Drop(FXChain* chain)
{
    if (!chain)
        return;
    if (FXChainPalette* palette = GetFXChainPalette())
        palette->Release(chain);
    else if (--chain->referenceCount == 0)
        chain->Release();
}

// The question's text with the chain's name and the count put in: the name is the user's, so it is never read
// as a format.
std::string DeleteQuestion(const std::string& name, uint32_t clips)
{
    const char* text = GetText(kTextDeleteQuestion);
    std::string line = text ? text : "";
    std::string out;
    // Inserted text goes straight to out and is not scanned again. With the text "Delete %s? %d",
    // the name "A%d" and 3 clips, the result is "Delete A%d? 3". Any other percent sign is copied
    // as it stands.
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '%' && i + 1 < line.size() && (line[i + 1] == 's' || line[i + 1] == 'd')) {
            out += line[i + 1] == 's' ? name : std::to_string(clips);
            ++i;
            continue;
        }
        out += line[i];
    }
    return out;
}

// Counts clips listed in the clip palette only; an open clip that is not listed there does not add
// to the number. Without a clip palette the result is 0.
uint32_t CountClipsUsing(const FXChain* chain)
{
    uint32_t count = 0;
    if (const Palette<SoundClip>* clips = GetGlobalScope().clipPalette) {
        for (const SoundClip* clip : clips->GetEntries())
            count += clip->fxChain == chain ? 1 : 0;
    }
    return count;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Rows and menu
// ---------------------------------------------------------------------------------------------------------------

cFXChainListEntry::cFXChainListEntry(cInterfaceList* list, const char* text, FXChain* chain)
    : cListEntry(list, text, nullptr, chain, LIST_DATA_BORROWED)
{
}

void cFXChainListEntry::RenderItem(float atX, float atY, bool selected, bool contextRow)
{
    x = atX;
    y = atY;
    GlobalScope& scope = GetGlobalScope();
    static Sprite* highlight = nullptr;
    static const void* from = nullptr;
    // The sprite is shared by all rows and looked up again only when the sprite manager is a
    // different one, so drawing a row normally costs no search by name. A failed search is kept as
    // null in the same way.
    if (from != scope.spriteManager) {
        highlight = scope.spriteManager ? scope.spriteManager->FindSprite("PlugInSelected", true) : nullptr;
        from = scope.spriteManager;
    }
    if (selected && highlight)
        highlight->Draw(atX, atY, kWhiteColour);
    if (Font* font = FindInterfaceFont("Goth_15pt"))
        font->DrawText(atX + scope.resolution.ScaledX(6.0f), atY - 1.0f, text.c_str(),
                       selected ? kTextOnHighlight : contextRow ? kContextColour : kWhiteColour, 0);
}

cFXChainListMenu::cFXChainListMenu(cFXChainList* list)
    : cInterfaceMenu("FXChainMenu", FindInterfaceFont("Goth_15pt")), owner(list)
{
    const AppSettings* settings = GetGlobalScope().appSettings;
    const float offsetY = settings ? settings->GetMenuTextOffsetY() : 0.0f;
    const struct
    {
        int text;
        uint32_t (cFXChainList::*action)(void*, void*);
    } rows[] = {{kTextNewRow, &cFXChainList::OnNew},
                {kTextDeleteRow, &cFXChainList::OnAskDelete},
                {kTextCloneRow, &cFXChainList::OnClone},
                {kTextRenameRow, &cFXChainList::OnRename}};
    // Each row gets a functor of its own that calls back into the list.
    for (const auto& row : rows) {
        const char* text = GetText(row.text);
        const MenuEntryDescriptor descriptor{text ? text : "", new TSpecificFunctor<cFXChainList>(list, row.action),
                                             0, 0, 0, 0, 0.0f, offsetY, 0.0f};
        AddEntry(&descriptor);
    }
}

// Closing the menu without a choice must also take the mark off the row that was right-clicked,
// which the list keeps in contextRow.
void cFXChainListMenu::OnCancel()
{
    if (owner)
        owner->ClearContextRow(this, nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The list
// ---------------------------------------------------------------------------------------------------------------

cFXChainList::cFXChainList(cInterfaceObject* parentObject, float listWidth, float listHeight, Font* rowFont,
                           uint32_t listFlags)
    : cInterfaceListSingle(parentObject, listWidth, listHeight, rowFont, listFlags | LIST_RIGHT_KEEPS_SELECTION)
{
    GlobalScope& scope = GetGlobalScope();
    textColour = kWhiteColour;
    selectedTextColour = kWhiteColour;
    if (rowFont)
        SetRowHeight(rowFont->lineHeight);
    // The extra row covers one that is only partly in view: a height of 200 with rows of 18 gives
    // 11 whole rows, so 12 are drawn. The test above keeps a missing font's zero height out of the
    // division.
    if (rowHeight > 0.0f)
        SetVisibleRows(static_cast<int32_t>(height / rowHeight) + 1);
    rowSprite_ = scope.spriteManager ? scope.spriteManager->FindSprite("PlugInBG", true) : nullptr;
    // The song's palette always has a chain to choose.
    if (FXChainPalette* palette = GetFXChainPalette(); palette && palette->GetCount() == 0)
        palette->Add(new FXChain);
    mode_ = FXLIST_CLIP;
    Refresh();
    // The list is its own parent, and HandleMessage accordingly acts on messages whose sender is
    // the list itself.
    parent = this;
    menu_ = new cFXChainListMenu(this);
}

cFXChainList::~cFXChainList()
{
    // The popup holder may still refer to the menu, so it has to forget it before the menu is
    // deleted.
    if (cPopupMenuHolder* holder = GetGlobalScope().popupMenuHolder)
        holder->Forget(menu_);
    delete menu_;
}

// Compares pointers only, so it can also be asked about a chain that may be gone. In clip mode
// null finds row 0, the row for no chain; -1 means the chain is not listed.
int32_t cFXChainList::RowOf(const FXChain* chain) const
{
    for (int32_t row = 0; row < GetEntryCount(); ++row) {
        if (static_cast<const cFXChainListEntry*>(entries[static_cast<size_t>(row)])->GetChain() == chain)
            return row;
    }
    return -1;
}

void cFXChainList::Refresh()
{
    // The selection is remembered as a chain, not as a row, because Clear deletes the entries and
    // rows may shift. If the chain of row 3 is selected and the one in row 1 has gone, the
    // selection moves to row 2.
    FXChain* selected = nullptr;
    if (const auto* entry = static_cast<const cFXChainListEntry*>(GetSelectedEntry()))
        selected = entry->GetChain();
    Clear(true);
    // The row without a chain comes first, so palette chains start at row 1; the tests for a row
    // above 0 elsewhere in the list depend on this.
    AddEntry(new cFXChainListEntry(this, GetText(kTextNoneRow), nullptr));
    if (const FXChainPalette* palette = GetFXChainPalette()) {
        for (FXChain* chain : palette->GetEntries())
            AddEntry(new cFXChainListEntry(this, chain->GetName().c_str(), chain));
    }
    const int32_t row = RowOf(selected);
    selection = row < 0 ? 0 : row;
    UpdateScrollBar();
}

// Clip mode lists the whole palette. The other modes show one row for one chain, select it and
// pass it straight to the slots, without touching the open clip.
void cFXChainList::SetMode(int32_t mode)
{
    mode_ = mode;
    contextRow = -1;
    if (mode == FXLIST_CLIP) {
        Refresh();
        return;
    }
    Clear(true);
    FXChain* chain = nullptr;
    if (mode == FXLIST_MASTER) {
        MasterFX* master = GetMasterFX();
        // The name is reset before the chain is shown, so whatever reads it from here on gets the
        // standard one.
        if (master)
            master->ResetName();
        chain = master;
        AddEntry(new cFXChainListEntry(this, GetText(kTextMasterRow), chain));
    } else {
        chain = studioChain_;
        AddEntry(new cFXChainListEntry(this, GetText(kTextStudioRow), chain));
    }
    selection = 0;
    UpdateScrollBar();
    ShowChain(chain);
}

// Hands the chain to each attached slot panel; null leaves the panels without one. Until the
// panels are attached there is nothing to do.
void cFXChainList::ShowChain(FXChain* chain)
{
    if (!slots_)
        return;
    for (int32_t n = 0; n < FXChain::kSlots; ++n) {
        if (cFXSlot* slot = slots_[n]) {
            slot->SetEnabled(chain == nullptr);
            slot->SetChain(chain);
            slot->ShowItem(-1);
        }
    }
}

void cFXChainList::SelectClipChain(const SoundClip* clip)
{
    // No clip, a clip without a chain and a chain that is not listed all end at row 0.
    const int32_t row = clip && clip->fxChain ? RowOf(clip->fxChain) : 0;
    SetSelection(row < 0 ? 0 : row, 0);
}

FXChain* cFXChainList::GetContextChain() const
{
    // Both -1, no marked row, and 0, the row without a chain, give null, so delete and clone have
    // nothing to act on there.
    if (contextRow <= 0)
        return nullptr;
    const auto* entry = static_cast<const cFXChainListEntry*>(EntryAt(contextRow));
    return entry ? entry->GetChain() : nullptr;
}

void cFXChainList::Render(float atX, float atY)
{
    if (mode_ != FXLIST_CLIP)
        contextRow = -1;
    if (rowSprite_) {
        // The row backgrounds are drawn before the base class draws the entries, so the texts end
        // up on top. Rows without an entry get one too.
        for (int32_t row = 0; row < visibleRows; ++row)
            rowSprite_->Draw(atX + rowOffsetX, atY + rowOffsetY + static_cast<float>(row) * rowHeight, kWhiteColour);
    }
    cInterfaceListSingle::Render(atX, atY);
    InputState& input = GetGlobalScope().inputState;
    // While an effect is being dragged, drawing the list withdraws the permission to drop, with no
    // test of where the pointer is.
    if (input.dragObject && input.dragKind == DRAG_EFFECT)
        input.dropAllowed = 0;
}

void cFXChainList::OpenMenu()
{
    // New works anywhere in the list; delete, clone and rename need a chain under the pointer. The
    // flags are set or cleared at every opening, since the same menu object is used again.
    const bool onChain = contextRow > 0;
    for (size_t row : {ROW_DELETE, ROW_CLONE, ROW_RENAME}) {
        if (cMenuEntry* entry = menu_->GetEntry(row))
            entry->SetFlags(OBJ_DISABLED | OBJ_GREYED, !onChain);
    }
    if (cPopupMenuHolder* holder = GetGlobalScope().popupMenuHolder)
        holder->Open(this, menu_, -1.0f, -1.0f);
}

void cFXChainList::HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter)
{
    if (sender != this) {
        cInterfaceListSingle::HandleMessage(sender, message, parameter);
        return;
    }
    switch (message) {
    case MSG_SELECTION_CHANGED: {
        const auto* entry = static_cast<const cFXChainListEntry*>(GetSelectedEntry());
        FXChain* chain = entry ? entry->GetChain() : nullptr;
        if (mode_ == FXLIST_CLIP) {
            // Choosing a row assigns its chain to the open clip; row 0 assigns null and so removes
            // the clip's chain.
            if (SoundClip* clip = GetPluginManager().GetOpenClip())
                clip->SetFXChain(chain);
        }
        ShowChain(chain);
        return;
    }
    case MSG_ENTRY_CLICKED:
        if (mode_ == FXLIST_CLIP)
            Record(new cListSelectAction(this));
        return;
    case MSG_ENTRY_RIGHT_CLICKED:
        if (mode_ == FXLIST_CLIP && GetPluginManager().GetOpenClip())
            OpenMenu();
        return;
    case MSG_ENTRY_RENAMED: {
        FXChain* chain = nullptr;
        if (const auto* entry = static_cast<const cFXChainListEntry*>(EntryAt(renameRow)))
            chain = entry->GetChain();
        // The message carries the new name as a pointer. The action copies it, so the text need
        // not outlive this call.
        const char* text = reinterpret_cast<const char*>(parameter);
        if (chain && text) {
            auto* action = new cFXChainRenameAction(this, chain, text);
            action->Redo();
            Record(action);
        }
        contextRow = -1;
        return;
    }
    default:
        cInterfaceListSingle::HandleMessage(sender, message, parameter);
        return;
    }
}

// Serves both the cancelled menu and the refused delete question, so it drops the chain waiting
// for deletion along with the marked row.
uint32_t cFXChainList::ClearContextRow(void*, void*)
{
    contextRow = -1;
    chainToDelete_ = nullptr;
    return 0;
}

uint32_t cFXChainList::OnNew(void*, void*)
{
    auto* action = new cFXChainNewAction(this);
    action->Redo();
    Record(action);
    contextRow = -1;
    return 0;
}

uint32_t cFXChainList::OnAskDelete(void*, void*)
{
    FXChain* chain = GetContextChain();
    if (!chain)
        return 0;
    // The chain is remembered without a hold while the question is open, which is why
    // OnDeleteConfirmed looks it up again before using it.
    chainToDelete_ = chain;
    const std::string question = DeleteQuestion(chain->GetName(), CountClipsUsing(chain));
    cInterfaceGlobal* root = GetInterfaceRoot();
    // With no interface root there is nowhere to ask, so the deletion goes ahead at once.
    if (!root) {
        OnDeleteConfirmed(this, nullptr);
        return 0;
    }
    root->ShowMessage(GetText(kTextConfirmTitle), question.c_str(), kDeleteDialogFlags,
                      new TSpecificFunctor<cFXChainList>(this, &cFXChainList::OnDeleteConfirmed),
                      new TSpecificFunctor<cFXChainList>(this, &cFXChainList::ClearContextRow), false);
    return 0;
}

uint32_t cFXChainList::OnDeleteConfirmed(void*, void*)
{
    FXChain* chain = chainToDelete_;
    chainToDelete_ = nullptr;
    // The chain may have left the list since the question was asked. RowOf only compares the
    // pointer, and a result above 0 shows that it is still a listed chain.
    if (chain && RowOf(chain) > 0) {
        auto* action = new cFXChainDeleteAction(this, chain);
        action->Redo();
        Record(action);
    }
    contextRow = -1;
    return 0;
}

uint32_t cFXChainList::OnClone(void*, void*)
{
    if (FXChain* source = GetContextChain()) {
        auto* action = new cFXChainCloneAction(this, source);
        action->Redo();
        Record(action);
    }
    contextRow = -1;
    return 0;
}

uint32_t cFXChainList::OnRename(void*, void*)
{
    // Row 0 has no chain to rename, so the smallest row is 1; a contextRow of -1 also leads there.
    BeginRename(std::max(contextRow, 1));
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Undo actions
// ---------------------------------------------------------------------------------------------------------------

cFXChainAction::cFXChainAction(cFXChainList* list) : list_(list)
{
    size = 40;
}

// Rebuilds the rows after a palette change. In the master and studio modes the list is left alone,
// since SetMode refreshes it on the return to clip mode. With null the selection stays on the
// chain that Refresh found again.
void cFXChainAction::Refill(const FXChain* select)
{
    if (!list_ || list_->GetMode() != FXLIST_CLIP)
        return;
    list_->Refresh();
    if (select) {
        const int32_t row = list_->RowOf(select);
        list_->SetSelection(row < 0 ? 0 : row, 0);
        list_->EnsureVisible(list_->selection);
    }
}

namespace {

// Null stands for the row without a chain as well as for a missing list or entry; callers treat
// them all as nothing selected.
FXChain* ChainOfRow(const cFXChainList* list, int32_t row)
{
    const auto* entry = static_cast<const cFXChainListEntry*>(list ? list->EntryAt(row) : nullptr);
    return entry ? entry->GetChain() : nullptr;
}

} // namespace

cListSelectAction::cListSelectAction(cFXChainList* list)
    : list_(list), newChain_(ChainOfRow(list, list->selection)), oldChain_(ChainOfRow(list, list->previousSelection))
{
    // Both chains are held, so the pointers stay valid in the undo history even after a chain is
    // deleted from the palette.
    Hold(newChain_);
    Hold(oldChain_);
    size = 20;
}

cListSelectAction::~cListSelectAction()
{
    Drop(newChain_);
    Drop(oldChain_);
}

void cListSelectAction::Select(FXChain* chain)
{
    if (!list_)
        return;
    // A chain that is not listed at the moment falls back to row 0, as null does.
    const int32_t row = chain ? list_->RowOf(chain) : 0;
    list_->SetSelection(row < 0 ? 0 : row, 0);
}

void cListSelectAction::Redo()
{
    Select(newChain_);
}

void cListSelectAction::Undo()
{
    Select(oldChain_);
}

cFXChainNewAction::cFXChainNewAction(cFXChainList* list) : cFXChainAction(list) {}

cFXChainNewAction::~cFXChainNewAction()
{
    Drop(chain_);
    Drop(selectedBefore_);
}

void cFXChainNewAction::Redo()
{
    FXChainPalette* palette = GetFXChainPalette();
    if (!palette)
        return;
    // Redo can run many times; dropping the earlier hold first keeps it at one hold for one
    // remembered chain.
    Drop(selectedBefore_);
    selectedBefore_ = ChainOfRow(list_, list_ ? list_->selection : 0);
    Hold(selectedBefore_);
    // The chain is made once, on the first run. A later redo lists the same object again, so other
    // actions that point to it still match.
    if (!chain_) {
        chain_ = new FXChain;
        chain_->SetName(GetText(TEXT_NEW_FX_CHAIN));
        Hold(chain_);
    }
    palette->Add(chain_);
    Refill(chain_);
}

void cFXChainNewAction::Undo()
{
    FXChainPalette* palette = GetFXChainPalette();
    if (!palette || !chain_ || palette->IndexOf(chain_) < 0)
        return;
    // The palette's listing goes; the action's hold keeps the chain for a redo.
    palette->Erase(chain_);
    // The count that belonged to the listing is taken off by hand beside Erase.
    --chain_->referenceCount;
    Refill(selectedBefore_);
    // For Refill null means keep the selection, so going back to the row without a chain needs a
    // call of its own.
    if (!selectedBefore_ && list_)
        list_->SetSelection(0, 0);
}

cFXChainDeleteAction::cFXChainDeleteAction(cFXChainList* list, FXChain* chain) : cFXChainAction(list), chain_(chain)
{
    Hold(chain_);
}

// Gives back the holds on the gathered clips. It runs before each new gathering and at
// destruction, so a clip is not held twice for one action.
void cFXChainAction::LetGoOfClips()
{
    Palette<SoundClip>* palette = GetGlobalScope().clipPalette;
    for (SoundClip* clip : clips_) {
        if (palette)
            palette->Release(clip);
    }
    clips_.clear();
}

cFXChainDeleteAction::~cFXChainDeleteAction()
{
    LetGoOfClips();
    Drop(selectedBefore_);
    Drop(chain_);
}

void cFXChainDeleteAction::Redo()
{
    FXChainPalette* palette = GetFXChainPalette();
    if (!palette || !chain_ || palette->IndexOf(chain_) < 0)
        return;
    // The position must be read before Erase, so that undo can put the chain back in its old place
    // among the others.
    position_ = palette->IndexOf(chain_);
    Drop(selectedBefore_);
    selectedBefore_ = ChainOfRow(list_, list_ ? list_->selection : 0);
    Hold(selectedBefore_);
    // Every clip that used the chain lets go of it first, so none points at a chain that is gone; each is held,
    // so undo can give it back.
    LetGoOfClips();
    // The clips are gathered in one pass and changed in a second, so the palette is not being
    // walked while SetFXChain runs.
    if (Palette<SoundClip>* clips = GetGlobalScope().clipPalette) {
        for (SoundClip* clip : clips->GetEntries()) {
            if (clip->fxChain == chain_) {
                ++clip->referenceCount;
                clips_.push_back(clip);
            }
        }
    }
    for (SoundClip* clip : clips_)
        clip->SetFXChain(nullptr);
    // A new clip open in the editor is in no palette yet; it lets go of the chain too.
    if (SoundClip* open = GetPluginManager().GetOpenClip(); open && open->fxChain == chain_)
        open->SetFXChain(nullptr);
    palette->Erase(chain_);
    // Takes off the listing's count but never the last one, which is the action's own hold: 2
    // becomes 1, while 1 stays 1.
    if (chain_->referenceCount > 1)
        --chain_->referenceCount;
    // Worked out after the gathering because it depends on the number of clips: three clips give
    // 40 + 12 plus the chain's size.
    size = 40 + 4 * static_cast<int32_t>(clips_.size()) + static_cast<int32_t>(chain_->GetSize());
    // The deleted chain has no row any more, so if it was the selected one, Refill gets null and
    // row 0 is chosen below.
    Refill(selectedBefore_ == chain_ ? nullptr : selectedBefore_);
    if ((selectedBefore_ == chain_ || !selectedBefore_) && list_)
        list_->SetSelection(0, 0);
}

void cFXChainDeleteAction::Undo()
{
    FXChainPalette* palette = GetFXChainPalette();
    if (!palette || !chain_ || palette->IndexOf(chain_) >= 0)
        return;
    // The chain is listed again before the clips and the selection return to it; Refill could not
    // find its row otherwise. The clips stay held until the next redo or the end of the action.
    palette->InsertAt(chain_, position_);
    for (SoundClip* clip : clips_)
        clip->SetFXChain(chain_);
    Refill(selectedBefore_);
    if (!selectedBefore_ && list_)
        list_->SetSelection(0, 0);
}

cFXChainCloneAction::cFXChainCloneAction(cFXChainList* list, FXChain* source) : cFXChainAction(list)
{
    clone_ = new FXChain;
    // The contents are copied once, when the action is built, so a redo brings back this same
    // clone even if the source has changed since.
    if (source)
        clone_->Assign(*source);
    std::string name = source ? source->GetName() : clone_->GetName();
    // The name is changed in place and then set on the clone, with 24 passed as the length limit;
    // the source keeps its own name.
    NextNumberedName(name, kCloneNameLength);
    clone_->SetName(name);
    Hold(clone_);
    size = 40 + static_cast<int32_t>(clone_->GetSize());
}

cFXChainCloneAction::~cFXChainCloneAction()
{
    Drop(clone_);
}

void cFXChainCloneAction::Redo()
{
    FXChainPalette* palette = GetFXChainPalette();
    if (!palette || !clone_)
        return;
    // The view is saved before the clone is added, since Refill moves the selection and may
    // scroll.
    if (list_)
        list_->GetViewState(&savedView_);
    palette->Add(clone_);
    Refill(clone_);
}

void cFXChainCloneAction::Undo()
{
    FXChainPalette* palette = GetFXChainPalette();
    if (!palette || !clone_ || palette->IndexOf(clone_) < 0)
        return;
    palette->Erase(clone_);
    --clone_->referenceCount;
    // The rows are rebuilt first, so that the saved view is applied to a list without the clone.
    // The last call then selects the restored row through SetSelection.
    Refill(nullptr);
    if (list_) {
        list_->SetViewState(savedView_);
        list_->SetSelection(list_->selection, 0);
    }
}

// The old name is read from the chain here, so the action must be built before the chain is
// renamed. Both names are copies.
cFXChainRenameAction::cFXChainRenameAction(cFXChainList* list, FXChain* chain, const char* newName)
    : cFXChainAction(list), chain_(chain), newName_(newName ? newName : ""), oldName_(chain ? chain->GetName() : "")
{
    Hold(chain_);
    size = 84 + static_cast<int32_t>(newName_.capacity());
}

cFXChainRenameAction::~cFXChainRenameAction()
{
    Drop(chain_);
}

void cFXChainRenameAction::Redo()
{
    if (!chain_)
        return;
    // SetName cuts the name to 255 characters, so the chain may hold less than newName_.
    chain_->SetName(newName_);
    // The rows were built with the old name, so they are made again; the chain itself is the same,
    // so the selection stays on it.
    Refill(nullptr);
}

void cFXChainRenameAction::Undo()
{
    if (!chain_)
        return;
    chain_->SetName(oldName_);
    Refill(nullptr);
}
