// The hint's state: requests, hiding and the reset callback.
#include "core/tool_tip.h"

#include "core/global_scope.h"
#include "core/input_state.h"
#include "core/tfunctor.h"
#include "platform/time/timer.h"

namespace {

// Room enough that a hint never reallocates while it is built.
constexpr size_t kToolTipTextRoom = 1024;

} // namespace

cToolTipBodge::cToolTipBodge()
{
    text.reserve(kToolTipTextRoom);
    fadingText.reserve(kToolTipTextRoom);
}

void cToolTipBodge::RegisterResetCallback()
{
    if (GlobalScope* scope = GlobalScopeOrNull())
        scope->dxResourceLists.AddResetCallback(
            new TSpecificFunctor<cToolTipBodge>(this, &cToolTipBodge::OnDeviceReset));
}

uint32_t cToolTipBodge::OnDeviceReset(void*, void*)
{
    Hide();
    return 0;
}

void cToolTipBodge::SetText(const char* newText, const float* area, uint32_t requesterId, uint32_t appendMode,
                            const char* appended)
{
    GlobalScope* scope = GlobalScopeOrNull();
    if (!scope || !area || mode == TOOLTIP_MODE_OFF)
        return;
    if (scope->mainMenuShows && scope->mainMenuShows())
        return;
    // While the left button holds a showing hint, passing over other widgets does not switch it.
    if (state == TOOLTIP_SHOWING && requesterId != id && scope->inputState.GetLeftButton().down)
        return;

    const char* base = newText ? newText : "";
    std::string hint = base;
    if (appended) {
        if (appendMode == TOOLTIP_APPEND_SHORTCUT && mode == TOOLTIP_MODE_OWN_LINE) {
            if (*base)
                hint += '^';
            hint += "[ ";
            hint += appended;
            hint += " ]";
        } else {
            if (*base)
                hint += ' ';
            hint += appended;
        }
    }

    // The same widget somewhere else (a clip dragged or scrolled away, a panel sliding): its hint ends, and one
    // begins for where it is now.
    if (state != TOOLTIP_NONE && requesterId == id &&
        (area[0] != rect[0] || area[1] != rect[1] || area[2] != rect[2] || area[3] != rect[3]))
        Hide();
    if (state == TOOLTIP_NONE || requesterId != id) {
        state = TOOLTIP_WAITING;
        startTime = timeGetTime();
    }
    text = hint;
    for (int i = 0; i < 4; ++i)
        rect[i] = area[i];
    id = requesterId;
    layoutPending = TOOLTIP_PLACE_BOX | TOOLTIP_PINNED;
}

void cToolTipBodge::Hide()
{
    if (state != TOOLTIP_WAITING) {
        fadingText = text;
        fadingCentred = centred;
        fadeStart = timeGetTime();
    }
    text.clear();
    state = TOOLTIP_NONE;
    id = 0;
    centred = 0;
    startTime = 0;
    layoutPending = 0;
}
