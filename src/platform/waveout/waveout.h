// Wave-out: PCM buffers played in the order they are queued, each reported done once played, on an SDL2 audio device.
//
// Only the calls our code makes, with Windows' result codes, message numbers and flags. How this device behaves
// where Windows leaves room:
// - Device numbers: 0 is the system's default output. When SDL lists more than one output, 1..n are SDL's outputs in
//   its order and device 0 is named "Default output device"; a driver that lists one output (SDL's dummy and disk
//   drivers among them) has only device 0, under SDL's name for it. With no output at all there are no devices.
// - Formats: SDL converts rate and sample format to whatever the sound card takes, so a device claims every format
//   of 8 and 16 bits; only an output that SDL reports as mono lacks the stereo ones (WAVE_FORMAT_4S16 among them).
// - The callback (CALLBACK_FUNCTION) gets WOM_OPEN and WOM_CLOSE on the calling thread, inside waveOutOpen and
//   waveOutClose, and WOM_DONE on SDL's audio thread for each buffer as its last byte goes to the sound card, in
//   the order the buffers were queued. It runs under SDL's device lock and must not call these functions.
// - waveOutReset marks every queued buffer done and sends their WOM_DONE on the calling thread; it waits for a
//   callback under way, and once it returns no callback touches those buffers again.
// - The audio thread writes dwFlags of queued headers: read them with WaveHeaderFlags while a header may be queued.
// - At most kWaveOutMaxQueued buffers wait at once; one more is refused with MMSYSERR_NOMEM.
// - While no buffer waits the device plays silence: a late buffer leaves a gap, never a repeat.
// - A failed open writes SDL's reason to the debug log.
// - Headless: SDL_AUDIODRIVER=dummy plays to nowhere in real time; disk records the output to SDL_DISKAUDIOFILE.
#pragma once
#include <cstdint>

#include "platform/waveout/wave_format_ex.h"
#include "platform/win32.h"

using MMRESULT = UINT;
using DWORD_PTR = uintptr_t;

struct WaveOutHandle; // an open SDL output and its queue of buffers
using HWAVEOUT = WaveOutHandle*;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;

constexpr UINT WOM_OPEN = 0x3BB;
constexpr UINT WOM_CLOSE = 0x3BC;
constexpr UINT WOM_DONE = 0x3BD;

constexpr DWORD CALLBACK_NULL = 0x00000;
constexpr DWORD CALLBACK_FUNCTION = 0x30000;

constexpr DWORD WHDR_DONE = 0x01;
constexpr DWORD WHDR_PREPARED = 0x02;
constexpr DWORD WHDR_INQUEUE = 0x10;

// Formats of WAVEOUTCAPS::dwFormats (44.1 kHz, mono or stereo, 8 or 16 bits).
constexpr DWORD WAVE_FORMAT_4M08 = 0x100;
constexpr DWORD WAVE_FORMAT_4S08 = 0x200;
constexpr DWORD WAVE_FORMAT_4M16 = 0x400;
constexpr DWORD WAVE_FORMAT_4S16 = 0x800;

constexpr UINT MAXPNAMELEN = 32;
constexpr uint32_t kWaveOutMaxQueued = 64;

struct WAVEHDR
{
    char* lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    DWORD dwLoops;
    WAVEHDR* lpNext;
    DWORD_PTR reserved;
};

struct WAVEOUTCAPS
{
    uint16_t wMid;
    uint16_t wPid;
    UINT vDriverVersion;
    char szPname[MAXPNAMELEN]; // cut to 31 characters, as Windows does
    DWORD dwFormats;
    uint16_t wChannels;
    uint16_t wReserved1;
    DWORD dwSupport;
};

// The shape of a CALLBACK_FUNCTION callback; param1 of WOM_DONE is the WAVEHDR*.
using WaveOutProcedure = void (*)(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                                  DWORD_PTR param2);

UINT waveOutGetNumDevs();
MMRESULT waveOutGetDevCaps(UINT device, WAVEOUTCAPS* caps, UINT size);
// callback is a WaveOutProcedure cast to DWORD_PTR when flags is CALLBACK_FUNCTION. The device plays at once
// (silence until the first buffer).
MMRESULT waveOutOpen(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags);
MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size);
// WAVERR_STILLPLAYING while the header is queued.
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size);
// WAVERR_UNPREPARED for an unprepared header, WAVERR_STILLPLAYING for one already queued.
MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT size);
// Holds playback (the queue stays) and lets it go on.
MMRESULT waveOutPause(HWAVEOUT device);
MMRESULT waveOutRestart(HWAVEOUT device);
MMRESULT waveOutReset(HWAVEOUT device);
// WAVERR_STILLPLAYING while any buffer is queued.
MMRESULT waveOutClose(HWAVEOUT device);

// dwFlags read as the audio thread last wrote them.
DWORD WaveHeaderFlags(const WAVEHDR* header);
