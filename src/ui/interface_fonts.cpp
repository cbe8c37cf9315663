// The interface's shared fonts.
#include "ui/interface_fonts.h"

#include <algorithm>
#include <cstring>

#include "core/global_scope.h"
#include "gfx/font.h"
#include "ui/interface_global.h"

Font* FindInterfaceFont(const char* name)
{
    GlobalScope* scope = GlobalScopeOrNull();
    // The root's shared fonts were looked up once when it was built; the font manager they came from may have
    // gone since (the device's managers are released before the root).
    if (scope && scope->interfaceRoot && scope->fontManager && name)
        for (int i = 0; i < IFONT_COUNT; ++i) {
            Font* shared = scope->interfaceRoot->fonts[i];
            if (shared && std::strcmp(kInterfaceFontNames[i], name) == 0 &&
                std::find(scope->fontManager->fonts.begin(), scope->fontManager->fonts.end(), shared) !=
                    scope->fontManager->fonts.end())
                return shared;
        }
    return scope && scope->fontManager && name ? scope->fontManager->FindFont(name) : nullptr;
}
