// The interface's shared fonts.
#include "ui/interface_fonts.h"

#include "core/global_scope.h"
#include "gfx/font.h"

Font* FindInterfaceFont(const char* name)
{
    // TODO(wire): cInterfaceGlobal's shared fonts, looked up once when the interface root is built
    GlobalScope* scope = GlobalScopeOrNull();
    return scope && scope->fontManager && name ? scope->fontManager->FindFont(name) : nullptr;
}
