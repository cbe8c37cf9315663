// The output device that the sound driver writes its buffers to: one wave-out device with a ring of four 50 ms
// buffers, the names of the output devices, and closing and reopening on another device.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/waveout/waveout.h"

class SoundDriver;

class WaveOutDevice
{
public:
    static constexpr uint32_t kBufferCount = 4;

    // The driver is told of every finished buffer; null tells no one.
    explicit WaveOutDevice(SoundDriver* driver);
    ~WaveOutDevice();
    WaveOutDevice(const WaveOutDevice&) = delete;
    WaveOutDevice& operator=(const WaveOutDevice&) = delete;

    // PCM at the rate, bits and channels on the device with that number. A failure leaves the device closed
    // with nothing allocated and the reason in GetLastErrorText.
    bool Open(uint32_t rate, uint32_t bits, uint32_t channels, UINT device);
    // Queues one buffer (at most the buffer size of data); true while a buffer is still free afterwards.
    bool Write(const void* data, uint32_t bytes);
    void Close();
    // Close, then Open with the last rate, bits and channels on the other device.
    bool Reopen(UINT device);

    // The output list: positions are device numbers, so it ends at the first device that cannot play
    // 44.1 kHz 16-bit stereo.
    bool GetFirstDeviceName(std::string& name);
    bool GetNextDeviceName(std::string& name);

    uint32_t GetBufferSize() const { return bufferSize_; }
    bool IsOpen() const { return open_ != 0; }
    const char* GetLastErrorText() const { return lastError_; }
    uint32_t GetWriteIndex() const { return writeIndex_; }
    uint32_t GetDoneIndex() const { return doneIndex_.load(std::memory_order_acquire); }

private:
    static void WaveOutProc(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);
    bool Fail(const char* text);
    void FreeBuffers();
    bool AllHeadersDone() const;

    WAVEHDR* headers_[kBufferCount] = {};
    char* buffers_[kBufferCount] = {};
    uint32_t open_ = 0;
    uint32_t bufferSize_ = 0;
    UINT deviceCount_ = 0;
    UINT enumIndex_ = 0;
    WAVEOUTCAPS caps_{};
    uint32_t rate_ = 0;
    uint32_t bits_ = 0;
    uint32_t channels_ = 0;
    uint8_t writeEnabled_ = 1;

    HWAVEOUT handle_ = nullptr;
    uint32_t writeIndex_ = 0;
    // The audio thread writes these two.
    std::atomic<uint32_t> doneIndex_{0};
    std::atomic<bool> closing_{false};
    SoundDriver* driver_ = nullptr;
    const char* lastError_ = "";
};
