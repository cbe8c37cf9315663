// cInterfaceControl: the base of every widget that carries a number (buttons 0 or 1, a radio group's lit index,
// sliders, scroll bars). It adds a float value with optional undo, a value listener, a value tool tip and the
// press, drag and release of the left button, run once a frame by Update from the subclass's Render.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/undo_action.h"
#include "interface_object.h"

class Script;
class TFunctor;

// Control flags of the object flag word.
constexpr uint32_t CONTROL_SILENT = 0x2;          // SetValue never notifies
constexpr uint32_t CONTROL_UNDOABLE_VALUE = 0x40; // undoable value changes are recorded

// SetValue flags; the other bits are handed on to the undo record and to SetState.
constexpr uint32_t VALUE_SILENT = 0x1;
constexpr uint32_t VALUE_UNDOABLE = 0x2;
constexpr uint32_t VALUE_SETS_STATE = 0x80; // an undo record's replay also sets the state (1 for 0, else 2)

// Press states.
constexpr uint32_t PRESS_IDLE = 0;
constexpr uint32_t PRESS_HELD = 1;
constexpr uint32_t PRESS_RELEASED = 2; // in this frame

class cInterfaceControl;

// The parameter of MSG_VALUE_CHANGED and MSG_SET_VALUE. Every MSG_VALUE_CHANGED carries flags 1, so a record
// passed on unchanged as MSG_SET_VALUE sets silently.
struct ControlValueMessage
{
    cInterfaceControl* sender;
    float value;
    int32_t id; // the sender's child id
    uint32_t flags;
    float oldValue;
};

class cInterfaceControl : public cInterfaceObject
{
public:
    explicit cInterfaceControl(cInterfaceObject* parentObject);
    // Sliders and scroll bars: no parent; the tool tip text is not owned.
    cInterfaceControl(float initialValue, const char* toolTip);
    // Deletes the value listener.
    ~cInterfaceControl() override;

    // MSG_SET_VALUE and MSG_RESEND_VALUE, then what every object handles.
    void HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter) override;
    // No test for an unchanged value: every call notifies, unless silent.
    virtual void SetValue(float newValue, uint32_t valueFlags);
    // The press machine, once a frame; while disabled only a press in progress is finished, without a message.
    virtual void Update();
    virtual void Drag(float mouseX, float mouseY);
    virtual void OnRelease();
    // The tool tip text with the value after it.
    virtual void OnHover();
    // The base reads nothing.
    virtual bool ReadScript(const char* blockName, Script& script);

    uint32_t GetDragState() const { return pressState; }
    // A choice control's option names, in the order of their values; null for a control without options.
    // Choosers of effect plug-ins derive from this base, and the host finds their options through it.
    virtual const std::vector<std::string*>* GetOptionNames() const { return nullptr; }
    // Called on every notified value change as Call(this control, address of the listener-data word). Owned:
    // the one it replaces is deleted.
    void SetValueListener(TFunctor* newListener);

    uint32_t pressState = PRESS_IDLE;
    float pressX = 0.0f;
    float pressY = 0.0f;
    float hitMarginX = 0.0f;
    float hitMarginY = 0.0f;
    float valueAtPress = 0.0f;
    float value = 0.0f;
    const char* toolTipText = nullptr;
    TFunctor* valueListener = nullptr;

protected:
    // The mouse area the tool tip is asked for with.
    void ToolTipArea(float* area) const;
    void FinishPress(bool notify);
};

// A recorded value change. Replaying sets the value with the stored flags, and for buttons (or with
// VALUE_SETS_STATE) the state too; the records SetValue makes store flags 0, so a replay notifies but never
// records again.
class cControlSetAction : public cUndoAction
{
public:
    cControlSetAction(cInterfaceControl* target, float valueAfter, float valueBefore, uint32_t valueFlags);
    void Redo() override;
    void Undo() override;
    const char* GetName() override;

    cInterfaceControl* control;
    float newValue;
    float oldValue;
    uint32_t flags;

private:
    void Apply(float to);
};
