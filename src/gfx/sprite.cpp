// Sprite: a named texture rectangle, its sizes in pixels, and its drawing through the batch renderer.
#include "gfx/sprite.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/global_scope.h"
#include "gfx/batch_renderer.h"
#include "gfx/texture_manager.h"
#include "platform/log/debug_log.h"

namespace {

// Tiled drawing is cut to the largest screen, whatever the resolution.
constexpr float kClipRight = 1280.0f;
constexpr float kClipBottom = 960.0f;

// Looked up afresh for each draw, since CreateGraphicsManagers can replace the renderer and
// ReleaseGraphicsManagers sets it to null. Callers therefore test the result.
BatchRenderer* Renderer()
{
    return GetGlobalScope().batchRenderer;
}

} // namespace

void Sprite::Set(const char* newName, TextureSlot* newTexture, const float* rect)
{
    if (!newName)
        newName = "";
    // A name of 31 characters is reported although it still fits with its terminator; from 32
    // characters on, snprintf drops the end.
    ASSERT_AT(std::strlen(newName) < kSpriteNameSize - 1, "SpriteManager", 21);
    std::snprintf(name, sizeof(name), "%s", newName);
    texture = newTexture;
    left = rect[0];
    top = rect[1];
    right = rect[2];
    bottom = rect[3];
}

namespace {

// Whole pixels toward zero, held to what an i32 holds: a rectangle set from outside the loader can be anything.
int32_t ToPixels(float value)
{
    // The negated test also catches NaN, for which > is false. Casting NaN or an out-of-range
    // float to int32_t is undefined, so 3e9 gives INT32_MAX and NaN gives 0.
    if (!(value > -2147483648.0f))
        return std::isnan(value) ? 0 : INT32_MIN;
    return value < 2147483648.0f ? static_cast<int32_t>(value) : INT32_MAX;
}

} // namespace

int32_t Sprite::GetWidth() const
{
    // On a texture 256 pixels wide, left 0.25 and right 0.5 give 64; a fraction of a pixel is
    // dropped, not rounded.
    return texture ? ToPixels((right - left) * static_cast<float>(texture->width)) : 0;
}

int32_t Sprite::GetHeight() const
{
    return texture ? ToPixels((bottom - top) * static_cast<float>(texture->height)) : 0;
}

int32_t Sprite::GetTextureX() const
{
    return texture ? ToPixels(static_cast<float>(texture->width) * left) : 0;
}

int32_t Sprite::GetTextureY() const
{
    return texture ? ToPixels(static_cast<float>(texture->height) * top) : 0;
}

void Sprite::Draw(float x, float y, uint32_t argb) const
{
    DrawSized(x, y, static_cast<float>(GetWidth()), static_cast<float>(GetHeight()), argb);
}

void Sprite::DrawSized(float x, float y, float w, float h, uint32_t argb) const
{
    const float destination[4] = {x, y, x + w, y + h};
    // The address of left is read as four floats, so left, top, right and bottom must stay
    // adjacent in that order.
    DrawWithRects(destination, &left, argb);
}

void Sprite::DrawScaled(float x, float y, float sx, float sy, uint32_t argb) const
{
    DrawSized(x, y, static_cast<float>(GetWidth()) * sx, static_cast<float>(GetHeight()) * sy, argb);
}

// Passes no texture on and tests for none: the quad uses the one the batch was begun with, and a
// sprite without a texture gives a quad of size 0 x 0.
void Sprite::DrawScaledInBatch(float x, float y, float sx, float sy, uint32_t argb) const
{
    BatchRenderer* renderer = Renderer();
    if (!renderer)
        return;
    const float destination[4] = {x, y, x + static_cast<float>(GetWidth()) * sx,
                                  y + static_cast<float>(GetHeight()) * sy};
    renderer->AddQuad(destination, &left, argb);
}

void Sprite::DrawWithRects(const float* destination, const float* textureRect, uint32_t argb) const
{
    BatchRenderer* renderer = Renderer();
    if (!renderer || !texture)
        return;
    renderer->DrawTexturedQuad(texture->texture, destination, textureRect, argb);
}

void Sprite::DrawTiled(const float* destination, float uStart, float vStart, uint32_t argb) const
{
    BatchRenderer* renderer = Renderer();
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    // Sizes of 0 are refused here because the box is divided by them below.
    if (!renderer || !renderer->device || !texture || width <= 0 || height <= 0)
        return;
    const float box[4] = {destination[0] < 0.0f ? 0.0f : destination[0],
                          destination[1] < 0.0f ? 0.0f : destination[1],
                          destination[2] > kClipRight ? kClipRight : destination[2],
                          destination[3] > kClipBottom ? kClipBottom : destination[3]};
    // One sprite size on screen advances a coordinate by 1.0: a box 160 wide with a 64-pixel
    // sprite runs from uStart to uStart + 2.5, two and a half repeats.
    const float uv[4] = {uStart, vStart, uStart + (box[2] - box[0]) / static_cast<float>(width),
                         vStart + (box[3] - box[1]) / static_cast<float>(height)};
    IDirect3DDevice9* device = renderer->device;
    // The tiled quad is drawn now, under the wrapping it needs; what is collected goes first, clamped.
    const int collecting = renderer->SuspendCollecting();
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    renderer->DrawTexturedQuad(texture->texture, box, uv, argb);
    // Clamping is set back before collecting resumes, so that quads collected later are not drawn
    // with wrapping.
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    renderer->ResumeCollecting(collecting);
}

uint32_t Sprite::GetPixelColour(float x, float y) const
{
    if (!texture)
        return 0;
    // The position counts from the sprite's top-left corner: with left at 0.25 of 256 pixels, x =
    // 10 asks for column 74 of the texture.
    return texture->GetPixelColour(static_cast<float>(GetTextureX()) + x, static_cast<float>(GetTextureY()) + y);
}
