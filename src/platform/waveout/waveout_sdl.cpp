// Wave-out on SDL2: the SDL callback copies queued buffers to the sound card in order and reports each one done.
#include "platform/waveout/waveout.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/log/debug_log.h"

// Plays caller-owned headers through a ring of pointers shared by the calling thread and SDL's
// audio thread. waveOutWrite marks a prepared header as queued, puts it in a slot and publishes it
// by advancing tail. PlayQueued copies its bytes out, advances head and lets FinishHeader swap the
// queued flag for the done flag and call the owner. waveOutReset does the same without playing,
// with the device locked. A header and its data must stay valid until it is done, and waveOutClose
// refuses while headers are queued.
struct WaveOutHandle
{
    SDL_AudioDeviceID device = 0;
    WaveOutProcedure callback = nullptr;
    DWORD_PTR instance = 0;
    uint8_t silence = 0;
    // The main thread queues at tail, the audio thread plays from head: one writer each.
    std::atomic<uint32_t> head{0};
    // Both counters run on without being reduced; the slot is the counter modulo
    // kWaveOutMaxQueued. Equal counters mean empty: with head 5 and tail 7, headers 5 and 6 wait.
    std::atomic<uint32_t> tail{0};
    WAVEHDR* queue[kWaveOutMaxQueued] = {};
    // Bytes of the head buffer already played; the audio thread's own (waveOutReset holds the device lock).
    DWORD played = 0;
};

namespace {

// SDL's frames per callback: about 23 ms at 44.1 kHz, well inside one 50 ms buffer.
constexpr Uint16 kCallbackFrames = 1024;

// dwFlags is a plain field that two threads change, so its accesses here go through an atomic view
// that leaves the struct's layout alone.
std::atomic_ref<DWORD> Flags(WAVEHDR* header)
{
    return std::atomic_ref<DWORD>(header->dwFlags);
}

bool StartAudio()
{
    if (SDL_WasInit(SDL_INIT_AUDIO))
        return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
        return true;
    WriteDebugLog("SDL audio did not start: %s\n", SDL_GetError());
    return false;
}

// SDL's count of outputs; -1 when the driver cannot list them (then only its default exists).
int SdlOutputCount()
{
    return StartAudio() ? SDL_GetNumAudioDevices(0) : 0;
}

// Our device numbers over SDL's list: 0 the default, then SDL's own when it lists more than one.
UINT DeviceCount(int sdlCount)
{
    if (sdlCount == 0)
        return 0;
    if (sdlCount < 0 || sdlCount == 1)
        return 1;
    // The extra one is the default output: three SDL outputs give four devices, 0 to 3.
    return static_cast<UINT>(sdlCount) + 1;
}

// SDL's index of our device, -1 for the default output.
int SdlIndex(UINT device, int sdlCount)
{
    // With three SDL outputs, device 0 gives -1 and device 3 gives 2; with a single output the
    // answer is -1.
    return sdlCount > 1 && device > 0 ? static_cast<int>(device) - 1 : -1;
}

bool IsMonoOutput(int sdlIndex)
{
    SDL_AudioSpec spec{};
    // The default output has no index to ask by, so it counts as not mono.
    return sdlIndex >= 0 && SDL_GetAudioDeviceSpec(sdlIndex, 0, &spec) == 0 && spec.channels == 1;
}

void Notify(WaveOutHandle* device, UINT message, DWORD_PTR param1)
{
    if (device->callback)
        device->callback(device, message, device->instance, param1, 0);
}

// The header leaves the queue: done, then its owner hears of it.
void FinishHeader(WaveOutHandle* device, WAVEHDR* header)
{
    std::atomic_ref<DWORD> flags = Flags(header);
    DWORD seen = flags.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so other flag bits changed meanwhile survive. After it
    // succeeds the owner may reuse the header, so only its address is used from here on.
    while (!flags.compare_exchange_weak(seen, (seen & ~WHDR_INQUEUE) | WHDR_DONE, std::memory_order_release,
                                        std::memory_order_relaxed)) {
    }
    // Runs on SDL's audio thread when called from PlayQueued, on the caller's thread with the
    // device locked when called from waveOutReset.
    Notify(device, WOM_DONE, reinterpret_cast<DWORD_PTR>(header));
}

// Fills the whole stream, crossing from header to header. For 4096 bytes with 1000 left in the
// head buffer and 8820 in the next, the first pass copies 1000 and finishes that header, the
// second copies 3096 and leaves played at 3096.
void SDLCALL PlayQueued(void* userdata, Uint8* stream, int length)
{
    WaveOutHandle* device = static_cast<WaveOutHandle*>(userdata);
    while (length > 0) {
        const uint32_t head = device->head.load(std::memory_order_relaxed);
        // The acquire pairs with the release store in waveOutWrite, so the slot and the header's
        // fields are visible once tail has moved.
        if (head == device->tail.load(std::memory_order_acquire)) {
            std::memset(stream, device->silence, static_cast<size_t>(length));
            return;
        }
        WAVEHDR* header = device->queue[head % kWaveOutMaxQueued];
        // The min keeps the unsigned subtraction from wrapping if dwBufferLength has become
        // smaller than played.
        const DWORD left = header->dwBufferLength - std::min(device->played, header->dwBufferLength);
        const DWORD take = std::min(left, static_cast<DWORD>(length));
        // An empty header may have null lpData; it skips the copy but still finishes below, as
        // take and left are both 0.
        if (take > 0)
            std::memcpy(stream, header->lpData + device->played, take);
        stream += take;
        length -= static_cast<int>(take);
        device->played += take;
        if (take == left) {
            device->played = 0;
            // The slot is given up before the owner is told, so its callback already finds room in
            // the queue.
            device->head.store(head + 1, std::memory_order_release);
            FinishHeader(device, header);
        }
    }
}

bool IsPlayableFormat(const WAVEFORMATEX& format)
{
    return format.wFormatTag == WAVE_FORMAT_PCM && (format.nChannels == 1 || format.nChannels == 2) &&
           (format.wBitsPerSample == 8 || format.wBitsPerSample == 16) && format.nSamplesPerSec >= 1000 &&
           format.nSamplesPerSec <= 384000 && format.nBlockAlign == format.nChannels * format.wBitsPerSample / 8;
}

bool IsQueued(WAVEHDR* header)
{
    return (Flags(header).load(std::memory_order_acquire) & WHDR_INQUEUE) != 0;
}

MMRESULT HoldPlayback(HWAVEOUT device, bool hold)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    // While paused, SDL does not call PlayQueued, so head and played keep their place and
    // waveOutWrite still queues until the ring is full.
    SDL_PauseAudioDevice(device->device, hold ? 1 : 0);
    return MMSYSERR_NOERROR;
}

} // namespace

UINT waveOutGetNumDevs()
{
    return DeviceCount(SdlOutputCount());
}

MMRESULT waveOutGetDevCaps(UINT device, WAVEOUTCAPS* caps, UINT size)
{
    if (!caps || size < sizeof(WAVEOUTCAPS))
        return MMSYSERR_INVALPARAM;
    const int sdlCount = SdlOutputCount();
    if (device >= DeviceCount(sdlCount))
        return MMSYSERR_BADDEVICEID;
    *caps = WAVEOUTCAPS{};
    const int index = SdlIndex(device, sdlCount);
    const char* name = "Default output device";
    // A single output is opened as the default, index -1, but its name can still be had from SDL's
    // index 0.
    if (index >= 0 || sdlCount == 1)
        name = SDL_GetAudioDeviceName(index >= 0 ? index : 0, 0);
    std::snprintf(caps->szPname, sizeof(caps->szPname), "%s", name ? name : "");
    const bool mono = IsMonoOutput(index);
    caps->wChannels = mono ? 1 : 2;
    caps->dwFormats = WAVE_FORMAT_4M08 | WAVE_FORMAT_4M16;
    if (!mono)
        caps->dwFormats |= WAVE_FORMAT_4S08 | WAVE_FORMAT_4S16;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutOpen(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags)
{
    if (!device || !format)
        return MMSYSERR_INVALPARAM;
    *device = nullptr;
    if (flags != CALLBACK_NULL && flags != CALLBACK_FUNCTION)
        return MMSYSERR_INVALFLAG;
    const int sdlCount = SdlOutputCount();
    if (deviceId >= DeviceCount(sdlCount))
        return MMSYSERR_BADDEVICEID;
    if (!IsPlayableFormat(*format))
        return WAVERR_BADFORMAT;

    auto* opened = new WaveOutHandle;
    if (flags == CALLBACK_FUNCTION)
        opened->callback = reinterpret_cast<WaveOutProcedure>(callback);
    opened->instance = instance;

    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(format->nSamplesPerSec);
    wanted.format = format->wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    wanted.channels = static_cast<Uint8>(format->nChannels);
    wanted.samples = kCallbackFrames;
    wanted.callback = PlayQueued;
    wanted.userdata = opened;
    SDL_AudioSpec obtained{};
    const int index = SdlIndex(deviceId, sdlCount);
    // A null name asks SDL for its default output.
    const char* name = index >= 0 ? SDL_GetAudioDeviceName(index, 0) : nullptr;
    // No changes allowed: SDL converts our format to the card's, so the callback always sees ours.
    opened->device = SDL_OpenAudioDevice(name, 0, &wanted, &obtained, 0);
    if (opened->device == 0) {
        WriteDebugLog("waveOutOpen: SDL could not open output %u: %s\n", deviceId, SDL_GetError());
        delete opened;
        return MMSYSERR_NODRIVER;
    }
    opened->silence = obtained.silence;
    *device = opened;
    Notify(opened, WOM_OPEN, 0);
    // SDL opens devices paused, so PlayQueued first runs here, after silence is set and WOM_OPEN
    // has been delivered.
    SDL_PauseAudioDevice(opened->device, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(WAVEHDR) || (!header->lpData && header->dwBufferLength > 0))
        return MMSYSERR_INVALPARAM;
    Flags(header).fetch_or(WHDR_PREPARED, std::memory_order_acq_rel);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(WAVEHDR))
        return MMSYSERR_INVALPARAM;
    if (IsQueued(header))
        return WAVERR_STILLPLAYING;
    Flags(header).fetch_and(~WHDR_PREPARED, std::memory_order_acq_rel);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT size)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(WAVEHDR))
        return MMSYSERR_INVALPARAM;
    const DWORD flags = Flags(header).load(std::memory_order_acquire);
    if (!(flags & WHDR_PREPARED))
        return WAVERR_UNPREPARED;
    if (flags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    const uint32_t tail = device->tail.load(std::memory_order_relaxed);
    // Unsigned subtraction stays right when the counters wrap: tail 2 less head 4294967295 is 3
    // queued.
    if (tail - device->head.load(std::memory_order_acquire) >= kWaveOutMaxQueued)
        return MMSYSERR_NOMEM;
    // Must come before tail moves: afterwards the audio thread may finish the header, and this
    // store would overwrite its done flag.
    Flags(header).store((flags & ~WHDR_DONE) | WHDR_INQUEUE, std::memory_order_relaxed);
    device->queue[tail % kWaveOutMaxQueued] = header;
    device->tail.store(tail + 1, std::memory_order_release);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPause(HWAVEOUT device)
{
    return HoldPlayback(device, true);
}

MMRESULT waveOutRestart(HWAVEOUT device)
{
    return HoldPlayback(device, false);
}

MMRESULT waveOutReset(HWAVEOUT device)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    // The callback does not run while the device is locked, so the queue is ours until it is empty.
    SDL_LockAudioDevice(device->device);
    // Read once, so the loop ends at the headers queued by now even if a WOM_DONE callback writes
    // another.
    const uint32_t tail = device->tail.load(std::memory_order_acquire);
    for (uint32_t head = device->head.load(std::memory_order_relaxed); head != tail; ++head) {
        WAVEHDR* header = device->queue[head % kWaveOutMaxQueued];
        device->head.store(head + 1, std::memory_order_release);
        FinishHeader(device, header);
    }
    // The head buffer may have been partly played; the next header must start at its first byte.
    device->played = 0;
    SDL_UnlockAudioDevice(device->device);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT device)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    if (device->head.load(std::memory_order_acquire) != device->tail.load(std::memory_order_acquire))
        return WAVERR_STILLPLAYING;
    // Closing waits for SDL's audio thread, so no callback outlives the handle.
    SDL_CloseAudioDevice(device->device);
    // The owner hears of the close while the handle's memory still exists; it is freed right
    // after.
    Notify(device, WOM_CLOSE, 0);
    delete device;
    return MMSYSERR_NOERROR;
}

DWORD WaveHeaderFlags(const WAVEHDR* header)
{
    // The cast is there because the atomic view needs a non-const object; the flags are only read.
    return header ? Flags(const_cast<WAVEHDR*>(header)).load(std::memory_order_acquire) : 0;
}
