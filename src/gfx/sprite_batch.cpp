// SpriteBatch: quads of several textures, drawn texture by texture.
#include "gfx/sprite_batch.h"

#include <algorithm>

#include "core/global_scope.h"
#include "gfx/batch_renderer.h"
#include "gfx/sprite.h"

void SpriteBatch::AddScaled(const Sprite& sprite, float x, float y, float sx, float sy, uint32_t argb)
{
    if (!sprite.texture)
        return;
    Quad quad{{x, y, x + static_cast<float>(sprite.GetWidth()) * sx, y + static_cast<float>(sprite.GetHeight()) * sy},
              {sprite.left, sprite.top, sprite.right, sprite.bottom},
              argb};
    BucketFor(sprite.texture).quads.push_back(quad);
    ++quads_;
}

SpriteBatch::Bucket& SpriteBatch::BucketFor(TextureSlot* slot)
{
    for (Bucket& bucket : buckets_)
        if (bucket.slot == slot)
            return bucket;
    // A bucket left empty by the last flush is taken over, so a screen's storage does not grow with the
    // textures it has ever used.
    for (Bucket& bucket : buckets_) {
        if (bucket.quads.empty()) {
            bucket.slot = slot;
            return bucket;
        }
    }
    buckets_.push_back(Bucket{slot, {}});
    return buckets_.back();
}

size_t SpriteBatch::GetTextureCount() const
{
    return static_cast<size_t>(
        std::count_if(buckets_.begin(), buckets_.end(), [](const Bucket& bucket) { return !bucket.quads.empty(); }));
}

void SpriteBatch::Flush(BatchRenderer* given)
{
    BatchRenderer* renderer = given ? given : GetGlobalScope().batchRenderer;
    for (Bucket& bucket : buckets_) {
        if (bucket.quads.empty())
            continue;
        if (renderer) {
            renderer->BeginBatch(bucket.slot);
            for (const Quad& quad : bucket.quads)
                renderer->AddQuad(quad.destination, quad.textureRect, quad.argb);
            renderer->EndBatch();
        }
        bucket.quads.clear();
    }
    quads_ = 0;
}
