// Hit tests, clamping to the screen and powers of two.
#include "core/screen_geometry.h"

#include "core/global_scope.h"

namespace {

// An x or y of -1 asks for the mouse position, of the set of readings that the input state gives now.
void ResolveMousePoint(float& x, float& y)
{
    if (x != -1.0f && y != -1.0f)
        return;
    const GlobalScope* scope = GlobalScopeOrNull();
    if (!scope)
        return;
    const MouseRecord& mouse = scope->inputState.GetMouse();
    if (x == -1.0f)
        x = mouse.x;
    if (y == -1.0f)
        y = mouse.y;
}

} // namespace

HRESULT PointInRect(float x, float y, const RectF& rect)
{
    ResolveMousePoint(x, y);
    const bool inside = x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
    return inside ? S_OK : E_FAIL;
}

HRESULT PointInArea(float x, float y, float left, float top, float width, float height)
{
    ResolveMousePoint(x, y);
    const bool inside = x >= left && x < left + width && y >= top && y < top + height;
    return inside ? S_OK : E_FAIL;
}

void ClampToScreen(float* x, float* y, float width, float height)
{
    const GlobalScope& scope = GetGlobalScope();
    if (x && *x + width > scope.screenWidth)
        *x = scope.screenWidth - width;
    if (y && *y + height > scope.screenHeight)
        *y = scope.screenHeight - height;
}

int NextPowerOfTwo(int n)
{
    if (n > (1 << 30))
        return -1;
    int power = 1;
    while (power < n)
        power <<= 1;
    return power;
}
