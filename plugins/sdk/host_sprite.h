// A sprite of the host's table, found by a plug-in through the shared declarations of the global scope.
#pragma once
#include <cstdint>
#include <cstring>

#include "core/global_scope.h"
#include "gfx/sprite.h"
#include "gfx/sprite_manager.h"

// The host's records stay put for the run. Null before the host has its sprites, or when its skin has no sprite
// of that name.
inline Sprite* FindHostSprite(const GlobalScope* scope, const char* name)
{
    const SpriteManager* sprites = scope ? scope->spriteManager : nullptr;
    if (!sprites || !sprites->records)
        return nullptr;
    for (int32_t i = 0; i < sprites->count && i < sprites->capacity; ++i) {
        if (std::strncmp(sprites->records[i].name, name, kSpriteNameSize) == 0)
            return &sprites->records[i];
    }
    return nullptr;
}
