// The graphics layer's device-bound managers of the global scope, made and released in their fixed orders.
#pragma once

class GlobalScope;

// Capacities of the program's one texture table and one sprite table.
constexpr int kTextureCapacity = 1024;
constexpr int kSpriteCapacity = 2048;

// The batch renderer, the texture manager, the font manager and the sprite manager, which then reads every
// sprite description of the resolution's bitmap folder.
void CreateGraphicsManagers(GlobalScope& scope);
// The texture manager (which writes its report), the batch renderer, the sprite manager and the font manager.
void ReleaseGraphicsManagers(GlobalScope& scope);
