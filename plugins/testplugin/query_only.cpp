// A test library that exports QueryPlugin and nothing else; built with its own id and type, also to try the
// host's refusals.
#include <cstdio>

#include "plugin_interface.h"

#ifndef QUERY_ID
#define QUERY_ID 40
#endif
#ifndef QUERY_TYPE
#define QUERY_TYPE PLUGIN_TYPE_INSTRUMENT
#endif
#ifndef QUERY_NAME
#define QUERY_NAME "Query Only"
#endif

uint32_t QueryPlugin(PluginQueryInfo* info)
{
    std::snprintf(info->name, sizeof(info->name), "%s", QUERY_NAME);
    return QUERY_TYPE | QUERY_ID;
}
