// The Direct3D-9-shaped device on OpenGL (compatibility profile, fixed function) through SDL2's GL context.
//
// The interfaces are those of plugins/sdk/d3d9.h. How this device behaves where Direct3D leaves room:
// - Pixel centres: as Direct3D 9, a pre-transformed vertex at (x, y) lies on the centre of pixel (x, y); a quad from
//   (-0.5, -0.5) to (w - 0.5, h - 0.5) covers exactly w x h pixels. Rows are top first everywhere: in render targets,
//   in locked textures and in the read-back pixels. Lines draw their last pixel (D3DRS_LASTPIXEL, on by default).
// - The back buffer is a texture of its own behind a framebuffer object; Present stretches it onto the window and
//   keeps its contents, so the last frame can still be read back after Present.
// - Every texture can be locked: render-target levels are read back from the GPU when locked and written back when
//   unlocked (unless read-only); other textures keep a CPU copy of each level.
// - Device loss never happens by itself; ForceDeviceLoss makes it happen. Reset refuses (D3DERR_INVALIDCALL) while
//   any default-pool texture or buffer is still referenced, as Direct3D does; references to the back buffer may stay.
//   A failed Reset leaves the device lost until a Reset succeeds.
// - Drawing needs a scene (BeginScene); Clear and ColorFill do not. A stage operation that reads a stage's missing
//   texture passes the current colour through, as Direct3D does, so untextured quads take their vertex colour.
// - Not modelled: stencil operations, fog, specular colour, texture transforms, vertex blending, lights (only the
//   ambient light lights a mesh), the temporary stage register and three-argument multiply-add. Their states are
//   kept and read back but change nothing drawn.
// - Present takes a dirty region (RGNDATA, rectangles) with every swap effect: where the window system can show
//   part of the window (GLX_MESA_copy_sub_buffer) or keeps the window's buffer over a swap, only the box around
//   the region is copied to the window, which must then be all that changed since the last Present; elsewhere the
//   region is ignored and the whole back buffer is shown.
// - Release the device before destroying its window; the GL context lives on that window.
#pragma once
#include <cstdint>
#include <vector>

#include "d3d9.h"

// GDI's region data, rectangles only: the dirty region that Present takes, its rectangles after the header.
constexpr DWORD RDH_RECTANGLES = 1;
struct RGNDATAHEADER
{
    DWORD dwSize; // of the header
    DWORD iType;  // RDH_RECTANGLES
    DWORD nCount;
    DWORD nRgnSize; // bytes of the rectangles
    RECT rcBound;
};
struct RGNDATA
{
    RGNDATAHEADER rdh;
    char Buffer[1];
};
static_assert(sizeof(RGNDATAHEADER) == 32);

// Sets the GL attributes of the device window (compatibility profile, double buffer, RGBA8, no depth).
// Call it before SDL_CreateWindow(..., SDL_WINDOW_OPENGL) of the window that the device will draw into.
void PrepareDeviceWindowAttributes();

// The Direct3D object; null when sdkVersion is not D3D_SDK_VERSION or SDL's video cannot start.
IDirect3D9* Direct3DCreate9(UINT sdkVersion);

// Makes the device lost: TestCooperativeLevel then answers D3DERR_DEVICELOST once and D3DERR_DEVICENOTRESET until
// a Reset succeeds; Present answers D3DERR_DEVICELOST; drawing and clearing do nothing meanwhile.
void ForceDeviceLoss(IDirect3DDevice9* device);

// Limits every clear and draw into the back buffer to rect (null: the whole back buffer again), for a frame
// that redraws only what changed: the back buffer keeps its other pixels. Render-target textures are not
// limited. Does nothing when the device is not ours.
void SetBackBufferClip(IDirect3DDevice9* device, const RECT* rect);

// Vertices that primitives of a type take; 0 for an unknown type.
UINT VerticesFor(D3DPRIMITIVETYPE type, UINT primitives);

// The back buffer's pixels as ARGB words, top row first; false when the device is not ours.
bool ReadBackBufferPixels(IDirect3DDevice9* device, std::vector<uint32_t>& argb, int& width, int& height);
