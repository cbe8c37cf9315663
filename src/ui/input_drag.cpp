// The input state's end of frame: the drag-and-drop started, drawn under the mouse and ended.
#include <cmath>

#include "core/global_scope.h"
#include "core/input_state.h"
#include "core/screen_geometry.h"
#include "core/tfunctor.h"
#include "gfx/batch_renderer.h"
#include "platform/window/cursors.h"
#include "ui/interface_object.h"

namespace {

// The mouse moves this far (x and y distances added) before a drag starts.
constexpr float kDragStartDistance = 2.0f;
constexpr uint32_t kDragBoxColour = 0x7F000000;

void HideToolTips()
{
    GlobalScope& scope = GetGlobalScope();
    scope.toolTip.Hide();
    scope.toolTip.enabled = 0;
}

} // namespace

void InputState::EndFrame()
{
    previousMouse = liveMouse;
    UpdateDrag();
}

void InputState::UpdateDrag()
{
    if (!dragObject)
        return;
    const MouseRecord& mouse = GetLiveMouse();
    if (GetLeftButton().down && !GetRightButton().down) {
        RenderDrag(mouse.x, mouse.y);
        return;
    }
    // Released, or the right button pressed: drop targets drawn this frame saw the drag object with the
    // released button; now it goes.
    RenderDrag(mouse.x, mouse.y);
    EndDrag();
}

void InputState::RenderDrag(float x, float y)
{
    if (!dragObject)
        return;
    GlobalScope& scope = GetGlobalScope();
    if (!dragStarted) {
        if (!GetLeftButton().down) {
            // Released before the mouse moved: no drag, and nothing drawn.
            dragObject = nullptr;
            dragStartCallback = nullptr;
            return;
        }
        if (std::fabs(liveMouse.x - dragStartX) + std::fabs(liveMouse.y - dragStartY) <= kDragStartDistance)
            return;
        HideToolTips();
        dragging = 1;
        scope.focusManager.TakeFocus(static_cast<uint32_t>(focusId));
        dragStarted = 1;
        if (dragStartCallback)
            dragStartCallback->Call(dragObject, nullptr);
        return;
    }

    HideToolTips();
    const float px = x + dragXOffset;
    const float py = y + dragYOffset;
    if (box) {
        float boxX = px - 2.0f;
        float boxY = py - 2.0f + boxYOffset;
        const float boxWidth = dragObject->width + 4.0f;
        const float boxHeight = dragObject->height + 4.0f;
        ClampToScreen(&boxX, &boxY, boxWidth, boxHeight);
        FillRect(boxX, boxY, boxWidth, boxHeight, kDragBoxColour);
    }
    if (scope.changeCursor)
        scope.changeCursor(dropAllowed ? IDC_ARROW : IDC_NO);
    dragObject->Render(px, py);
}
