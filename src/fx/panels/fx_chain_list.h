// cFXChainList: the editor's list of FX chains. In clip mode it lists a "None" row and the chains of the song's
// FX-chain palette, and the clip open in the editor takes the chain of the row chosen; in the master-effects panel
// and the sample studio it shows one fixed row. A right-click menu creates, deletes, clones and renames chains;
// each edit of the list is an undoable action that holds the chain itself (a counted reference), never a row
// index, so an action stays right whatever else was edited in between.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/undo_action.h"
#include "ui/interface_list.h"
#include "ui/interface_menu.h"

class FXChain;
class SoundClip;
class Sprite;
class cFXSlot;

// Which rows the list shows.
enum FXChainListMode : int32_t {
    FXLIST_CLIP = 0,
    FXLIST_MASTER = 1,
    FXLIST_SAMPLE_STUDIO = 2,
};

class cFXChainListEntry : public cListEntry
{
public:
    cFXChainListEntry(cInterfaceList* list, const char* text, FXChain* chain);
    void RenderItem(float atX, float atY, bool selected, bool contextRow) override;
    FXChain* GetChain() const { return static_cast<FXChain*>(userData); }
};

class cFXChainList;

class cFXChainListMenu : public cInterfaceMenu
{
public:
    explicit cFXChainListMenu(cFXChainList* list);
    void OnCancel() override;
    void OnSelect(cMenuEntry*) override {}

    cFXChainList* owner;
};

class cFXChainList : public cInterfaceListSingle
{
public:
    cFXChainList(cInterfaceObject* parentObject, float listWidth, float listHeight, Font* rowFont, uint32_t listFlags);
    ~cFXChainList() override;

    void Render(float atX, float atY) override;
    void HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter) override;
    // Clip mode's rows from the palette; the selection stays on the chain it was on.
    void Refresh() override;
    void SetMode(int32_t mode);
    int32_t GetMode() const { return mode_; }
    // The four slots follow the chain (null: none, the slots disabled).
    void ShowChain(FXChain* chain);
    // The row of the clip's chain (row 0 when it has none or it is not listed), with the selection message.
    void SelectClipChain(const SoundClip* clip);
    void SetSlots(cFXSlot** editorSlots) { slots_ = editorSlots; }
    // The row that shows the chain; -1 when none.
    int32_t RowOf(const FXChain* chain) const;
    // The chain the fixed row shows in sample-studio mode.
    void SetStudioChain(FXChain* chain) { studioChain_ = chain; }
    cFXChainListMenu* GetMenu() const { return menu_; }

    uint32_t OnNew(void* sender, void* data);
    uint32_t OnAskDelete(void* sender, void* data);
    uint32_t OnClone(void* sender, void* data);
    uint32_t OnRename(void* sender, void* data);
    uint32_t OnDeleteConfirmed(void* sender, void* data);
    uint32_t ClearContextRow(void* sender, void* data);
    // The chain of the row right-clicked last; null for none or the "None" row.
    FXChain* GetContextChain() const;
    // The chain the delete question was asked about.
    FXChain* GetChainToDelete() const { return chainToDelete_; }

private:
    void OpenMenu();

    cFXSlot** slots_ = nullptr;
    int32_t mode_ = FXLIST_CLIP;
    Sprite* rowSprite_ = nullptr;
    FXChain* studioChain_ = nullptr;
    FXChain* chainToDelete_ = nullptr;
    cFXChainListMenu* menu_ = nullptr; // owned
};

// The chain actions' base: the clips whose chain an action changed.
class cFXChainAction : public cUndoAction
{
public:
    explicit cFXChainAction(cFXChainList* list);
    const char* GetName() override { return "cFXChainAction"; }

protected:
    cFXChainList* list_;
    std::vector<SoundClip*> clips_; // each counted while the action holds it
    // The list shows the palette again, keeping the view or selecting the chain.
    void Refill(const FXChain* select);
    // The holds on the remembered clips given back.
    void LetGoOfClips();
};

class cListSelectAction : public cUndoAction
{
public:
    // The list's selection now and the one before it; the chains they showed are what is restored.
    explicit cListSelectAction(cFXChainList* list);
    ~cListSelectAction() override;
    void Redo() override;
    void Undo() override;
    const char* GetName() override { return "cListSelectAction"; }

private:
    void Select(FXChain* chain);
    cFXChainList* list_;
    FXChain* newChain_; // counted; null: the "None" row
    FXChain* oldChain_; // counted
};

class cFXChainNewAction : public cFXChainAction
{
public:
    explicit cFXChainNewAction(cFXChainList* list);
    ~cFXChainNewAction() override;
    void Redo() override;
    void Undo() override;

private:
    FXChain* chain_ = nullptr; // counted while the action holds it
    FXChain* selectedBefore_ = nullptr;
};

class cFXChainDeleteAction : public cFXChainAction
{
public:
    cFXChainDeleteAction(cFXChainList* list, FXChain* chain);
    ~cFXChainDeleteAction() override;
    void Redo() override;
    void Undo() override;

private:
    FXChain* chain_;    // counted: the very chain comes back on undo
    int32_t position_ = -1;
    FXChain* selectedBefore_ = nullptr;
};

class cFXChainCloneAction : public cFXChainAction
{
public:
    cFXChainCloneAction(cFXChainList* list, FXChain* source);
    ~cFXChainCloneAction() override;
    void Redo() override;
    void Undo() override;

private:
    FXChain* clone_ = nullptr; // counted
    ListViewState savedView_{};
};

class cFXChainRenameAction : public cFXChainAction
{
public:
    cFXChainRenameAction(cFXChainList* list, FXChain* chain, const char* newName);
    ~cFXChainRenameAction() override;
    void Redo() override;
    void Undo() override;

private:
    FXChain* chain_; // counted
    std::string newName_;
    std::string oldName_;
};
