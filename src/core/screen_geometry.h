// Hit tests in screen pixels, keeping boxes on the screen, and powers of two for texture sizes.
#pragma once
#include "platform/win32.h"

struct RectF
{
    float left;
    float top;
    float right;
    float bottom;
};

// Hit tests in screen pixels; an x or y of -1 stands for the mouse position. S_OK inside, E_FAIL outside.
// PointInRect counts all four edges inside.
HRESULT PointInRect(float x, float y, const RectF& rect);
// PointInArea counts the far edges (left + width, top + height) outside.
HRESULT PointInArea(float x, float y, float left, float top, float width, float height);
// Moves a box that sticks out past the right or bottom of the screen back onto it.
void ClampToScreen(float* x, float* y, float width, float height);
// The smallest of 1, 2, 4, ..., 2^30 that is at least n; -1 when n exceeds 2^30.
int NextPowerOfTwo(int n);
