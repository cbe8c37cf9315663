// The transport: play, stop and wind, and the bars the driver's clock moves on.
#include "song/song_transport.h"

#include <cmath>
#include <mutex>

#include "audio/sound_clip_que.h"
#include "audio/sound_driver.h"
#include "core/global_scope.h"
#include "core/sound_fx_manager.h"
#include "fx/plugin_manager.h"
#include "platform/time/timer.h"
#include "song/song_data.h"

namespace {

constexpr float kWindBPM = 600.0f;

SongTransport* g_songTransport = nullptr;

// The voices that the transport starts and stops; none before the driver has made its mixer.
SoundClipQue* Voices()
{
    return GetSoundClipQue();
}

void StopVoices(const SoundClip* except)
{
    if (SoundClipQue* voices = Voices())
        voices->StopAll(except);
}

} // namespace

SongTransport& GetSongTransport()
{
    if (!g_songTransport)
        MissingGlobal("GetSongTransport");
    return *g_songTransport;
}

void BindSongTransport(SongTransport* transport)
{
    g_songTransport = transport;
}

float SongTransport::SongTempo() const
{
    // The root screen's SetBPM gives the driver the song's tempo, so the song's tempo is the driver's, as it
    // was before winding sped it up.
    if (windMode_ != WIND_NONE && tempoBeforeWind_ > 0.0f)
        return tempoBeforeWind_;
    return GetSoundDriver().GetBPM();
}

HRESULT SongTransport::Play(int32_t startBar, int32_t count, bool loop, int32_t previewTrack, SoundClip* previewClip)
{
    SoundDriver& driver = GetSoundDriver();
    std::lock_guard<CriticalSection> hold(driver.GetLock());
    driver.ResetClock();
    previewClip_ = previewClip;
    previewTrack_ = previewTrack;
    PluginManager& plugins = GetPluginManager();
    StopVoices(plugins.GetOpenClip());
    loopStartBar_ = startBar;
    currentBar_ = startBar;
    inBarPosition_ = 0.0f;
    elapsed_ = 0;
    startTime_ = timeGetTime();
    endBar_ = count == kToTheEnd ? GetSongData().GetLastUsedBar() + 1 : startBar + count;
    loop_ = loop ? 1 : 0;
    TriggerBar(currentBar_);
    const float tempo = SongTempo();
    driver.SetBPM(tempo);
    plugins.BroadcastApplicationMessage(APP_MSG_SET_TEMPO, static_cast<uintptr_t>(tempo), 0);
    // Interface sounds are silent while the song plays.
    if (!playing_)
        EnableInterfaceSounds(false);
    playing_ = 1;
    return S_OK;
}

HRESULT SongTransport::Stop(bool stopVoices)
{
    std::lock_guard<CriticalSection> hold(GetSoundDriver().GetLock());
    // Winding ends with the song's tempo.
    EndWind();
    if (stopVoices)
        StopVoices(nullptr);
    if (playing_)
        EnableInterfaceSounds(true);
    playing_ = 0;
    PluginManager& plugins = GetPluginManager();
    // The clip open in the editor keeps sounding.
    if (SoundClip* open = plugins.GetOpenClip(); open && Voices())
        Voices()->Play(open, VOICE_FLAGS_EDITOR, 0, 0);
    if (stopVoices)
        plugins.BroadcastMessage(PLUGIN_MSG_STOP, 0, 0);
    return S_OK;
}

void SongTransport::Wind(WindMode mode)
{
    SoundDriver& driver = GetSoundDriver();
    std::lock_guard<CriticalSection> hold(driver.GetLock());
    if (windMode_ == WIND_NONE)
        tempoBeforeWind_ = driver.GetBPM();
    driver.SetWinding(true);
    driver.SetBPM(kWindBPM);
    windMode_ = mode;
    StopVoices(GetPluginManager().GetOpenClip());
    reverse_ = mode == WIND_REWIND ? 1 : 0;
}

void SongTransport::FastForward()
{
    Wind(WIND_FORWARD);
}

void SongTransport::Rewind()
{
    Wind(WIND_REWIND);
}

void SongTransport::EndWind()
{
    SoundDriver& driver = GetSoundDriver();
    std::lock_guard<CriticalSection> hold(driver.GetLock());
    const float tempo = SongTempo();
    driver.SetWinding(false);
    driver.SetBPM(tempo);
    windMode_ = WIND_NONE;
    reverse_ = 0;
}

HRESULT SongTransport::NextBar()
{
    if (!playing_)
        return S_OK;
    if (!reverse_) {
        ++currentBar_;
        if (currentBar_ == endBar_) {
            if (loop_) {
                StopVoices(GetPluginManager().GetOpenClip());
                currentBar_ = loopStartBar_;
            } else {
                // The bar stays on the end this once; the time shows the whole song from here on.
                const double perBar = std::trunc(GetSoundDriver().GetSecondsPerBar() * 100.0);
                elapsed_ = static_cast<uint32_t>(perBar) * static_cast<uint32_t>(endBar_ - loopStartBar_);
            }
        }
    } else {
        if (currentBar_ > 0)
            --currentBar_;
        if (currentBar_ < loopStartBar_ && loop_)
            currentBar_ = endBar_ - 1;
    }
    inBarPosition_ = 0.0f;
    TriggerBar(currentBar_);
    return S_OK;
}

HRESULT SongTransport::TriggerBar(int32_t bar)
{
    if (windMode_ != WIND_NONE)
        return S_OK;
    if (bar < 0)
        return E_FAIL;
    SoundClipQue* voices = Voices();
    if (!voices)
        return S_OK;
    if (previewClip_ && bar == loopStartBar_)
        voices->Play(previewClip_, VOICE_FLAGS_PREVIEW_CLIP, previewTrack_, bar);
    // Past the grid's last bar the bounds-checked lookup finds no clip, however far the bars have counted.
    const SongData& song = GetSongData();
    for (int32_t track = 0; track < kSongTracks; ++track) {
        if (track == previewTrack_)
            continue;
        int32_t spanIndex = 0;
        SoundClip* clip = song.GetClipAt(track, bar, &spanIndex);
        // A full voice table leaves the clip silent.
        if (clip && spanIndex == 1)
            voices->Play(clip, VOICE_FLAGS_GRID_CLIP, track, bar);
    }
    return S_OK;
}

HRESULT SongTransport::SetTickPosition(uint32_t tick)
{
    // From the end bar on, the time keeps the song's length that NextBar gave it.
    if (!playing_ || currentBar_ >= endBar_)
        return S_OK;
    elapsed_ = (timeGetTime() - startTime_) / 10;
    const float position = static_cast<float>(tick);
    inBarPosition_ = reverse_ ? (1.0f - position) * kTicksToBar : position * kTicksToBar;
    return S_OK;
}
