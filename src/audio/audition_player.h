// The file manager's preview player: one preview at a time, a WAV file through the one-shot player or a sound
// clip alone through the voice mixer, with the list entry being previewed marked.
#pragma once
#include <cstdint>

class SoundClip;
class cWaveObj;

// Who marks the previewed entry: the entry's highlighted byte and whether the holder owns that mark.
struct AuditionHighlight
{
    uint8_t owned;
    uint8_t* highlighted;
};

class cAuditionPlayer
{
public:
    cAuditionPlayer() = default;

    // Ends the preview and un-marks its entry; does nothing while the driver is paused unless forced.
    void Stop(bool force);
    // The wave at the master volume; returns the one-shot voice, -1 when none was free.
    int32_t PlayWave(const cWaveObj* wave);
    // The clip alone; held (and released later) when keep is set.
    void PlayClip(SoundClip* clip, bool keep);
    // Takes the mark over from the record: the record no longer owns it.
    void SetHighlight(AuditionHighlight* record);
    void Shutdown();

    int32_t GetVoice() const { return voice_; }
    SoundClip* GetHeldClip() const { return clip_; }
    bool OwnsHighlight() const { return highlightOwned_ != 0; }

private:
    void StopNow();
    void ReleaseHeldClip();

    int32_t voice_ = -1;
    uint8_t ownsClip_ = 0;
    SoundClip* clip_ = nullptr;
    uint8_t highlightOwned_ = 0;
    uint8_t* highlighted_ = nullptr;
};
