// The interface's shared fonts.
#include "ui/interface_fonts.h"

#include "core/global_scope.h"
#include "gfx/font.h"
#include "ui/interface_global.h"

#include <cstring>

Font* FindInterfaceFont(const char* name)
{
    GlobalScope* scope = GlobalScopeOrNull();
    // The root's shared fonts were looked up once when it was built.
    if (scope && scope->interfaceRoot && name)
        for (int i = 0; i < IFONT_COUNT; ++i)
            if (std::strcmp(kInterfaceFontNames[i], name) == 0 && scope->interfaceRoot->fonts[i])
                return scope->interfaceRoot->fonts[i];
    return scope && scope->fontManager && name ? scope->fontManager->FindFont(name) : nullptr;
}
