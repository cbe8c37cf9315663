// The interface object: ids, state changes with their undo record, flags, messages and hit tests.
#include "interface_object.h"

#include "core/global_scope.h"
#include "core/input_state.h"
#include "core/sound_fx_manager.h"
#include "core/tfunctor.h"
#include "core/undo_manager.h"
#include "ui/object_set_state_action.h"

namespace {

// The undo record's size as the history counts it.
constexpr int32_t kStateActionSize = 24;

// Null while there is no global scope, which the two mouse tests that use it treat as a miss.
const MouseRecord* CurrentMouse()
{
    const GlobalScope* scope = GlobalScopeOrNull();
    return scope ? &scope->inputState.GetMouse() : nullptr;
}

} // namespace

cInterfaceObject::cInterfaceObject(cInterfaceObject* parentObject) : parent(parentObject), objectId(kNoObjectId)
{
    if (GlobalScope* scope = GlobalScopeOrNull())
        objectId = static_cast<int32_t>(scope->focusManager.NewID());
}

void cInterfaceObject::ReleaseObject()
{
    // Clearing the pointer after the delete means a second release deletes nothing and a later
    // SetState calls nothing.
    delete listener;
    listener = nullptr;
    // Nothing may go on pointing at an object that is gone: a drag of it ends, and a focus it held is free.
    if (GlobalScope* scope = GlobalScopeOrNull()) {
        scope->inputState.ForgetDragObject(this);
        if (objectId > 0)
            scope->focusManager.ReleaseFocus(static_cast<uint32_t>(objectId));
    }
}

void cInterfaceObject::HandleObjectMessage(cInterfaceObject*, uint32_t message, uintptr_t parameter)
{
    switch (message) {
    case MSG_SET_DISABLED:
        SetFlags(OBJ_DISABLED, parameter != 0);
        break;
    case MSG_ENTRY_CLICKED:
    case MSG_ENTRY_SINGLE_CLICKED:
        if (HasFlags(OBJ_CLICK_SOUND))
            PlayInterfaceSound(SFX_CLICK);
        break;
    case MSG_SET_STATE:
        // The parameter is the address of an int32_t, not the number itself, the same form in
        // which SetState reports to its parent; 0 is ignored.
        if (parameter)
            SetState(*reinterpret_cast<const int32_t*>(parameter), STATE_UNDOABLE);
        break;
    default:
        break;
    }
}

void cInterfaceObject::SetState(int32_t value, uint32_t mode)
{
    // The record is made before state is overwritten, since it needs the old value. It carries
    // mode 0, so when Undo or Redo comes back through SetState no further record is added, but the
    // listener and the parent still hear of it.
    if (HasFlags(OBJ_UNDOABLE_STATE) && (mode & STATE_UNDOABLE)) {
        GlobalScope* scope = GlobalScopeOrNull();
        if (scope && scope->undoManager)
            scope->undoManager->AddAction(new cObjectSetStateAction(this, value, state, 0), false);
    }
    state = value;
    if (mode & STATE_SILENT)
        return;
    if (HasFlags(OBJ_CLICK_SOUND))
        PlayInterfaceSound(SFX_CLICK);
    if (listener)
        listener->Call(this, reinterpret_cast<void*>(listenerData));
    // The parent gets the address of the member, so if the listener has just set the state again,
    // it reads the newer value.
    SendMessage(this, parent, messageId, reinterpret_cast<uintptr_t>(&state));
}

void cInterfaceObject::SetFlags(uint32_t mask, bool on)
{
    if (on)
        flags |= mask;
    else
        flags &= ~mask;
}

void cInterfaceObject::ToggleFlags(uint32_t mask)
{
    SetFlags(mask, (flags & mask) == 0);
}

void cInterfaceObject::SetListener(TFunctor* newListener, uintptr_t data)
{
    // Passing the current listener again keeps it and changes only the data. Otherwise the old one
    // is deleted here, as the object owns its listener.
    if (newListener != listener)
        delete listener;
    listener = newListener;
    listenerData = data;
}

bool cInterfaceObject::IsMouseOver() const
{
    return IsMouseOverWithMargin(0.0f, 0.0f);
}

bool cInterfaceObject::IsMouseOverWithMargin(float mx, float my) const
{
    const MouseRecord* mouse = CurrentMouse();
    if (!mouse)
        return false;
    // The right and bottom edges lie outside: at x 10 and width 20 the mouse hits from 10 up to
    // but not including 30, so without a margin two touching objects never both hit. A margin of 3
    // makes it 7 up to 33.
    return mouse->x >= x - mx && mouse->x < x + width + mx && mouse->y >= y - my && mouse->y < y + height + my;
}

bool cInterfaceObject::IsMouseInHitShape() const
{
    if (!hitShape)
        return true;
    const MouseRecord* mouse = CurrentMouse();
    if (!mouse)
        return false;
    // Here all four edges count as inside; the order is left, top, right, bottom.
    return mouse->x >= hitShape[0] && mouse->x <= hitShape[2] && mouse->y >= hitShape[1] && mouse->y <= hitShape[3];
}

void SendMessage(cInterfaceObject* sender, cInterfaceObject* target, uint32_t message, uintptr_t parameter)
{
    if (sender && target)
        target->HandleMessage(sender, message, parameter);
}

cInterfaceObject* FindObjectAtMouse(const std::vector<cInterfaceObject*>& objects)
{
    // The first hit in list order wins where objects overlap; null slots are skipped.
    for (cInterfaceObject* object : objects)
        if (object && !object->HasFlags(OBJ_NO_ENTRY_HIT) && object->IsMouseOver())
            return object;
    return nullptr;
}

cObjectSetStateAction::cObjectSetStateAction(cInterfaceObject* target, int32_t stateAfter, int32_t stateBefore,
                                             uint32_t stateMode)
    : object(target), newState(stateAfter), oldState(stateBefore), mode(stateMode)
{
    size = kStateActionSize;
}

void cObjectSetStateAction::Redo()
{
    if (object)
        object->SetState(newState, mode);
}

void cObjectSetStateAction::Undo()
{
    if (object)
        object->SetState(oldState, mode);
}

const char* cObjectSetStateAction::GetName()
{
    return "Object Set State Action";
}
