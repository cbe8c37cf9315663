// Render-target textures registered as device resources, and thumbnails drawn through one.
#pragma once
#include "d3d9.h"
#include "platform/d3d9/d3dx9.h"

// A transparent render-target texture of at least width x height (powers of two), registered to be made again
// after a reset, with a D3DX sprite beside it when sprite is not null. On failure nothing stays registered and
// both variables are null.
bool CreateRenderTexture(IDirect3DTexture9** texture, ID3DXSprite** sprite, int width, int height);

// The picture file at source drawn at width x height on white and saved as a BMP of that size at destination.
bool MakeThumbnail(const char* source, const char* destination, int width, int height);
