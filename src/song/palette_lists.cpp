// The palette lists of the global scope.
#include "song/palette_lists.h"

#include <mutex>

#include "audio/sound_clip_que.h"
#include "audio/sound_driver.h"
#include "core/global_scope.h"
#include "fx/fx_bus.h"
#include "fx/fx_chain_palette.h"
#include "song/palette.h"
#include "song/sound_clip.h"

void CreatePaletteLists(GlobalScope& scope)
{
    if (!scope.samplePalette)
        scope.samplePalette = new Palette<cSamplePaletteEntry>;
    if (!scope.clipPalette)
        scope.clipPalette = new Palette<SoundClip>;
}

void DeletePaletteLists(GlobalScope& scope)
{
    delete scope.clipPalette;
    scope.clipPalette = nullptr;
    delete scope.samplePalette;
    scope.samplePalette = nullptr;
}

void ClearClipAndChainPalettes()
{
    // No voice may read what the clear frees, and no mixdown may mix meanwhile.
    std::lock_guard<CriticalSection> hold(GetSoundDriver().GetLock());
    if (SoundClipQue* voices = GetSoundClipQue())
        voices->StopAll(nullptr);
    if (Palette<SoundClip>* clips = GetGlobalScope().clipPalette)
        clips->Clear();
    if (FXChainPalette* chains = GetFXChainPalette()) {
        chains->Clear();
        chains->ClearMissing();
    }
    // The bus of the clips without a chain is never idle by itself; a new song starts from silence.
    if (FXBus* bus = GetFXBus())
        bus->Reset();
}
