// InputState: the mouse as the window last reported it, a press tracker for each button (auto-repeat pulses and
// double clicks, which are told from the timing of two presses, since the window sends no double-click message),
// the wheel, and the one drag-and-drop of the interface. Readers get the live set of readings, or, while input is
// withheld from them (a modal dialog, a pop-up menu), the neutral set in which nothing is pressed.
//
// The global scope embeds this record, and plug-ins run their own copy of the mouse-message handler on the
// host's, so the fields keep their order. Drawing the dragged object needs the widgets and the batch renderer
// above this layer: EndFrame, UpdateDrag and RenderDrag are defined in ui/input_drag.cpp.
#pragma once
#include <cstdint>

#include "platform/win32.h"

class cInterfaceObject;
class InputState;
class TFunctor;
struct FocusManager;

// Bits of MouseRecord::buttons.
constexpr uint32_t MOUSE_LEFT_DOWN = 0x1;
constexpr uint32_t MOUSE_RIGHT_DOWN = 0x2;
constexpr uint32_t MOUSE_LEFT_DOUBLE = 0x4;   // set by WM_LBUTTONDBLCLK, cleared only by Reset
constexpr uint32_t MOUSE_RIGHT_DOUBLE = 0x8;
constexpr uint32_t MOUSE_MIDDLE_DOWN = 0x10;
constexpr uint32_t MOUSE_MIDDLE_DOUBLE = 0x20;

// This frame's wheel event.
constexpr uint32_t WHEEL_NONE = 0;
constexpr uint32_t WHEEL_FORWARD = 1; // away from the user
constexpr uint32_t WHEEL_BACK = 2;

// What drop targets read from the drag kind.
constexpr uint32_t DRAG_SOUND_CLIP = 0; // a clip of the clip archive, dropped on the arranger
constexpr uint32_t DRAG_FILE_ENTRY = 2; // a WAV entry of a file list, dropped on the CD screen's list
constexpr uint32_t DRAG_EFFECT = 4;     // an effect of an FX slot, dropped on another slot

constexpr uint32_t kDoubleClickMs = 400;
constexpr uint32_t kRepeatIntervalMs = 200;

// In window client pixels; signed, since a captured mouse reports positions left of and above the window.
struct MouseRecord
{
    uint32_t buttons = 0;
    int8_t wheelSteps = 0; // wheel steps not yet replayed, one a frame
    float x = 0.0f;
    float y = 0.0f;
};
static_assert(sizeof(MouseRecord) == 16);

// One button's press tracker, updated once a frame.
struct MouseButton
{
    uint32_t lastPulseTime = 0;
    uint32_t pulse = 0;         // 1 in a frame of a fresh press or an auto-repeat
    uint32_t down = 0;          // this frame
    uint32_t downLastFrame = 0;
    uint32_t pressStart = 0;
    uint32_t doubleClickTime = kDoubleClickMs;
    uint32_t thisPressTime = 0;
    uint32_t previousPressTime = 0;
    float previousPressX = 0.0f;
    float previousPressY = 0.0f;
    float thisPressX = 0.0f;
    float thisPressY = 0.0f;
    InputState* owner = nullptr; // whose live mouse position a press records

    void Update(bool isDown, uint32_t interval);
    // Non-zero only in the frame in which the button went down.
    uint32_t JustPressed() const { return downLastFrame == 0 ? down : 0; }
    // 0 only in the frame in which the button went up.
    uint32_t NotJustReleased() const { return downLastFrame != 1 ? 1 : down; }
    // Non-zero in the frame of a fresh press that follows the press before within the double-click time and
    // within 2 pixels (x and y distances added); requests the "yes" sound.
    uint32_t IsDoubleClick() const;
    // No reader sees this press as fresh again.
    void Consume()
    {
        pulse = 0;
        downLastFrame = 1;
    }
    // Times, pulse, down and positions 0; the double-click time 400 ms.
    void Clear();
};

class InputState
{
public:
    // Draws its own object id, under which a running drag holds the mouse focus.
    explicit InputState(FocusManager& ids);
    InputState(const InputState&) = delete;
    InputState& operator=(const InputState&) = delete;

    // The window's mouse messages (WM_MOUSEMOVE to WM_MOUSEWHEEL); 0.
    LRESULT HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Whether the message must wait for the next frame: it would undo a press or a release of the left or right
    // button that no frame has seen yet (a click shorter than a frame would be lost), or move the mouse away from
    // where such a press or release happened.
    bool WaitsForFrame(UINT message) const;
    // Before anything draws: trackers, this frame's wheel step, a fresh left press freeing the focus.
    void BeginFrame();
    // After the tool tips and interface sounds: the mouse record kept for the next frame, the drag drawn or ended.
    void EndFrame();
    void UpdateDrag();
    void RenderDrag(float x, float y);

    void SetLive(bool on) { live = on ? 1 : 0; }
    bool IsLive() const { return live != 0; }
    const MouseRecord& GetMouse() const { return live ? liveMouse : neutralMouse; }
    // The mouse as reported, whatever set readers get (a drag in progress reads this).
    const MouseRecord& GetLiveMouse() const { return liveMouse; }
    MouseButton& GetLeftButton() { return live ? left : neutralButton; }
    MouseButton& GetRightButton() { return live ? right : neutralButton; }
    uint32_t GetWheel() const { return live ? wheelDirection : neutralWheelDirection; }
    uint32_t ConsumeClicks();

    void MarkPosition();
    // More than 10 pixels from the mark in x or in y; false while the mark is at 0 in x or y (none).
    bool MovedFromMark() const;
    // The mark goes at the start of the next frame.
    void ClearMark() { clearMark = 1; }

    // The drag waits for the mouse to move more than 2 pixels before it starts.
    void BeginDrag(cInterfaceObject* object, uint32_t kind, uintptr_t data, bool withBox, float yOffset, float xOffset,
                   float withBoxYOffset);
    bool IsDragging() const { return dragging != 0; }
    // The drag's end: tool tips back on, the focus given back, the arrow cursor, no drag object.
    void EndDrag();
    // An object that is going away ends a drag of itself, so no frame draws it afterwards.
    void ForgetDragObject(const cInterfaceObject* object);

    // No buttons, no wheel steps, position 0, 0; the trackers cleared. After a device reset, a close request and
    // the window losing the focus.
    void Reset();

    uint8_t live = 1;
    uint8_t dragging = 0;
    cInterfaceObject* dragObject = nullptr;
    uint32_t dragKind = 0;
    uintptr_t dragData = 0;
    uint8_t dropAllowed = 1; // written by drop targets during the frame; chooses the cursor
    uint8_t box = 0;
    float boxYOffset = 0.0f;
    int32_t focusId = 0;
    float dragYOffset = 0.0f;
    float dragXOffset = 0.0f;
    float dragStartX = 0.0f;
    float dragStartY = 0.0f;
    uint8_t dragStarted = 0;
    TFunctor* dragStartCallback = nullptr; // not owned; Call(drag object, 0) when the drag starts
    MouseButton left;
    MouseButton right;
    MouseButton neutralButton; // fed with the neutral record: never pressed
    uint32_t wheelDirection = WHEEL_NONE;
    uint32_t neutralWheelDirection = WHEEL_NONE;
    uint32_t repeatInterval = kRepeatIntervalMs;
    int32_t wheelRemainder = 0;
    MouseRecord liveMouse;
    MouseRecord previousMouse;
    MouseRecord neutralMouse;
    float markX = 0.0f;
    float markY = 0.0f;
    uint8_t clearMark = 0;
};
