// The long-lived globals in their construction order (global scope first).
#include "app/static_globals.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "audio/dry_sound_player.h"
#include "audio/sound_driver.h"
#include "core/global_scope.h"
#include "song/song_data.h"

namespace {

struct StaticGlobals
{
    std::unique_ptr<GlobalScope> globalScope;
    // TODO(wire): master effects chain, plug-in manager
    std::unique_ptr<SongData> songData;
    std::unique_ptr<SoundDriver> soundDriver;
    // TODO(wire): FX bus with its 64 buses, track-screen lists, file manager's button table, FX-chain palette
};

StaticGlobals* g_globals = nullptr;
GlobalScope* g_scope = nullptr;
SongData* g_song = nullptr;
SoundDriver* g_soundDriver = nullptr;

[[noreturn]] void MissingGlobals(const char* who)
{
    std::fprintf(stderr, "%s called before the globals were built\n", who);
    std::abort();
}

} // namespace

GlobalScope& GetGlobalScope()
{
    if (!g_scope)
        MissingGlobals("GetGlobalScope");
    return *g_scope;
}

SongData& GetSongData()
{
    if (!g_song)
        MissingGlobals("GetSongData");
    return *g_song;
}

SoundDriver& GetSoundDriver()
{
    if (!g_soundDriver)
        MissingGlobals("GetSoundDriver");
    return *g_soundDriver;
}

void ConstructStaticGlobals()
{
    if (g_globals)
        return;
    g_globals = new StaticGlobals;
    // The scope is reachable while it builds itself: its settings register in its own list.
    g_scope = static_cast<GlobalScope*>(::operator new(sizeof(GlobalScope)));
    new (g_scope) GlobalScope;
    g_globals->globalScope.reset(g_scope);
    g_globals->songData = std::make_unique<SongData>();
    g_song = g_globals->songData.get();
    g_globals->soundDriver = std::make_unique<SoundDriver>();
    g_soundDriver = g_globals->soundDriver.get();
}

void DestroyStaticGlobals()
{
    if (!g_globals)
        return;
    // Reverse order of construction; the scope goes last and stays reachable while it is destroyed.
    g_globals->soundDriver.reset();
    g_soundDriver = nullptr;
    g_globals->songData.reset();
    g_song = nullptr;
    // The scope cannot delete its one-shot player itself: the player is an engine class above it.
    delete g_scope->drySoundPlayer;
    g_scope->drySoundPlayer = nullptr;
    g_globals->globalScope.reset();
    g_scope = nullptr;
    delete g_globals;
    g_globals = nullptr;
}
