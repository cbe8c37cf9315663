// The preview player: its one-shot voice, its held clip and the mark of the entry it previews.
#include "audio/audition_player.h"

#include "audio/dry_sound_player.h"
#include "audio/sound_clip_que.h"
#include "audio/sound_driver.h"
#include "core/global_scope.h"
#include "song/sound_clip.h"

namespace {

cDrySoundPlayer* OneShotPlayer()
{
    return GetGlobalScope().drySoundPlayer;
}

} // namespace

void cAuditionPlayer::StopNow()
{
    if (cDrySoundPlayer* player = OneShotPlayer(); player && voice_ >= 0)
        player->Stop(voice_);
    // The voice may soon carry someone else's sound; a later stop must not end that.
    voice_ = -1;
    if (SoundClipQue* voices = GetSoundClipQue())
        voices->StopAll(nullptr);
    if (highlightOwned_ && highlighted_)
        *highlighted_ = 0;
    // The entry may be deleted once its preview has ended; nothing here refers to it after this.
    highlightOwned_ = 0;
    highlighted_ = nullptr;
}

void cAuditionPlayer::Stop(bool force)
{
    if (GetSoundDriver().IsPaused() && !force)
        return;
    StopNow();
}

int32_t cAuditionPlayer::PlayWave(const cWaveObj* wave)
{
    Stop(false);
    cDrySoundPlayer* player = OneShotPlayer();
    voice_ = player ? player->PlayWave(wave, GetGlobalScope().masterVolume, 1.0f, nullptr) : -1;
    return voice_;
}

void cAuditionPlayer::PlayClip(SoundClip* clip, bool keep)
{
    if (!GetSoundDriver().IsPaused())
        StopNow();
    if (clip != clip_)
        ReleaseHeldClip();
    clip_ = clip;
    ownsClip_ = keep ? 1 : 0;
    if (SoundClipQue* voices = GetSoundClipQue(); voices && clip)
        voices->PlaySolo(clip);
}

void cAuditionPlayer::SetHighlight(AuditionHighlight* record)
{
    if (highlightOwned_ && highlighted_)
        *highlighted_ = 0;
    highlighted_ = record ? record->highlighted : nullptr;
    highlightOwned_ = record ? record->owned : 0;
    if (record)
        record->owned = 0;
}

void cAuditionPlayer::ReleaseHeldClip()
{
    if (ownsClip_ && clip_)
        static_cast<cPaletteEntry*>(clip_)->Release();
    ownsClip_ = 0;
    clip_ = nullptr;
}

void cAuditionPlayer::Shutdown()
{
    StopNow();
    ReleaseHeldClip();
}
