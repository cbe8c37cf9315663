// Sprite: a named rectangle of a texture, drawn through the batch renderer. Plug-ins run their own copies of
// GetWidth, GetHeight and Draw on the host's records, so the record's fields and their order are fixed.
#pragma once
#include <cstddef>
#include <cstdint>

class TextureSlot;

constexpr size_t kSpriteNameSize = 32;

class Sprite
{
public:
    // The name is cut to fit (a name of 31 characters or more is reported); rect is {left, top, right, bottom}
    // in texture coordinates.
    void Set(const char* newName, TextureSlot* newTexture, const float* rect);

    // Sizes and positions in whole texture pixels; 0 without a texture.
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    int32_t GetTextureX() const;
    int32_t GetTextureY() const;

    // Drawn at once through the global batch renderer; colours multiply the texture.
    void Draw(float x, float y, uint32_t argb) const;
    void DrawSized(float x, float y, float w, float h, uint32_t argb) const;
    void DrawScaled(float x, float y, float sx, float sy, uint32_t argb) const;
    // The same quad as DrawScaled, appended to the open batch, which the caller began with this texture.
    void DrawScaledInBatch(float x, float y, float sx, float sy, uint32_t argb) const;
    // destination and textureRect are {left, top, right, bottom}: screen pixels and texture coordinates.
    void DrawWithRects(const float* destination, const float* textureRect, uint32_t argb) const;
    // Covers destination (cut to the 1280 x 960 screen) by repeating the whole texture from (uStart, vStart).
    void DrawTiled(const float* destination, float uStart, float vStart, uint32_t argb) const;

    // The RGB of the texture pixel at (x, y) of the sprite; 0 outside the texture. A non-zero colour of a
    // collision sprite is inside.
    uint32_t GetPixelColour(float x, float y) const;

    char name[kSpriteNameSize];
    TextureSlot* texture;
    float left;
    float top;
    float right;
    float bottom;
};
