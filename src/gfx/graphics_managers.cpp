// The graphics managers of the global scope: creation after the device exists, release at the end.
#include "gfx/graphics_managers.h"

#include "core/global_scope.h"
#include "gfx/batch_renderer.h"
#include "gfx/font.h"
#include "gfx/sprite_manager.h"
#include "gfx/texture_manager.h"

void CreateGraphicsManagers(GlobalScope& scope)
{
    // A second call replaces what the first made.
    delete scope.batchRenderer;
    scope.batchRenderer = new BatchRenderer;
    delete scope.textureManager;
    scope.textureManager = new TextureManager(scope.device, kTextureCapacity);
    delete scope.fontManager;
    scope.fontManager = new FontManager;
    delete scope.spriteManager;
    scope.spriteManager = new SpriteManager(kSpriteCapacity);
    scope.spriteManager->LoadFolder(scope.resolution.GetBitmapFolder().c_str(), true);
}

void ReleaseGraphicsManagers(GlobalScope& scope)
{
    delete scope.textureManager;
    scope.textureManager = nullptr;
    delete scope.batchRenderer;
    scope.batchRenderer = nullptr;
    delete scope.spriteManager;
    scope.spriteManager = nullptr;
    delete scope.fontManager;
    scope.fontManager = nullptr;
}
