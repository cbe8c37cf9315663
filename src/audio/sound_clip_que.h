// The voice mixer: 64 voices, each one sounding instance of a clip, mixed once a block through the clip's
// instrument plug-in with the song's envelopes, the track's volume, pan and mute, and the master gain.
#pragma once
#include <cstdint>

#include "plugin_interface.h"
#include "platform/win32.h"

class SoundClip;
class SoundDriver;

// Voice flags, as the callers of Play give them. The plug-in sees the bits of kRiffModeMask in its riff's mode.
constexpr uint32_t VOICE_NOT_GRID = 1;    // previews and the editor's voices: no curves
constexpr uint32_t VOICE_GRID = 2;        // a song cell's voice: curves, track volume and pan while the flags are 2
constexpr uint32_t VOICE_EDITOR = RIFF_MODE_EDITOR;
constexpr uint32_t VOICE_FIRST_BLOCK = RIFF_MODE_FIRST_BLOCK;
constexpr uint32_t VOICE_EXCLUSIVE = RIFF_MODE_EXCLUSIVE; // plays on a muted track; its instance stays in the riff
constexpr uint32_t VOICE_NEW_CLIP = RIFF_MODE_NEW_CLIP;
constexpr uint32_t VOICE_SKIP_SILENCE = 64; // leading silence is skipped before the first audible block

// The flags of the callers.
constexpr uint32_t VOICE_FLAGS_GRID_CLIP = VOICE_FIRST_BLOCK | VOICE_GRID;                      // 10
constexpr uint32_t VOICE_FLAGS_PREVIEW_CLIP = VOICE_EXCLUSIVE | VOICE_FIRST_BLOCK | VOICE_GRID; // 26
constexpr uint32_t VOICE_FLAGS_EDITOR = VOICE_EXCLUSIVE | VOICE_EDITOR | VOICE_NOT_GRID;        // 21
constexpr uint32_t VOICE_FLAGS_EDITOR_ALONE = VOICE_FLAGS_EDITOR | VOICE_FIRST_BLOCK;           // 29
constexpr uint32_t VOICE_FLAGS_EDITOR_NEW = VOICE_FLAGS_EDITOR | VOICE_NEW_CLIP;                // 53
constexpr uint32_t VOICE_FLAGS_SOLO = VOICE_SKIP_SILENCE | VOICE_FIRST_BLOCK | VOICE_NOT_GRID;  // 73

struct ClipVoice
{
    SoundClip* clip;     // null: free
    uint32_t flags;      // bits 8 and 16 go after the first block, 64 after the silence skip
    uint32_t startFlags; // as given to Play
    uint32_t pluginId;
    uint32_t instance;
    int32_t track;
    int32_t currentPointBar;
    int32_t nextPointBar;
    uint32_t currentPointTick;
    uint32_t nextPointTick;
    float phase;          // frames since the envelope step began
    uint32_t stepCounter; // ticks since the envelope step began
    float* dry;
    float* send;
    uint8_t exclusive;
    int32_t dryZeroFloats; // leading floats of dry known to hold only zero bits since its last clearing
};

class SoundClipQue
{
public:
    static constexpr int kVoices = 64;
    // Renders one skip of leading silence may take: at most this many, and no more sound than kMaxSkipFrames,
    // so that the frame the skip runs in is not stalled.
    static constexpr int kMaxSkipRenders = 500;
    static constexpr uint32_t kMaxSkipFrames = 11025;

    // Every buffer is bufferBytes long and allocated here, once. The driver that mixes it gives its clock and
    // its lock.
    SoundClipQue(uint32_t bufferBytes, SoundDriver& driver);
    ~SoundClipQue();
    SoundClipQue(const SoundClipQue&) = delete;
    SoundClipQue& operator=(const SoundClipQue&) = delete;

    // Starts a voice of the clip; E_FAIL when the clip has no riff block, all 64 voices are busy or its plug-in
    // has no free instance. Takes the driver's lock.
    HRESULT Play(SoundClip* clip, uint32_t flags, int32_t track, int32_t bar);
    // Ends every voice whose clip is not except (null ends all). Takes the driver's lock.
    HRESULT StopAll(const SoundClip* except);
    // Ends the voices of one clip, before the clip goes. Takes the driver's lock.
    void StopVoicesOf(const SoundClip* clip);
    // The clip alone from its first audible block, on track 0 at bar 0, with the driver's clock restarted.
    HRESULT PlaySolo(SoundClip* clip);
    // Functor target: *data (u32) = 1 while any voice plays.
    uint32_t IsBusy(void* sender, void* data);

    HRESULT ClearBuffers(int32_t count);
    HRESULT UpdatePositions(uint32_t tick);
    // The driver's clock has ended a tick: every voice's envelope points move on one tick.
    void StepEnvelopes();
    // One block of count floats (interleaved stereo) into out; E_FAIL, with out untouched, for a block longer
    // than the buffers. The driver's blocks never cross a tick's end, so a block's envelope points are those
    // of one tick. Runs under the driver's lock.
    HRESULT Mix(float* out, int32_t count);

    const ClipVoice& GetVoice(int index) const { return voices_[index]; }
    int CountActiveVoices() const;
    float GetMasterGain() const { return masterGain_; }
    void SetMasterGain(float gain) { masterGain_ = gain; }

private:
    void EndVoice(ClipVoice& voice);
    // Renders the voice's first block again and again while it stays silent; true when it sounded at last.
    bool SkipSilence(ClipVoice& voice, int32_t count);
    void ApplyEnvelopes(ClipVoice& voice, int32_t count, float muteGain, bool dryToo);

    SoundDriver& driver_;
    ClipVoice voices_[kVoices];
    float* output_ = nullptr;
    float* drySum_ = nullptr;
    uint32_t bufferBytes_ = 0;
    float masterGain_ = 1.0f;
};

// The one voice mixer, made by the sound driver's Init; null before that.
SoundClipQue* GetSoundClipQue();
void BindSoundClipQue(SoundClipQue* mixer);
