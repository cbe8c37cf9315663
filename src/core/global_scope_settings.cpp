// The global scope's settings: the 28 ordinary settings and the song and artist texts.
#include "core/global_scope.h"

void GlobalScope::CreateSettings()
{
    // TODO(wire): the 28 settings
}

void GlobalScope::LoadSongProfilePrefs()
{
    // TODO(wire): settings 15 to 18 from texts 412, 411, 414 and 413
}
