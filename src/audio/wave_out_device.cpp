// The wave-out device: its ring of four buffers, the completion callback and the output list.
#include "audio/wave_out_device.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "audio/sound_driver.h"
#include "platform/log/debug_log.h"
#include "platform/time/timer.h"

namespace {

// A close gives the device this long to hand every buffer back after its reset.
constexpr DWORD kCloseWaitStepMs = 20;
constexpr int kCloseWaitSteps = 500;

} // namespace

WaveOutDevice::WaveOutDevice(SoundDriver* driver) : driver_(driver)
{
    deviceCount_ = waveOutGetNumDevs();
}

WaveOutDevice::~WaveOutDevice()
{
    Close();
}

bool WaveOutDevice::Fail(const char* text)
{
    lastError_ = text;
    return false;
}

bool WaveOutDevice::Open(uint32_t rate, uint32_t bits, uint32_t channels, UINT device)
{
    if (open_)
        return Fail("MMSYSTEM ERROR: Audio device already open.");

    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<uint16_t>(channels);
    format.nSamplesPerSec = rate;
    format.nBlockAlign = static_cast<uint16_t>(bits / 8 * channels);
    format.nAvgBytesPerSec = format.nBlockAlign * rate;
    format.wBitsPerSample = static_cast<uint16_t>(bits);
    rate_ = rate;
    bits_ = bits;
    channels_ = channels;
    open_ = 1;
    bufferSize_ = format.nAvgBytesPerSec / 20 + (format.nAvgBytesPerSec % 4 != 0 ? 1 : 0);
    waveOutGetDevCaps(device, &caps_, sizeof(caps_));

    if (waveOutOpen(&handle_, device, &format, reinterpret_cast<DWORD_PTR>(&WaveOutDevice::WaveOutProc),
                    reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION) != MMSYSERR_NOERROR ||
        !handle_) {
        // A failed open leaves nothing behind, so a later Open can try again.
        handle_ = nullptr;
        open_ = 0;
        return Fail("MMSYSTEM ERROR: Can't open wave out device.");
    }

    for (uint32_t i = 0; i < kBufferCount; ++i) {
        buffers_[i] = new (std::nothrow) char[std::max<uint32_t>(bufferSize_, 1)];
        headers_[i] = new (std::nothrow) WAVEHDR{};
        if (!buffers_[i] || !headers_[i]) {
            FreeBuffers();
            waveOutClose(handle_);
            handle_ = nullptr;
            open_ = 0;
            return Fail("MMSYSTEM ERROR: Can't allocate global memory.");
        }
        std::memset(buffers_[i], 0, std::max<uint32_t>(bufferSize_, 1));
        headers_[i]->lpData = buffers_[i];
        headers_[i]->dwBufferLength = bufferSize_;
        // A buffer never written counts as played, so the first four writes find it free.
        headers_[i]->dwFlags = WHDR_DONE;
    }

    writeIndex_ = 0;
    doneIndex_.store(0, std::memory_order_release);
    closing_.store(false, std::memory_order_release);
    return true;
}

bool WaveOutDevice::Write(const void* data, uint32_t bytes)
{
    if (closing_.load(std::memory_order_acquire) || !open_ || !handle_ || !headers_[0])
        return false;

    WAVEHDR* header = headers_[writeIndex_];
    if (waveOutUnprepareHeader(handle_, header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
        WriteDebugLog("Failed to unprepare header\n");
    if (!(WaveHeaderFlags(header) & WHDR_DONE)) {
        WriteDebugLog("Writing to a buffer that hasn't finished playing\n");
        // Its sound is still going out: overwriting it would be heard, so the caller waits for a completion.
        return false;
    }

    const uint32_t size = std::min(bytes, bufferSize_);
    header->dwFlags = 0;
    header->dwUser = writeIndex_;
    if (data && size > 0)
        std::memcpy(header->lpData, data, size);
    // A short write plays only what it brought, not the rest of an older buffer.
    header->dwBufferLength = data ? size : 0;
    if (waveOutPrepareHeader(handle_, header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
        return Fail("MMSYSTEM ERROR: Error in waveOutPrepareHeader.");
    if (writeEnabled_ && waveOutWrite(handle_, header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
        return Fail("MMSYSTEM ERROR: Error in waveOutWrite.");

    writeIndex_ = (writeIndex_ + 1) % kBufferCount;
    for (WAVEHDR* each : headers_)
        if (WaveHeaderFlags(each) & WHDR_DONE)
            return true;
    return false;
}

void WaveOutDevice::WaveOutProc(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR)
{
    auto* self = reinterpret_cast<WaveOutDevice*>(instance);
    if (!self || self->closing_.load(std::memory_order_acquire) || message != WOM_DONE)
        return;
    // Only the audio thread advances the index.
    self->doneIndex_.store((self->doneIndex_.load(std::memory_order_relaxed) + 1) % kBufferCount,
                           std::memory_order_release);
    if (self->driver_)
        self->driver_->OnBufferDone();
}

bool WaveOutDevice::AllHeadersDone() const
{
    for (const WAVEHDR* header : headers_)
        if (header && !(WaveHeaderFlags(header) & WHDR_DONE))
            return false;
    return true;
}

void WaveOutDevice::Close()
{
    if (!open_)
        return;
    open_ = 0;
    // Completions from now on are ignored. No settling time is needed: the reset returns only when no
    // callback runs and none of the buffers is queued any more.
    closing_.store(true, std::memory_order_release);
    if (!handle_)
        return;

    waveOutReset(handle_);
    for (int step = 0; step < kCloseWaitSteps && !AllHeadersDone(); ++step)
        Sleep(kCloseWaitStepMs);
    for (WAVEHDR* header : headers_)
        if (header)
            waveOutUnprepareHeader(handle_, header, sizeof(WAVEHDR));
    FreeBuffers();
    waveOutClose(handle_);
    handle_ = nullptr;
}

void WaveOutDevice::FreeBuffers()
{
    for (uint32_t i = 0; i < kBufferCount; ++i) {
        delete headers_[i];
        headers_[i] = nullptr;
        delete[] buffers_[i];
        buffers_[i] = nullptr;
    }
}

bool WaveOutDevice::Reopen(UINT device)
{
    Close();
    return Open(rate_, bits_, channels_, device);
}

bool WaveOutDevice::GetFirstDeviceName(std::string& name)
{
    if (deviceCount_ == 0)
        return false;
    enumIndex_ = 0;
    if (waveOutGetDevCaps(0, &caps_, sizeof(caps_)) != MMSYSERR_NOERROR)
        return false;
    name = caps_.szPname;
    return true;
}

bool WaveOutDevice::GetNextDeviceName(std::string& name)
{
    if (enumIndex_ + 1 >= deviceCount_)
        return false;
    ++enumIndex_;
    if (waveOutGetDevCaps(enumIndex_, &caps_, sizeof(caps_)) != MMSYSERR_NOERROR ||
        !(caps_.dwFormats & WAVE_FORMAT_4S16))
        return false;
    name = caps_.szPname;
    return true;
}
