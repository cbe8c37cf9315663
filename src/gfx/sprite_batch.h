// SpriteBatch: sprite quads of several textures collected in one pass and drawn texture by texture, so that a
// screen of many small sprites costs draw calls by the textures it uses, not by the sprites.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class BatchRenderer;
class Sprite;
class TextureSlot;

class SpriteBatch
{
public:
    // The sprite at (x, y), its size multiplied by sx and sy. A sprite without a texture is left out.
    void AddScaled(const Sprite& sprite, float x, float y, float sx, float sy, uint32_t argb);
    // Draws the collected quads through the global batch renderer, one batch a texture in the order the textures
    // were first added (quads of one texture keep their order), and empties the batch. The storage stays for the
    // next frame. A renderer given draws instead of the global one.
    void Flush(BatchRenderer* renderer = nullptr);
    size_t GetQuadCount() const { return quads_; }
    // How many textures the collected quads use.
    size_t GetTextureCount() const;

private:
    struct Quad
    {
        float destination[4];
        float textureRect[4];
        uint32_t argb;
    };
    struct Bucket
    {
        TextureSlot* slot;
        std::vector<Quad> quads;
    };
    Bucket& BucketFor(TextureSlot* slot);

    std::vector<Bucket> buckets_; // few textures: searched in order
    size_t quads_ = 0;
};
