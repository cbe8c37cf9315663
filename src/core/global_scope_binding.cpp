// Where GetGlobalScope finds the one global scope: bound by the start-up sequence, or by a plug-in's
// own copy of this file when the host hands the scope over.
#include <cstdio>
#include <cstdlib>

#include "core/global_scope.h"

namespace {

GlobalScope* g_scope = nullptr;

} // namespace

GlobalScope& GetGlobalScope()
{
    if (!g_scope)
        MissingGlobal("GetGlobalScope");
    return *g_scope;
}

GlobalScope* GlobalScopeOrNull()
{
    return g_scope;
}

void BindGlobalScope(GlobalScope* scope)
{
    g_scope = scope;
}

void MissingGlobal(const char* accessor)
{
    std::fprintf(stderr, "%s called before the globals were built\n", accessor);
    std::abort();
}
