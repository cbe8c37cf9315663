// Design pixels to screen pixels under the current layout scaling; unscaled while no global scope exists (a
// widget drawn by a tool before the program is up).
#pragma once
#include "core/global_scope.h"

inline float ScaledX(float v)
{
    const GlobalScope* scope = GlobalScopeOrNull();
    return scope ? scope->resolution.ScaledX(v) : v;
}

inline float ScaledY(float v)
{
    const GlobalScope* scope = GlobalScopeOrNull();
    return scope ? scope->resolution.ScaledY(v) : v;
}
