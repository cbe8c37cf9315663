// The sound driver: the song clock (512 ticks a bar) and the mix of each 50 ms block, converted to 16-bit
// stereo at 44,100 Hz and queued on the wave-out device by a pump that the frame calls.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/threads/critical_section.h"
#include "platform/win32.h"

class PcmRing;
class SoundClipQue;
class TFunctor;
class WaveOutDevice;

// What a mix hook receives as its data: the block's floats, interleaved stereo, to add its sound into.
struct SoundMixBlock
{
    float* samples;
    int32_t count; // floats
};

// What the output tap receives as its data: one converted block as it goes to the device.
struct SoundOutputBlock
{
    const int16_t* samples; // interleaved stereo
    uint32_t frames;
};

// A mix value as the 16-bit output takes it: held to -32768..32767 (a NaN as silence), then truncated toward zero.
inline float ClampToPCM16(float value)
{
    if (value > 32767.0f)
        return 32767.0f;
    if (value < -32768.0f)
        return -32768.0f;
    return value == value ? value : 0.0f;
}

// Converts interleaved stereo floats to 16-bit (zeros when muted); the peaks are each channel's largest clamped
// magnitude, muted or not.
void ConvertMixToPCM16(const float* mix, int16_t* out, uint32_t floats, bool muted, float& peakLeft,
                       float& peakRight);

class SoundDriver
{
public:
    static constexpr uint32_t kSampleRate = 44100;
    static constexpr uint32_t kTicksPerBar = 512;
    static constexpr int32_t kMinBPM = 40;
    static constexpr int32_t kMaxBPM = 600;
    static constexpr float kDefaultBPM = 115.0f;
    static constexpr uint32_t kBuffersPerPump = 4;
    static constexpr int32_t kMaxOutboardSources = 4;

    SoundDriver();
    ~SoundDriver();
    SoundDriver(const SoundDriver&) = delete;
    SoundDriver& operator=(const SoundDriver&) = delete;

    // Opens device 0 and allocates every buffer; a device that does not open is logged and alerted once.
    HRESULT Init();
    // Fills and queues as many buffers as the device takes, at most four; once a frame.
    HRESULT Pump();

    // Whole beats per minute, held to 40..600.
    void SetBPM(float bpm);
    float GetBPM() const { return tempo_; }
    // The whole frames of a tick. Ticks fall at the tempo's true positions, so each lasts this or one frame
    // more, and 512 of them make a bar of the tempo's length to within a frame.
    uint32_t GetSamplesPerTick() const { return samplesPerTick_; }
    // The frames of the tick being played, and how many of them are rendered.
    uint32_t GetTickFrames() const { return tickFrames_; }
    uint32_t GetFramesIntoTick() const { return frameAccumulator_; }
    uint32_t GetSamplesPerBar() const { return samplesPerBar_; }
    double GetSecondsPerBar() const;
    uint32_t GetTick() const { return tick_; }
    void ResetClock();

    // One block of the song, then the mix hooks (not while paused). Returns count.
    int32_t RenderBlock(float* block, int32_t count, bool clear);
    // A piece of a block within the current tick, then the clock moves on; the tick ends with the piece
    // that completes it.
    void RenderTick(float* block, int32_t count);
    // Renders one device buffer into the mix buffer and converts it into the output buffer.
    void FillBuffer();
    // The song from bar 0 to its end and its tail, normalised, as a 44,100 Hz 16-bit stereo WAV file at path:
    // S_OK, E_FAIL (no file written; an old one at path stays), or E_ABORT when the progress dialog cancelled.
    // Runs on a worker; each buffer is mixed under the lock, and the device is not fed meanwhile.
    HRESULT RenderSongToWav(const char* path);
    // Told by the device, on the audio thread, that a buffer is free.
    void OnBufferDone();

    void GetPeaks(float& left, float& right) const;
    // The previous buffer's floats and their count, for the meters.
    const float* GetLastMix(int32_t& count) const;
    uint32_t GetMixBufferBytes() const { return mixSampleCount_ * 4; }
    const int16_t* GetOutputBuffer() const { return outputBuffer_; }
    uint32_t GetOutputBufferBytes() const { return outputBufferBytes_; }
    float GetCPULoad() const { return cpuLoad_; }

    uint8_t ToggleMute();
    bool IsMuted() const { return muted_ != 0; }
    // Paused while a song loads or a mixdown renders: the pump renders nothing and the hooks are skipped.
    void SetPaused(bool paused) { paused_.store(paused ? 1 : 0, std::memory_order_release); }
    bool IsPaused() const { return paused_.load(std::memory_order_acquire) != 0; }
    // While winding the song's blocks are silence.
    void SetWinding(bool winding) { winding_ = winding ? 1 : 0; }
    bool IsWinding() const { return winding_ != 0; }
    bool IsDeviceFull() const { return deviceFull_.load(std::memory_order_acquire) != 0; }

    // E_FAIL for an index outside the device list, or when the device there does not open.
    HRESULT SelectOutputDevice(int32_t index);
    int32_t GetSelectedDevice() const { return selectedDevice_; }
    const std::vector<std::string>& GetDeviceNames() const { return deviceNames_; }
    void CloseOutput();

    // Hook 1 (the sample studio's tap); null removes it. Not owned.
    void SetMixHook(TFunctor* hook) { mixHook1_ = hook; }
    TFunctor* GetMixHook() const { return mixHook1_; }
    // Rings added to every device buffer after the song and the hooks, as a sound card adds its own inputs
    // (the CD player, a monitored input); never to a mixdown. Not owned; false when all slots are taken.
    bool AddOutboardSource(PcmRing* ring);
    void RemoveOutboardSource(PcmRing* ring);
    // Sees every converted buffer (a SoundOutputBlock) on its way to the device, under the lock: what the
    // sound card's stereo mix hears. Not owned; null removes it.
    void SetOutputTap(TFunctor* tap);
    TFunctor* GetOutputTap() const { return outputTap_; }
    // Taken around every buffer fill and by whoever changes what the fill reads.
    CriticalSection& GetLock() { return lock_; }
    // The voice mixer that Init made; null before.
    SoundClipQue* GetVoices() const { return voices_; }

    // A tail that never falls quiet (an echo fed back at full level) still ends this long after the song.
    static constexpr uint32_t kMaxTailSeconds = 30;
    // The mixdown ends after more than this many quiet buffers past the last bar.
    static constexpr uint32_t kQuietBuffersToEnd = 50;

private:
    void FreeBuffers();
    // The song's ticks into the mix buffer; what FillBuffer and the mixdown share.
    void RenderMixBuffer();
    // The length of the tick that starts now, its fraction carried on to the next.
    uint32_t NextTickFrames();
    // Runs silence through the FX bus and the master chain until their effects are idle, then frees the
    // buses: what the last playback left in them does not reach the mixdown.
    void StartEffectsFromSilence();

    WaveOutDevice* device_ = nullptr;
    int16_t* outputBuffer_ = nullptr;
    float* mixBuffer_ = nullptr;
    float* lastMix_ = nullptr;
    uint32_t mixSampleCount_ = 0;
    uint32_t outputBufferBytes_ = 0;
    uint32_t samplesPerBar_ = 0;
    uint32_t frameAccumulator_ = 0; // frames of the current tick rendered
    uint32_t samplesPerTick_ = 0;
    uint32_t tick_ = 0;
    // A tick lasts kTickFrameUnits / ticksPerMinute_ frames: the whole part, plus one frame whenever the
    // carried remainder passes a whole.
    uint32_t ticksPerMinute_ = 0;
    uint32_t tickRemainder_ = 0;
    uint32_t tickCarry_ = 0;
    uint32_t tickFrames_ = 0; // the current tick's length
    float peakLeft_ = 0.0f;
    float peakRight_ = 0.0f;
    float tempo_ = 0.0f;
    CriticalSection lock_;
    std::atomic<uint8_t> paused_{0};
    uint8_t muted_ = 0;
    std::vector<std::string> deviceNames_;
    int32_t selectedDevice_ = 0;
    // Set by the pump, cleared by the audio thread.
    std::atomic<uint8_t> deviceFull_{0};
    TFunctor* mixHook1_ = nullptr;
    TFunctor* mixHook2_ = nullptr;
    PcmRing* outboard_[kMaxOutboardSources] = {};
    TFunctor* outputTap_ = nullptr;
    uint8_t winding_ = 0;
    float cpuLoad_ = 0.0f;
    // A device that did not open at Init is reported once, in the first frame that can show it.
    bool openFailureToAlert_ = false;
    SoundClipQue* voices_ = nullptr;
    TFunctor* interfaceSoundVeto_ = nullptr; // handed to the interface sounds, which own it
};

// The one sound driver, built with the long-lived globals.
SoundDriver& GetSoundDriver();
// The bound driver, or null while none is.
SoundDriver* FindSoundDriver();
// Binds (or with null, unbinds) the driver that GetSoundDriver returns.
void BindSoundDriver(SoundDriver* driver);
