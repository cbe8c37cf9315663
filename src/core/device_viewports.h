// Viewport and render-target helpers that drawing code shares: the clip viewport, the whole window, the back buffer.
#pragma once
#include "d3d9.h"
#include "platform/d3d9/d3dx9_math.h"

// SetClipViewport keeps the viewport it replaces in the saved viewport, then sets the
// box (in screen pixels) cut to the screen; a box without width or height changes nothing more.
void SetClipViewport(float x, float y, float width, float height);
const D3DVIEWPORT9& GetSavedViewport();
// The viewport of the whole main window, depth 0 to 1.
void ResetViewport();
// Back buffer 0 as render target 0 again, after drawing into a texture.
void RestoreBackBuffer();
// A texture-fill callback that makes every texel (u, v, 0, 0): the texture is cleared to alpha 0.
void FillTransparent(D3DXVECTOR4* out, const D3DXVECTOR2* texCoord, const D3DXVECTOR2* texelSize, void* data);
