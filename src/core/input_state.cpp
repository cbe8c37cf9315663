// The input state: the window's mouse messages, the frame's press trackers, the mark and the start of a drag.
#include "core/input_state.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/focus_manager.h"
#include "core/global_scope.h"
#include "core/sound_fx_manager.h"
#include "platform/log/debug_log.h"
#include "platform/time/timer.h"
#include "platform/window/cursors.h"
#include "platform/window/messages.h"
#include "platform/window/mouse_capture.h"

namespace {

// How far a mark must be left, in x or in y.
constexpr float kMarkDistance = 10.0f;
// Presses of a double click lie this close together (x and y distances added).
constexpr float kDoubleClickDistance = 2.0f;

// A held button repeats faster the longer it is held.
double RepeatFactor(uint32_t heldMs)
{
    // Tested from the longest time down, so the first match is the right one. With the 200 ms
    // interval, pulses come every 200 ms at first, every 100 ms from 500 ms, every 50 ms from 1000
    // ms and every 25 ms from 1500 ms.
    if (heldMs >= 1500)
        return 0.125;
    if (heldMs >= 1000)
        return 0.25;
    if (heldMs >= 500)
        return 0.5;
    return 1.0;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// MouseButton
// ---------------------------------------------------------------------------------------------------------------

void MouseButton::Update(bool isDown, uint32_t interval)
{
    // Call once a frame: each call turns the present state into the last frame's, so a second call
    // in the same frame would hide a fresh press.
    const uint32_t now = timeGetTime();
    const uint32_t newDown = isDown ? 1 : 0;
    if (down) {
        // The button was already down in the last frame, so this is a hold or a release. Pressed
        // at 1000, last pulse at 1500, now 1600: held 600 ms gives factor 0.5, the pulse is due at
        // 1600 and fires.
        const double due = static_cast<double>(lastPulseTime) + interval * RepeatFactor(now - pressStart);
        if (due <= static_cast<double>(now)) {
            lastPulseTime = now;
            // Taking newDown rather than 1 keeps a release from pulsing when a repeat falls due in
            // the same frame.
            pulse = newDown;
        } else {
            pulse = 0;
        }
    } else {
        // While the button is up both times follow the clock, so a press pulses at once and its
        // repeats and hold time count from that frame.
        lastPulseTime = now;
        pulse = newDown;
        pressStart = now;
    }
    const uint32_t oldDown = down;
    // Overwrites the 1 that Consume may have put here. A consumed press still isn't fresh in the
    // next frame, because down was left set and is what gets copied.
    downLastFrame = oldDown;
    down = newDown;
    if (!oldDown && newDown) {
        // The last press moves to the previous slot before the new one replaces it, which gives
        // IsDoubleClick its pair. A third quick press is therefore paired with the second.
        previousPressTime = thisPressTime;
        thisPressTime = now;
        previousPressX = thisPressX;
        previousPressY = thisPressY;
        if (owner) {
            thisPressX = owner->GetLiveMouse().x;
            thisPressY = owner->GetLiveMouse().y;
        }
    }
}

uint32_t MouseButton::IsDoubleClick() const
{
    // Only the frame of the fresh press can answer yes; a press that Consume has taken fails here
    // too.
    if (!down || downLastFrame)
        return 0;
    // The sum is taken in 64 bits so that it cannot wrap. With 400 ms, presses at 1000 and 1399
    // pair up, while 1000 and 1400 do not.
    if (static_cast<uint64_t>(thisPressTime) >= static_cast<uint64_t>(previousPressTime) + doubleClickTime)
        return 0;
    if (!owner)
        return 0;
    const MouseRecord& mouse = owner->GetLiveMouse();
    if (std::fabs(mouse.x - previousPressX) + std::fabs(mouse.y - previousPressY) > kDoubleClickDistance)
        return 0;
    // Asking has a side effect: each call that succeeds requests the sound again, so ask once per
    // press.
    PlayInterfaceSound(SFX_YES);
    return 1;
}

void MouseButton::Clear()
{
    // The assignment below resets the owner as well, and without it presses would record no
    // position and IsDoubleClick would always answer 0.
    InputState* const keptOwner = owner;
    *this = MouseButton{};
    owner = keptOwner;
}

// ---------------------------------------------------------------------------------------------------------------
// InputState
// ---------------------------------------------------------------------------------------------------------------

InputState::InputState(FocusManager& ids) : focusId(static_cast<int32_t>(ids.NewID()))
{
    // The trackers read the live mouse position through this pointer, which is also why an
    // InputState must not be copied.
    left.owner = this;
    right.owner = this;
    neutralButton.owner = this;
}

LRESULT InputState::HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message < WM_MOUSEMOVE || message > WM_MOUSEWHEEL)
        return 0;
    MouseRecord& mouse = liveMouse;
    switch (message) {
    case WM_MOUSEMOVE:
        mouse.x = static_cast<float>(GET_X_LPARAM(lParam));
        mouse.y = static_cast<float>(GET_Y_LPARAM(lParam));
        break;
    case WM_LBUTTONDOWN: {
        mouse.buttons |= MOUSE_LEFT_DOWN;
        // While the left button is held the window keeps the mouse, so a drag can leave it and come back.
        GlobalScope* scope = GlobalScopeOrNull();
        SetCapture(scope ? scope->mainWindow : nullptr);
        break;
    }
    case WM_LBUTTONUP:
        mouse.buttons &= ~MOUSE_LEFT_DOWN;
        ReleaseCapture();
        break;
    case WM_LBUTTONDBLCLK:
        // The trackers do not use the double bits; IsDoubleClick works from press times and
        // positions.
        mouse.buttons |= MOUSE_LEFT_DOUBLE;
        break;
    case WM_RBUTTONDOWN:
        mouse.buttons |= MOUSE_RIGHT_DOWN;
        break;
    case WM_RBUTTONUP:
        mouse.buttons &= ~MOUSE_RIGHT_DOWN;
        break;
    case WM_RBUTTONDBLCLK:
        mouse.buttons |= MOUSE_RIGHT_DOUBLE;
        break;
    case WM_MBUTTONDOWN:
        mouse.buttons |= MOUSE_MIDDLE_DOWN;
        break;
    case WM_MBUTTONUP:
        mouse.buttons &= ~MOUSE_MIDDLE_DOWN;
        break;
    case WM_MBUTTONDBLCLK:
        mouse.buttons |= MOUSE_MIDDLE_DOUBLE;
        break;
    case WM_MOUSEWHEEL: {
        // Small turns add up until they make a whole step of 120: two turns of 70 give one step
        // and leave 20. Division rounds toward zero, so -250 gives -2 steps and leaves -10.
        wheelRemainder += GET_WHEEL_DELTA_WPARAM(wParam);
        if (std::abs(wheelRemainder) >= WHEEL_DELTA) {
            const int32_t steps = wheelRemainder / WHEEL_DELTA;
            wheelRemainder -= steps * WHEEL_DELTA;
            // The record keeps a byte of steps; a turn of more is played back as the most a byte holds.
            mouse.wheelSteps = static_cast<int8_t>(std::clamp(steps, -127, 127));
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

bool InputState::WaitsForFrame(UINT message) const
{
    // A tracker holds what the last frame saw; a live bit that differs from it is a change no frame has seen.
    const bool leftUnseen = ((liveMouse.buttons & MOUSE_LEFT_DOWN) != 0) != (left.down != 0);
    // A press that arrives between frames sets the live bit while the tracker still has down = 0,
    // so its release must wait. The next BeginFrame makes the two agree again.
    const bool rightUnseen = ((liveMouse.buttons & MOUSE_RIGHT_DOWN) != 0) != (right.down != 0);
    switch (message) {
    case WM_MOUSEMOVE:
        // Holding the move back keeps the live position at the place of the press, which Update
        // then records.
        return leftUnseen || rightUnseen;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        return leftUnseen;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return rightUnseen;
    default:
        return false;
    }
}

void InputState::BeginFrame()
{
    // The trackers come first, since the focus check below relies on this frame's left.down and
    // downLastFrame.
    left.Update((liveMouse.buttons & MOUSE_LEFT_DOWN) != 0, repeatInterval);
    right.Update((liveMouse.buttons & MOUSE_RIGHT_DOWN) != 0, repeatInterval);
    neutralButton.Update((neutralMouse.buttons & MOUSE_LEFT_DOWN) != 0, repeatInterval);

    // One wheel step a frame, so a fast turn is replayed step by step.
    if (liveMouse.wheelSteps < 0) {
        wheelDirection = WHEEL_BACK;
        ++liveMouse.wheelSteps;
    } else if (liveMouse.wheelSteps > 0) {
        wheelDirection = WHEEL_FORWARD;
        --liveMouse.wheelSteps;
    } else {
        wheelDirection = WHEEL_NONE;
    }

    // A fresh left press frees a focus that a widget never gave back.
    if (left.down && !left.downLastFrame) {
        if (GlobalScope* scope = GlobalScopeOrNull()) {
            FocusManager& focus = scope->focusManager;
            if (focus.focusId != 0) {
                WriteDebugLog("Cleared a focus the hard way, was %d, now %d\n", static_cast<int>(focus.focusId), 0);
                // Done before widgets draw, so the one under this press can take the focus in the
                // same frame.
                focus.focusId = 0;
            }
        }
    }

    // ClearMark only sets the flag, so the mark stays readable for the rest of the frame that
    // asked.
    if (clearMark) {
        markX = 0.0f;
        markY = 0.0f;
        clearMark = 0;
    }
}

uint32_t InputState::ConsumeClicks()
{
    left.Consume();
    right.Consume();
    return 1;
}

void InputState::MarkPosition()
{
    markX = liveMouse.x;
    markY = liveMouse.y;
}

bool InputState::MovedFromMark() const
{
    if (markX == 0.0f || markY == 0.0f)
        return false;
    // Strictly more than the distance: from a mark at x = 100, 110 has not moved and 111 has.
    return std::fabs(liveMouse.x - markX) > kMarkDistance || std::fabs(liveMouse.y - markY) > kMarkDistance;
}

void InputState::BeginDrag(cInterfaceObject* object, uint32_t kind, uintptr_t data, bool withBox, float yOffset,
                           float xOffset, float withBoxYOffset)
{
    // Only prepares the drag; dragging is not set here.
    dragObject = object;
    dragKind = kind;
    dragData = data;
    box = withBox ? 1 : 0;
    boxYOffset = withBoxYOffset;
    dragYOffset = yOffset;
    dragXOffset = xOffset;
    dropAllowed = 0;
    dragStartX = liveMouse.x;
    dragStartY = liveMouse.y;
    dragStarted = 0;
    // Drops any callback of an earlier drag, so a caller that wants one must set it after this
    // call.
    dragStartCallback = nullptr;
}

void InputState::EndDrag()
{
    GlobalScope* scope = GlobalScopeOrNull();
    // Without a global scope the drag's own fields below are still cleared.
    if (scope) {
        scope->toolTip.enabled = 1;
        scope->focusManager.ReleaseFocus(static_cast<uint32_t>(focusId));
        if (scope->changeCursor)
            scope->changeCursor(IDC_ARROW);
    }
    dragging = 0;
    dragObject = nullptr;
    dragStartCallback = nullptr;
}

void InputState::ForgetDragObject(const cInterfaceObject* object)
{
    // Without the null test, a null object would equal the empty dragObject when no drag is on,
    // and EndDrag would reset the cursor and tool tips for nothing.
    if (object && dragObject == object)
        EndDrag();
}

void InputState::Reset()
{
    liveMouse = neutralMouse;
    previousMouse = neutralMouse;
    // Clearing the trackers along with the live record keeps the two in agreement, so
    // WaitsForFrame sees no unseen press or release afterwards.
    left.Clear();
    right.Clear();
}
