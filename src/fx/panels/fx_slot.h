// cFXSlot: one of the editor's four effect slots. The effect's plug-in draws its panel in the slot; a menu of the
// effect plug-ins puts one in, a close button takes it out, and an effect is dragged from one slot to another.
// Every change is an undoable action on copies of the items, so undo never depends on what the slot holds now.
#pragma once
#include <cstdint>

#include "core/undo_action.h"
#include "ui/interface_component.h"

class FXChain;
class FXChainItem;
class cInterfaceButton;
class cInterfaceMenuList;

class cFXSlot : public cInterfaceComponent
{
public:
    cFXSlot(cInterfaceObject* parentObject, int32_t slotNumber);
    ~cFXSlot() override;

    // The effect's panel, the buttons, then the drag and drop.
    void Render(float atX, float atY) override;
    void Update();

    void SetChain(FXChain* newChain) { chain = newChain; }
    FXChain* GetChain() const { return chain; }
    void SetEnabled(bool disabled);
    // The effect of slot n (-1: this slot's) told its riff and drawn collapsed or open as the item says.
    void ShowItem(int32_t n);
    void ReadLayout(const char* nodeName, class Script& script);
    // Only effects with a name other than "None" and a riff block become rows.
    void BuildMenuRow(const char* infoText, uint32_t pluginId, uint32_t type, int32_t riffSize);
    uint32_t OpenMenu(void* sender, void* data);
    uint32_t OnMenuSelect(void* sender, void* data);
    uint32_t OnClose(void* sender, void* data);
    cInterfaceMenuList* GetMenu() const { return menu; }
    int32_t GetSlotNumber() const { return slot; }

    int32_t slot;
    cInterfaceButton* selectButton = nullptr;
    cInterfaceButton* closeButton = nullptr;
    cInterfaceMenuList* menu = nullptr; // owned
    float grab[4] = {};
    FXChain* chain = nullptr;
};

// The one carrier of an effect being dragged between slots. The item taken out of its slot is the carrier's
// until the drag ends: a drop works on copies and frees it, a drag let go elsewhere puts it back.
class cDragAndDropFX : public cInterfaceObject
{
public:
    cDragAndDropFX() : cInterfaceObject(nullptr) {}
    void Render(float atX, float atY) override;
    // The drag really started: the item leaves its slot (kept, not deleted).
    uint32_t TakeItemOut(void* sender, void* data);
    // The drag ended on a slot: the taken-out item is no longer needed.
    void FinishDrop();

    int32_t sourceSlot = -1;
    FXChainItem* item = nullptr;
    FXChain* chain = nullptr;
    uint8_t takenOut = 0;
};
cDragAndDropFX* GetFXDragCarrier();

class cFXNewItemAction : public cUndoAction
{
public:
    // Saves a copy of what the slot holds now.
    cFXNewItemAction(cFXSlot* target, uint32_t pluginId);
    ~cFXNewItemAction() override;
    void Redo() override;
    void Undo() override;
    int32_t GetSize() override;
    const char* GetName() override { return "cFXNewItemAction"; }

    FXChainItem* savedItem = nullptr; // owned
    cFXSlot* slot;
    FXChain* chain; // the chain the slot showed when the action was made
    uint32_t pluginId;

protected:
    cFXNewItemAction(cFXSlot* target);
    void PutBackSaved();
};

class cFXDeleteItemAction : public cFXNewItemAction
{
public:
    explicit cFXDeleteItemAction(cFXSlot* target);
    void Redo() override;
    const char* GetName() override { return "cFXDeleteItemAction"; }
};

class cFXChainMoveAction : public cUndoAction
{
public:
    cFXChainMoveAction(cFXSlot* target, int32_t sourceSlot, int32_t targetSlot, const FXChainItem* moved,
                       const FXChainItem* targetBefore, FXChain* chain);
    ~cFXChainMoveAction() override;
    void Redo() override;
    void Undo() override;
    int32_t GetSize() override;
    const char* GetName() override { return "cFXChainAction"; }

    int32_t source;
    FXChainItem* moved = nullptr;        // owned copy
    int32_t target;
    FXChainItem* targetBefore = nullptr; // owned copy or null
    FXChain* chain;
    cFXSlot* targetSlot;

private:
    void Apply(const FXChainItem* intoSource, const FXChainItem* intoTarget);
};
