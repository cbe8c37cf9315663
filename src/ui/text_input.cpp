// The text-entry flag of the global scope.
#include "ui/text_input.h"

#include "core/global_scope.h"

bool ConsumeTextInputFlag()
{
    GlobalScope& scope = GetGlobalScope();
    const bool used = scope.textEntryFlag != 0;
    scope.textEntryFlag = 0;
    return used;
}
