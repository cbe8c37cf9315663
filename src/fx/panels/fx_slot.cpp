// The editor's FX slots, the carrier of an effect dragged between them, and their undo actions.
//
// Index:
//   [SECTION] Helpers
//   [SECTION] The slot
//   [SECTION] Drag and drop
//   [SECTION] Undo actions
#include "fx/panels/fx_slot.h"

#include <cstring>

#include "core/app_settings.h"
#include "core/global_scope.h"
#include "core/input_state.h"
#include "core/script.h"
#include "core/text_manager.h"
#include "core/tfunctor.h"
#include "core/undo_manager.h"
#include "fx/fx_chain.h"
#include "fx/plugin_manager.h"
#include "gfx/sprite.h"
#include "gfx/sprite_manager.h"
#include "ui/interface_button.h"
#include "ui/interface_control.h"
#include "ui/interface_menu.h"

namespace {

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Helpers
// ---------------------------------------------------------------------------------------------------------------

constexpr int kTextSelectTip = 373;
// These numbers are indexes into the text table: the constructor passes them to GetText for the
// tool tips of the two buttons.
constexpr int kTextCloseTip = 374;
constexpr int32_t kMenuRows = 5;
constexpr float kSlotWidth = 367.0f;
constexpr float kSlotHeight = 56.0f;
constexpr const char* kPassThroughName = "None";

// A column's layout in unscaled design pixels. The grab strip is left, top, right, bottom,
// measured from the slot's own corner; the constructor copies and scales it, and Update tests the
// mouse against it.
struct SlotLayout
{
    float grab[4];
    float selectX, selectY;
    float closeX, closeY;
};
// The left column's buttons sit at the slot's right end, the right column's at its left end.
constexpr SlotLayout kLeftLayout{{28.0f, 0.0f, 299.0f, 13.0f}, 327.0f, 3.0f, 347.0f, 3.0f};
// The strip starts at 41 because the buttons stand at 2 and 22 here. In the left column they start
// at 327, beyond the strip's right edge of 299, so a press on a button does not begin a drag.
constexpr SlotLayout kRightLayout{{41.0f, 0.0f, 299.0f, 13.0f}, 2.0f, 3.0f, 22.0f, 3.0f};

// One carrier serves all slots, since only one effect is dragged at a time. The first slot built
// makes it and the last one destroyed deletes it, so it is null while no slot exists.
cDragAndDropFX* g_carrier = nullptr;
TFunctor* g_takeItemOut = nullptr;
int g_slotsAlive = 0;

// Gives the action away: the undo manager takes it, or it is deleted at once when there is none,
// so the caller must not touch it afterwards. Callers make the change themselves before they
// record it.
void Record(cUndoAction* action)
{
    if (UndoManager* undo = GetGlobalScope().undoManager)
        undo->AddAction(action, false);
    else
        delete action;
}

// Null stands for an empty slot, and an item without a riff counts as empty too. The copy is
// tested again because it can lack a riff even when its source has one. The caller owns the
// result.
FXChainItem* CopyOf(const FXChainItem* item)
{
    if (!item || !item->HasRiff())
        return nullptr;
    auto* copy = new FXChainItem(*item);
    if (!copy->HasRiff()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// The slot of the editor that shows the chain, shown again; the actions work on the chain, not on what a slot
// shows now.
void ShowSlotsOf(const FXChain* chain)
{
    // Slots that show another chain by now are passed over, so an undo changes its own chain
    // without disturbing the panels on screen.
    PluginManager& plugins = GetPluginManager();
    for (int32_t n = 0; n < FXChain::kSlots; ++n) {
        if (cFXSlot* slot = plugins.GetSlot(n); slot && slot->GetChain() == chain)
            slot->ShowItem(-1);
    }
}

} // namespace

cDragAndDropFX* GetFXDragCarrier()
{
    return g_carrier;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The slot
// ---------------------------------------------------------------------------------------------------------------

cFXSlot::cFXSlot(cInterfaceObject* parentObject, int32_t slotNumber) : cInterfaceComponent(parentObject), slot(slotNumber)
{
    const cResolution& resolution = GetGlobalScope().resolution;
    // Slots 0 and 1 form the left column, 2 and 3 the right one. The rectangle is copied first
    // because ScaleRect works in place and the layout is a shared constant.
    const SlotLayout& layout = slot < 2 ? kLeftLayout : kRightLayout;
    std::memcpy(grab, layout.grab, sizeof(grab));
    resolution.ScaleRect(grab);

    const ButtonDescriptor select{"SmallCompPluginSelectOff", "SmallCompPluginSelectOn", "SmallCompPluginSelectOver",
                                  "SmallCompPluginColl", GetText(kTextSelectTip), 0, BUTTON_MOMENTARY};
    selectButton = new cInterfaceButton(this, &select);
    selectButton->SetListener(new TSpecificFunctor<cFXSlot>(this, &cFXSlot::OpenMenu), 0);
    children.AddChild(selectButton, layout.selectX, layout.selectY, -1, this, CHILD_OWNED);
    const ButtonDescriptor close{"SmallCompPluginCloseOff", "SmallCompPluginCloseOn", "SmallCompPluginCloseOver",
                                 "SmallCompPluginColl", GetText(kTextCloseTip), 0, BUTTON_MOMENTARY};
    closeButton = new cInterfaceButton(this, &close);
    closeButton->SetListener(new TSpecificFunctor<cFXSlot>(this, &cFXSlot::OnClose), 0);
    children.AddChild(closeButton, layout.closeX, layout.closeY, -1, this, CHILD_OWNED);

    menu = new cInterfaceMenuList(this, kMenuRows);
    PluginManager& plugins = GetPluginManager();
    const char* name = nullptr;
    uint32_t id = 0;
    uint32_t type = 0;
    int32_t riffSize = 0;
    // The walk ends at the first result other than S_OK. Every plug-in is offered to BuildMenuRow,
    // which does the filtering, so the menu can end up empty.
    for (HRESULT found = plugins.GetFirstPlugin(&name, &id, &type, &riffSize); found == S_OK;
         found = plugins.GetNextPlugin(&name, &id, &type, &riffSize))
        BuildMenuRow(name, id, type, riffSize);

    width = resolution.ScaledX(kSlotWidth);
    height = resolution.ScaledY(kSlotHeight);
    // The functor is bound to this carrier, so the two are made together and must be deleted
    // together.
    if (!g_carrier) {
        g_carrier = new cDragAndDropFX;
        g_takeItemOut = new TSpecificFunctor<cDragAndDropFX>(g_carrier, &cDragAndDropFX::TakeItemOut);
    }
    ++g_slotsAlive;
    // The buttons were added at design-pixel places, so the scaling has to follow both AddChild
    // calls.
    children.ScaleAll();
}

cFXSlot::~cFXSlot()
{
    // The popup holder may still point at this menu, so it lets go before the menu is deleted. The
    // input state does the same below for the carrier, in case a drag is running when the last
    // slot goes.
    if (cPopupMenuHolder* holder = GetGlobalScope().popupMenuHolder)
        holder->Forget(menu);
    delete menu;
    if (--g_slotsAlive == 0) {
        GetGlobalScope().inputState.ForgetDragObject(g_carrier);
        delete g_carrier;
        g_carrier = nullptr;
        delete g_takeItemOut;
        g_takeItemOut = nullptr;
    }
}

void cFXSlot::BuildMenuRow(const char* infoText, uint32_t pluginId, uint32_t type, int32_t riffSize)
{
    // An effect without a riff block has nothing to keep in a chain; the pass-through "None" is no effect.
    if (type != PLUGIN_TYPE_EFFECT || riffSize < 1 || !infoText || std::strcmp(infoText, kPassThroughName) == 0)
        return;
    const AppSettings* settings = GetGlobalScope().appSettings;
    // The plug-in's id travels with the row and comes back as the data of OnMenuSelect, which
    // casts it to a number again.
    const MenuEntryDescriptor row{infoText, new TSpecificFunctor<cFXSlot>(this, &cFXSlot::OnMenuSelect), 0, 0,
                                  pluginId, pluginId, 0.0f, settings ? settings->GetMenuTextOffsetY() : 0.0f, 0.0f};
    menu->AddEntry(&row);
}

// True greys both buttons and the slot's ground and stops Update from starting a drag here; false
// lifts all of that.
void cFXSlot::SetEnabled(bool disabled)
{
    for (cInterfaceButton* button : {selectButton, closeButton}) {
        button->SetFlags(OBJ_GREYED, disabled);
        button->SetFlags(BUTTON_HOVER_ONLY, disabled);
    }
    SetFlags(BUTTON_HOVER_ONLY, disabled);
}

void cFXSlot::ReadLayout(const char* nodeName, Script& script)
{
    // Without the node the buttons keep the places the constructor gave them. The early return
    // comes before the node is entered, so LeaveNode is not owed.
    if (!script.EnterNode(nodeName))
        return;
    children.PlaceChildFromScript("Select", script, selectButton);
    children.PlaceChildFromScript("Close", script, closeButton);
    script.LeaveNode();
}

uint32_t cFXSlot::OpenMenu(void*, void*)
{
    // The menu opens at the centre of the select button. An empty menu is not opened at all.
    if (cPopupMenuHolder* holder = GetGlobalScope().popupMenuHolder; holder && menu->GetEntryCount() > 0)
        holder->Open(this, menu, selectButton->x + selectButton->width * 0.5f,
                     selectButton->y + selectButton->height * 0.5f);
    return 0;
}

uint32_t cFXSlot::OnMenuSelect(void*, void* data)
{
    if (!chain)
        return 0;
    // The action's constructor copies what the slot holds now, so it has to be made before Redo
    // replaces the item; otherwise undo would bring back the new effect.
    auto* action = new cFXNewItemAction(this, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data)));
    action->Redo();
    Record(action);
    return 0;
}

uint32_t cFXSlot::OnClose(void*, void*)
{
    // Nothing to take out records nothing: an empty action would only cost an undo step.
    if (!chain || !chain->GetItem(slot))
        return 0;
    // Made before the slot is emptied, because the constructor saves the copy that undo puts back.
    // The true passed to SetItem lets the chain free the old item.
    auto* action = new cFXDeleteItemAction(this);
    chain->SetItem(slot, nullptr, true);
    Record(action);
    return 0;
}

void cFXSlot::ShowItem(int32_t n)
{
    if (n < 0)
        n = slot;
    FXChainItem* item = chain ? chain->GetItem(n) : nullptr;
    if (!item || !item->HasRiff())
        return;
    ClipRiffHeader* riff = item->GetRiff();
    // The panel object is looked up by plug-in and slot number together, so the same effect in two
    // slots is asked for as two panels.
    cRavoPlugin* panel = GetPluginManager().GetPluginObject(riff->pluginId, static_cast<uint32_t>(n));
    if (!panel)
        return;
    panel->SetRiff(riff);
    panel->SetCollapsed(!item->IsExpanded(), true, false);
    // With no preset stored, the riff's preset name is searched among the control's options and
    // its index becomes the value: the third name gives 2. VALUE_SILENT is used because showing an
    // item is not a choice by the user. The comparison is bounded by the size of the name field.
    if (riff->presetStored == 0 && panel->presetControl) {
        if (const std::vector<std::string*>* names = panel->presetControl->GetOptionNames()) {
            for (size_t i = 0; i < names->size(); ++i) {
                if ((*names)[i] && std::strncmp((*names)[i]->c_str(), riff->presetName, sizeof(riff->presetName)) == 0) {
                    panel->presetControl->SetValue(static_cast<float>(i), VALUE_SILENT);
                    break;
                }
            }
        }
    }
}

void cFXSlot::Render(float atX, float atY)
{
    x = atX;
    y = atY;
    // The sprite is shared by all slots and looked up again only when the sprite manager is a
    // different one, since a sprite of the former manager must not be drawn.
    static Sprite* ground = nullptr;
    static const void* groundFrom = nullptr;
    GlobalScope& scope = GetGlobalScope();
    if (groundFrom != scope.spriteManager) {
        ground = scope.spriteManager ? scope.spriteManager->FindSprite("FXSlotGround", true) : nullptr;
        groundFrom = scope.spriteManager;
    }
    if (ground)
        ground->Draw(atX, atY, HasFlags(BUTTON_HOVER_ONLY) ? kGreyColour : kWhiteColour);
    // The effect's panel is drawn before the buttons so that they lie on top. Update comes last
    // because it measures the mouse against the x and y stored above.
    if (FXChainItem* item = chain ? chain->GetItem(slot) : nullptr)
        item->Render(atX, atY, slot);
    children.RenderAll(atX, atY);
    Update();
}

// Runs once per drawn frame and handles both ends of a drag: a press in the grab strip arms the
// carrier, and a release over a slot makes that slot take the effect.
void cFXSlot::Update()
{
    GlobalScope& scope = GetGlobalScope();
    InputState& input = scope.inputState;
    const MouseRecord& mouse = input.GetMouse();
    const bool over = IsMouseOver();
    MouseButton& left = input.GetLeftButton();
    FXChainItem* item = chain ? chain->GetItem(slot) : nullptr;
    // Left and top edges belong to the strip, right and bottom do not. Unscaled, a left-column
    // slot at x 100 is grabbed from 128 up to but not including 399.
    const bool inGrab = mouse.x >= x + grab[0] && mouse.x < x + grab[2] && mouse.y >= y + grab[1] &&
                        mouse.y < y + grab[3];
    if (over && !HasFlags(BUTTON_HOVER_ONLY) && inGrab && left.JustPressed() && scope.focusManager.focusId == 0 &&
        item && g_carrier && !input.dragObject) {
        g_carrier->item = item;
        g_carrier->sourceSlot = slot;
        g_carrier->chain = chain;
        g_carrier->takenOut = 0;
        g_carrier->width = width;
        g_carrier->height = height;
        // The offsets keep the panel under the mouse where it was gripped: a slot at x 100 pressed
        // at 130 gives -30. The item stays in the chain until the start callback runs, so a mere
        // click removes nothing.
        input.BeginDrag(g_carrier, DRAG_EFFECT, 0, false, y - mouse.y, x - mouse.x, 0.0f);
        input.dragStartCallback = g_takeItemOut;
    }
    if (!over || !chain || !g_carrier || input.dragObject != g_carrier || !input.dragStarted ||
        input.dragKind != DRAG_EFFECT)
        return;
    // Tells the carrier's Render that a slot is under the mouse. Without it the carrier would put
    // the item back at release.
    input.dropAllowed = 1;
    if (input.GetLeftButton().down || !g_carrier->takenOut)
        return;
    if (g_carrier->chain == chain && g_carrier->sourceSlot == slot) {
        // Dropped where it came from: the very item goes back, and nothing is recorded.
        chain->SetItem(slot, g_carrier->item, false);
        // The chain owns the item again, so the carrier must forget it before anything could free
        // it twice.
        g_carrier->item = nullptr;
        g_carrier->takenOut = 0;
        ShowItem(-1);
        return;
    }
    // The source slot is already empty here, so the action gets the dragged item from the carrier.
    // It copies both items, and only then may FinishDrop free the original.
    auto* action = new cFXChainMoveAction(this, g_carrier->sourceSlot, slot, g_carrier->item, chain->GetItem(slot),
                                          chain);
    action->Redo();
    Record(action);
    g_carrier->FinishDrop();
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Drag and drop
// ---------------------------------------------------------------------------------------------------------------

uint32_t cDragAndDropFX::TakeItemOut(void*, void*)
{
    // The chain may have been edited between the press and the start of the drag. The item is
    // taken only if it is still in its slot; otherwise takenOut stays 0 and no drop follows.
    if (!chain || !item || chain->GetItem(sourceSlot) != item)
        return 0;
    chain->SetItem(sourceSlot, nullptr, false);
    takenOut = 1;
    return 0;
}

void cDragAndDropFX::FinishDrop()
{
    // The move worked on copies; the item taken out is the carrier's to free.
    delete item;
    item = nullptr;
    takenOut = 0;
}

void cDragAndDropFX::Render(float atX, float atY)
{
    x = atX;
    y = atY;
    if (!item)
        return;
    item->Render(atX, atY, sourceSlot);
    InputState& input = GetGlobalScope().inputState;
    // A drag ends when the left button is up, or is cancelled by the right button while the left
    // is still held.
    const bool ending = !input.GetLeftButton().down || input.GetRightButton().down;
    if (!input.dropAllowed && ending && takenOut && chain) {
        // Let go away from every slot, or cancelled: the item goes back where it was.
        chain->SetItem(sourceSlot, item, false);
        // Ownership has gone back to the chain. Clearing both fields also keeps the next frame
        // from putting the item back again.
        item = nullptr;
        takenOut = 0;
        ShowSlotsOf(chain);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Undo actions
// ---------------------------------------------------------------------------------------------------------------

cFXNewItemAction::cFXNewItemAction(cFXSlot* target)
    : slot(target), chain(target ? target->GetChain() : nullptr), pluginId(0)
{
    // A null target also leaves the chain null, so slot number 0 is then just a filler and nothing
    // is saved.
    const int32_t n = target ? target->GetSlotNumber() : 0;
    savedItem = chain ? CopyOf(chain->GetItem(n)) : nullptr;
    // Counted once from the saved copy and reported by GetSize from then on; Redo and Undo do not
    // change it.
    size = 20 + static_cast<int32_t>(savedItem ? savedItem->GetSize() : 0);
}

cFXNewItemAction::cFXNewItemAction(cFXSlot* target, uint32_t id) : cFXNewItemAction(target)
{
    pluginId = id;
}

cFXNewItemAction::~cFXNewItemAction()
{
    delete savedItem;
}

int32_t cFXNewItemAction::GetSize()
{
    return size;
}

void cFXNewItemAction::Redo()
{
    if (!chain || !slot)
        return;
    // Each Redo builds a fresh item, because an undo in between has freed the earlier one. If the
    // plug-in yields no riff, the slot keeps what it has.
    auto* item = new FXChainItem(pluginId);
    if (!item->HasRiff()) {
        delete item;
        return;
    }
    const int32_t n = slot->GetSlotNumber();
    chain->SetItem(n, item, true);
    ShowSlotsOf(chain);
    // A new effect starts on its first preset, as if the user had chosen it.
    if (cRavoPlugin* panel = GetPluginManager().GetPluginObject(pluginId, static_cast<uint32_t>(n));
        panel && panel->presetControl)
        panel->presetControl->SetValue(0.0f, 0);
}

void cFXNewItemAction::PutBackSaved()
{
    if (!chain || !slot)
        return;
    // A copy goes into the chain, never savedItem itself, so the action can be undone again after
    // a redo. A null savedItem empties the slot.
    chain->SetItem(slot->GetSlotNumber(), CopyOf(savedItem), true);
    ShowSlotsOf(chain);
}

void cFXNewItemAction::Undo()
{
    PutBackSaved();
}

// The base constructor saves the slot's item and the inherited Undo restores it; only Redo
// differs, and it needs no plug-in id.
cFXDeleteItemAction::cFXDeleteItemAction(cFXSlot* target) : cFXNewItemAction(target) {}

void cFXDeleteItemAction::Redo()
{
    if (!chain || !slot)
        return;
    chain->SetItem(slot->GetSlotNumber(), nullptr, true);
    ShowSlotsOf(chain);
}

cFXChainMoveAction::cFXChainMoveAction(cFXSlot* target, int32_t sourceSlot, int32_t targetSlotNumber,
                                       const FXChainItem* movedItem, const FXChainItem* before, FXChain* inChain)
    : source(sourceSlot), moved(CopyOf(movedItem)), target(targetSlotNumber), targetBefore(CopyOf(before)),
      chain(inChain), targetSlot(target)
{
    size = 52 + static_cast<int32_t>((moved ? moved->GetSize() : 0) + (targetBefore ? targetBefore->GetSize() : 0));
}

cFXChainMoveAction::~cFXChainMoveAction()
{
    delete moved;
    delete targetBefore;
}

int32_t cFXChainMoveAction::GetSize()
{
    return size;
}

void cFXChainMoveAction::Apply(const FXChainItem* intoSource, const FXChainItem* intoTarget)
{
    if (!chain)
        return;
    // Both slots receive copies, so the action keeps its own two items for the next undo or redo.
    // A null one empties its slot.
    chain->SetItem(source, CopyOf(intoSource), true);
    chain->SetItem(target, CopyOf(intoTarget), true);
    ShowSlotsOf(chain);
}

void cFXChainMoveAction::Redo()
{
    // A move is a swap: dragging from slot 0 to slot 2 puts the effect in 2 and what 2 held into
    // 0. Undo calls Apply with the two exchanged.
    Apply(targetBefore, moved);
}

void cFXChainMoveAction::Undo()
{
    Apply(moved, targetBefore);
}
