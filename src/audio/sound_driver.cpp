// The sound driver: the clock, the block rendering, the 16-bit conversion and the pump into the wave-out device.
#include "audio/sound_driver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "audio/dry_sound_player.h"
#include "audio/pcm_ring.h"
#include "audio/sound_clip_que.h"
#include "audio/wave_out_device.h"
#include "core/global_scope.h"
#include "core/sound_fx_manager.h"
#include "core/tfunctor.h"
#include "fx/fx_bus.h"
#include "platform/log/debug_log.h"
#include "platform/time/timer.h"
#include "song/song_transport.h"

namespace {

constexpr uint32_t kBits = 16;
constexpr uint32_t kChannels = 2;
// The tick and bar lengths are computed with the minute as this f32 fraction, in double precision.
constexpr double kMinute = static_cast<double>(1.0f / 60.0f);
constexpr float kSecondsPerSample = 2.2675737e-5f;
constexpr double kSecondsPerFloat = 1.1337868e-5;
// A minute's frames; a tick is this over the ticks of a minute (128 a beat).
constexpr uint32_t kTickFrameUnits = SoundDriver::kSampleRate * 60;
constexpr uint32_t kTicksPerBeat = SoundDriver::kTicksPerBar / 4;

SoundDriver* g_soundDriver = nullptr;

} // namespace

SoundDriver* FindSoundDriver()
{
    return g_soundDriver;
}

SoundDriver& GetSoundDriver()
{
    if (!g_soundDriver)
        MissingGlobal("GetSoundDriver");
    return *g_soundDriver;
}

void BindSoundDriver(SoundDriver* driver)
{
    g_soundDriver = driver;
}

void ConvertMixToPCM16(const float* mix, int16_t* out, uint32_t floats, bool muted, float& peakLeft,
                       float& peakRight)
{
    float left = 0.0f;
    float right = 0.0f;
    uint32_t i = 0;
#if defined(__SSE2__)
    // Four frames at a time. A value that is not a number becomes 0, and min(high, x) and max(low, x) select as
    // ClampToPCM16 does; the peaks are maxima of magnitudes, the same whatever the order.
    const __m128 high = _mm_set1_ps(32767.0f);
    const __m128 low = _mm_set1_ps(-32768.0f);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const auto clamp = [&](__m128 value) {
        return _mm_max_ps(low, _mm_min_ps(high, _mm_and_ps(value, _mm_cmpeq_ps(value, value))));
    };
    __m128 peaks = _mm_setzero_ps();
    for (; i + 8 <= floats; i += 8) {
        const __m128 first = clamp(_mm_loadu_ps(mix + i));
        const __m128 second = clamp(_mm_loadu_ps(mix + i + 4));
        peaks = _mm_max_ps(peaks, _mm_max_ps(_mm_and_ps(first, magnitude), _mm_and_ps(second, magnitude)));
        const __m128i pcm =
            muted ? _mm_setzero_si128() : _mm_packs_epi32(_mm_cvttps_epi32(first), _mm_cvttps_epi32(second));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), pcm);
    }
    float lanes[4];
    _mm_storeu_ps(lanes, peaks);
    left = std::max(lanes[0], lanes[2]);
    right = std::max(lanes[1], lanes[3]);
#endif
    for (; i + 1 < floats; i += 2) {
        const float l = ClampToPCM16(mix[i]);
        const float r = ClampToPCM16(mix[i + 1]);
        out[i] = muted ? 0 : static_cast<int16_t>(l);
        out[i + 1] = muted ? 0 : static_cast<int16_t>(r);
        left = std::max(left, std::fabs(l));
        right = std::max(right, std::fabs(r));
    }
    peakLeft = left;
    peakRight = right;
}

SoundDriver::SoundDriver()
{
    deviceNames_.clear();
    SetBPM(kDefaultBPM);
}

SoundDriver::~SoundDriver()
{
    // The device goes first: its callback reaches this driver.
    delete device_;
    device_ = nullptr;
    FreeBuffers();
    // The interface sounds must not ask voices that are gone.
    if (GlobalScope* scope = GlobalScopeOrNull(); scope && scope->interfaceSounds &&
                                                  scope->interfaceSounds->veto == interfaceSoundVeto_)
        scope->interfaceSounds->SetVetoFunctor(nullptr);
    interfaceSoundVeto_ = nullptr;
    if (GetSoundClipQue() == voices_)
        BindSoundClipQue(nullptr);
    delete voices_;
    voices_ = nullptr;
}

void SoundDriver::FreeBuffers()
{
    delete[] outputBuffer_;
    outputBuffer_ = nullptr;
    delete[] mixBuffer_;
    mixBuffer_ = nullptr;
    delete[] lastMix_;
    lastMix_ = nullptr;
    mixSampleCount_ = 0;
    outputBufferBytes_ = 0;
}

HRESULT SoundDriver::Init()
{
    std::lock_guard<CriticalSection> hold(lock_);
    delete device_;
    FreeBuffers();
    deviceNames_.clear();

    device_ = new WaveOutDevice(this);
    const bool opened = device_->Open(kSampleRate, kBits, kChannels, 0);

    outputBufferBytes_ = device_->GetBufferSize();
    mixSampleCount_ = outputBufferBytes_ / 2;
    outputBuffer_ = new int16_t[mixSampleCount_]();
    mixBuffer_ = new float[mixSampleCount_]();
    lastMix_ = new float[mixSampleCount_]();

    std::string name;
    for (bool more = device_->GetFirstDeviceName(name); more; more = device_->GetNextDeviceName(name))
        deviceNames_.push_back(name);

    muted_ = 0;
    tick_ = 0;
    deviceFull_.store(0, std::memory_order_release);
    selectedDevice_ = 0;

    if (GetSoundClipQue() == voices_)
        BindSoundClipQue(nullptr);
    delete voices_;
    voices_ = new SoundClipQue(mixSampleCount_ * 4, *this);
    BindSoundClipQue(voices_);
    // Interface sounds keep quiet while any voice of the song sounds.
    if (SoundFXManager* sounds = GetGlobalScope().interfaceSounds) {
        interfaceSoundVeto_ = new TSpecificFunctor<SoundClipQue>(voices_, &SoundClipQue::IsBusy);
        sounds->SetVetoFunctor(interfaceSoundVeto_);
    }
    if (FXBus* bus = GetFXBus())
        bus->Init();
    cDrySoundPlayer* player = GetGlobalScope().drySoundPlayer;
    mixHook2_ = player ? player->GetMixFunctor() : nullptr;

    if (!opened) {
        // Without a device the clock stands still; the log says why, and the first frame tells the user.
        WriteDebugLog("SoundDriver::Init: the sound output did not open: %s\n", device_->GetLastErrorText());
        openFailureToAlert_ = true;
    }
    return S_OK;
}

HRESULT SoundDriver::Pump()
{
    if (openFailureToAlert_ && GetGlobalScope().mainWindow) {
        openFailureToAlert_ = false;
        AlertBox("No sound output could be opened (%s). Choose another sound card in the configuration.",
                 device_ ? device_->GetLastErrorText() : "");
    }

    const DWORD start = timeGetTime();
    for (uint32_t i = 0; i < kBuffersPerPump && device_; ++i) {
        if (IsDeviceFull() || IsPaused())
            continue;
        std::lock_guard<CriticalSection> hold(lock_);
        FillBuffer();
        if (!device_->Write(outputBuffer_, outputBufferBytes_))
            deviceFull_.store(1, std::memory_order_release);
    }
    // A chain that found no instance of its effect, in the mix or the mixdown, is told of on this thread.
    if (FXBus* bus = GetFXBus())
        bus->ReportLostEffects();
    const double reserve = (outputBufferBytes_ / 2) * kBuffersPerPump * kSecondsPerFloat;
    const double spent = (timeGetTime() - start) * 0.001;
    cpuLoad_ = reserve > 0.0 ? static_cast<float>(std::min(1.0, spent / reserve)) : 0.0f;
    return S_OK;
}

void SoundDriver::SetBPM(float bpm)
{
    // Outside 40..600 the tick arithmetic breaks: 0 divides by zero, and past 20,671 a tick has no samples.
    const double whole = std::trunc(static_cast<double>(bpm));
    int32_t b = kMinBPM;
    if (whole >= kMinBPM)
        b = whole <= kMaxBPM ? static_cast<int32_t>(whole) : kMaxBPM;
    if (!(whole >= kMinBPM && whole <= kMaxBPM)) {
        const double logged = std::isfinite(whole) ? std::clamp(whole, -2147483648.0, 2147483647.0) : 0.0;
        const int32_t shown = static_cast<int32_t>(logged);
        WriteDebugLog("SoundDriver::SetBPM( %d )\n", shown);
    }

    std::lock_guard<CriticalSection> hold(lock_);
    tempo_ = static_cast<float>(b);
    // The bar length stays the one the song files and the elapsed time have always been given.
    samplesPerBar_ = static_cast<uint32_t>(4.0 / (b * kMinute) * kSampleRate);
    const uint32_t ticksPerMinute = static_cast<uint32_t>(b) * kTicksPerBeat;
    if (ticksPerMinute == ticksPerMinute_)
        return;
    ticksPerMinute_ = ticksPerMinute;
    samplesPerTick_ = kTickFrameUnits / ticksPerMinute;
    tickRemainder_ = kTickFrameUnits % ticksPerMinute;
    // The tick under way takes the new tempo's length, and ends at once when it is already that long.
    tickCarry_ = 0;
    tickFrames_ = NextTickFrames();
    frameAccumulator_ = std::min(frameAccumulator_, tickFrames_ - 1);
}

uint32_t SoundDriver::NextTickFrames()
{
    tickCarry_ += tickRemainder_;
    if (tickCarry_ >= ticksPerMinute_) {
        tickCarry_ -= ticksPerMinute_;
        return samplesPerTick_ + 1;
    }
    return samplesPerTick_;
}

double SoundDriver::GetSecondsPerBar() const
{
    return static_cast<double>(static_cast<float>(samplesPerBar_) * kSecondsPerSample);
}

void SoundDriver::ResetClock()
{
    std::lock_guard<CriticalSection> hold(lock_);
    frameAccumulator_ = 0;
    tick_ = 0;
    tickCarry_ = 0;
    tickFrames_ = NextTickFrames();
}

int32_t SoundDriver::RenderBlock(float* block, int32_t count, bool clear)
{
    if (clear)
        std::memset(block, 0, static_cast<size_t>(count) * sizeof(float));
    // The voices, the FX bus and the master chain overwrite the block.
    if (voices_)
        voices_->Mix(block, count);
    if (IsPaused())
        return count;
    SoundMixBlock data{block, count};
    if (mixHook1_)
        mixHook1_->Call(nullptr, &data);
    if (mixHook2_)
        mixHook2_->Call(nullptr, &data);
    return count;
}

void SoundDriver::RenderTick(float* block, int32_t count)
{
    if (winding_)
        std::memset(block, 0, static_cast<size_t>(count) * sizeof(float));
    else
        RenderBlock(block, count, true);
    if (voices_)
        voices_->UpdatePositions(tick_);
    GetSongTransport().SetTickPosition(tick_);

    // Pieces never cross a tick's end, so the tick steps exactly where it ends.
    frameAccumulator_ += static_cast<uint32_t>(count / 2);
    if (frameAccumulator_ < tickFrames_)
        return;
    frameAccumulator_ = 0;
    tickFrames_ = NextTickFrames();
    // The envelopes step with the clock; the voices a new bar starts begin on its first tick.
    if (voices_)
        voices_->StepEnvelopes();
    if (++tick_ >= kTicksPerBar) {
        tick_ = 0;
        GetSongTransport().NextBar();
    }
}

void SoundDriver::RenderMixBuffer()
{
    std::memcpy(lastMix_, mixBuffer_, mixSampleCount_ * sizeof(float));
    // The first piece is what is left of the tick the last buffer ended in.
    const uint32_t frames = mixSampleCount_ / 2;
    for (uint32_t done = 0; done < frames;) {
        const uint32_t piece = std::min(tickFrames_ - frameAccumulator_, frames - done);
        RenderTick(mixBuffer_ + 2 * done, static_cast<int32_t>(2 * piece));
        done += piece;
    }
}

void SoundDriver::FillBuffer()
{
    if (!mixBuffer_)
        return;
    RenderMixBuffer();
    const int32_t count = static_cast<int32_t>(mixSampleCount_);
    for (PcmRing* ring : outboard_) {
        if (ring)
            ring->MixInto(mixBuffer_, count);
    }
    ConvertMixToPCM16(mixBuffer_, outputBuffer_, mixSampleCount_, muted_ != 0, peakLeft_, peakRight_);
    if (outputTap_) {
        SoundOutputBlock block{outputBuffer_, mixSampleCount_ / 2};
        outputTap_->Call(nullptr, &block);
    }
}

bool SoundDriver::AddOutboardSource(PcmRing* ring)
{
    std::lock_guard<CriticalSection> hold(lock_);
    for (PcmRing*& slot : outboard_) {
        if (slot == ring)
            return true;
    }
    for (PcmRing*& slot : outboard_) {
        if (!slot) {
            slot = ring;
            return true;
        }
    }
    return false;
}

void SoundDriver::RemoveOutboardSource(PcmRing* ring)
{
    std::lock_guard<CriticalSection> hold(lock_);
    for (PcmRing*& slot : outboard_) {
        if (slot == ring)
            slot = nullptr;
    }
}

void SoundDriver::SetOutputTap(TFunctor* tap)
{
    std::lock_guard<CriticalSection> hold(lock_);
    outputTap_ = tap;
}

void SoundDriver::OnBufferDone()
{
    deviceFull_.store(0, std::memory_order_release);
}

void SoundDriver::GetPeaks(float& left, float& right) const
{
    left = peakLeft_;
    right = peakRight_;
}

const float* SoundDriver::GetLastMix(int32_t& count) const
{
    count = static_cast<int32_t>(mixSampleCount_);
    return lastMix_;
}

uint8_t SoundDriver::ToggleMute()
{
    muted_ = muted_ ? 0 : 1;
    return muted_;
}

HRESULT SoundDriver::SelectOutputDevice(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(deviceNames_.size()))
        return E_FAIL;
    std::lock_guard<CriticalSection> hold(lock_);
    if (!device_ || !device_->Reopen(static_cast<UINT>(index))) {
        // The old device is closed already; the pump stops feeding until another one opens.
        WriteDebugLog("SoundDriver::SelectOutputDevice( %d ): %s\n", index,
                      device_ ? device_->GetLastErrorText() : "no device");
        return E_FAIL;
    }
    selectedDevice_ = index;
    deviceFull_.store(0, std::memory_order_release);
    return S_OK;
}

void SoundDriver::CloseOutput()
{
    std::lock_guard<CriticalSection> hold(lock_);
    if (device_)
        device_->Close();
}
