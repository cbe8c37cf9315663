// cInterfaceObject: the base of every widget, screen and plug-in panel: a rectangle, a parent, a process-wide id,
// a state with optional undo, a word of flags, and numbered widget messages delivered through SendMessage.
//
// Widgets are immediate-mode: a parent calls Render(x, y) of each child every frame with the child's absolute
// position; the child records it, so that hit tests in the same frame use where it was last drawn, and reads the
// frame's input while it draws. A widget that is not drawn neither reacts nor sends messages.
//
// Plug-ins derive their panels from it and run their own copies of the constructor, the destructor, Render,
// HandleMessage, SetState, SendMessage and cObjectSetStateAction on objects the host made, so this declaration
// is the plug-in interface's: its fields and virtual slots keep their order. A plug-in compiles
// src/ui/interface_object.cpp with the core records it uses, and reaches the host only through the global scope.
#pragma once
#include <cstdint>
#include <vector>

class TFunctor;

// Widget messages, numbered program-wide. Parameters that may carry a pointer are pointer-sized.
constexpr uint32_t MSG_STATE_CHANGED = 4;        // to the parent from SetState: pointer to the new state (i32)
constexpr uint32_t MSG_SET_DISABLED = 6;         // non-zero disables, zero enables
constexpr uint32_t MSG_SELECTION_CHANGED = 7;    // a list's: pointer to its previous-selection word
constexpr uint32_t MSG_ENTRY_CLICKED = 8;        // a list's left press on an entry
constexpr uint32_t MSG_ENTRY_RIGHT_CLICKED = 9;  // pointer to {row index (i32), row y (f32)}
constexpr uint32_t MSG_ENTRY_DOUBLE_CLICKED = 10;
constexpr uint32_t MSG_ENTRY_SINGLE_CLICKED = 11; // a click no second click followed
constexpr uint32_t MSG_SET_STATE = 12;           // pointer to the new state (i32); set undoably
constexpr uint32_t MSG_BUTTON_PRESSED = 13;      // a button's right press: its child id
constexpr uint32_t MSG_VALUE_CHANGED = 14;       // a control's: pointer to a ControlValueMessage
constexpr uint32_t MSG_SET_VALUE = 15;           // pointer to a ControlValueMessage: its value and flags
constexpr uint32_t MSG_RESEND_VALUE = 16;
constexpr uint32_t MSG_DIALOG_CLOSED = 24;
constexpr uint32_t MSG_PANEL_COLLAPSED = 28;
constexpr uint32_t MSG_PANEL_EXPANDED = 29;
constexpr uint32_t MSG_CLOSE_UTILITY = 30;
constexpr uint32_t MSG_ENTRY_RENAMED = 32;       // the new text (char*)
constexpr uint32_t MSG_WAVE_SWITCHED = 33;
constexpr uint32_t MSG_WAVE_CHANNELS = 34;       // pointer to a u32: 1 stereo, 0 mono

// Flag bits that mean the same in every object. 0x2 and 0x40 are the controls' (silent, undoable value); bits
// from 0x100 up belong to each class.
constexpr uint32_t OBJ_DISABLED = 0x1;
constexpr uint32_t OBJ_GREYED = 0x4;
constexpr uint32_t OBJ_CLICK_SOUND = 0x8;       // interface sound 1 on entry clicks and every notified state change
constexpr uint32_t OBJ_NO_ENTRY_HIT = 0x20;     // FindObjectAtMouse passes over it
constexpr uint32_t OBJ_UNDOABLE_STATE = 0x80;   // undoable state changes are recorded

// SetState modes.
constexpr uint32_t STATE_NOTIFY = 0x0;
constexpr uint32_t STATE_SILENT = 0x1;   // no sound, no listener, no message
constexpr uint32_t STATE_UNDOABLE = 0x2; // recorded when the object has OBJ_UNDOABLE_STATE

// Object ids come from the focus manager from 1; this one means no global scope was reachable (a plug-in's
// object made before the host handed its scope over).
constexpr int32_t kNoObjectId = -1;
constexpr uint32_t kGreyColour = 0xFF7F7F7F;
constexpr uint32_t kWhiteColour = 0xFFFFFFFF;

// The virtual operations are written out in the class, so that it has no key function: its type information is
// then made wherever it is needed, also below the widgets' layer (the plug-in host holds panels) and in plug-ins.
// Their work is done by members defined in interface_object.cpp.
class cInterfaceObject
{
public:
    explicit cInterfaceObject(cInterfaceObject* parentObject);
    // Deletes the owned listener.
    virtual ~cInterfaceObject() { ReleaseObject(); }
    cInterfaceObject(const cInterfaceObject&) = delete;
    cInterfaceObject& operator=(const cInterfaceObject&) = delete;

    // Records x and y as the object's position; draws nothing.
    virtual void Render(float atX, float atY)
    {
        x = atX;
        y = atY;
    }
    // MSG_SET_DISABLED, the click sound of entry clicks and MSG_SET_STATE; every other message is ignored.
    virtual void HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter)
    {
        HandleObjectMessage(sender, message, parameter);
    }

    // mode: STATE_SILENT and STATE_UNDOABLE.
    void SetState(int32_t value, uint32_t mode);
    void SetFlags(uint32_t mask, bool on);
    // Sets every bit of mask when none is set, else clears them all.
    void ToggleFlags(uint32_t mask);
    bool HasFlags(uint32_t mask) const { return (flags & mask) != 0; }
    // The listener is called on every notified state change as Call(this object, data). Owned: the one it
    // replaces is deleted.
    void SetListener(TFunctor* newListener, uintptr_t data);

    // Against the mouse of the input set readers get now (a withheld set never hits). The left and top edges
    // are inside, the right and bottom edges outside.
    bool IsMouseOver() const;
    // The same on the rectangle widened by mx left and right and by my above and below.
    bool IsMouseOverWithMargin(float mx, float my) const;
    // True without a hit shape; with one, all four of its edges are inside.
    bool IsMouseInHitShape() const;

    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    cInterfaceObject* parent;
    int32_t objectId;
    int32_t state = 0;
    uint32_t flags = 0;
    uint32_t messageId = MSG_STATE_CHANGED; // sent to the parent when the state changes
    int32_t childId = 0;                     // identity in the parent's child list
    TFunctor* listener = nullptr;            // owned
    uintptr_t listenerData = 0;
    const float* hitShape = nullptr;         // {x0, y0, x1, y1} in screen pixels; not owned

private:
    void ReleaseObject();
    void HandleObjectMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter);
};

// The one way widgets talk: target's HandleMessage(sender, message, parameter); nothing when either is null.
void SendMessage(cInterfaceObject* sender, cInterfaceObject* target, uint32_t message, uintptr_t parameter);

// The first object in list order that is under the mouse and not passed over by entry hit tests; null when none.
cInterfaceObject* FindObjectAtMouse(const std::vector<cInterfaceObject*>& objects);
