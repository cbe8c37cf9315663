// Audio capture: a capture card whose named inputs each have an enable switch, a mix level and a pan, streaming
// 16-bit stereo PCM at 44,100 Hz to a capture sink and a preview sink, on SDL2 capture devices.
//
// Only what the capture graph's owner uses, in the shape of a sound card's recording mixer. How the card
// behaves where a media framework's graph would leave room:
// - There is one card, kCaptureCardName. Input 0 is "Stereo Mix", the program's own output, which the owner
//   writes in with WriteStereoMix (the card cannot hear the sound card by itself). Then one input per SDL capture
//   device: when SDL lists more than one, kDefaultInputName (the system's choice) and then SDL's own names;
//   when it lists one (the dummy and disk drivers do), that one under SDL's name; when none, no more inputs.
// - The inputs are a selector, as a sound card's recording source is: enabling one disables the others.
// - Level (1.0 unchanged) and pan (-1 left .. 0 centre .. +1 right, the far side fading out) are applied to the
//   samples in software, before both sinks, held to the 16-bit range.
// - Run streams the enabled input. A device input opens its SDL capture device in our format (SDL converts)
//   and calls the sinks on SDL's audio thread; Stereo Mix calls them on the thread that writes it. Setting a
//   sink waits for a call under way, and no call reaches the old sink once it returns.
// - A run whose device does not open fails with E_FAIL and SDL's reason in the debug log.
// - SDL's device events reach the card through NoteCaptureDeviceEvent (the message queue hands them in). The
//   capture device the card streams from being removed stops the stream and queues EC_DEVICE_LOST with
//   parameter 0; after that, a capture device being added queues EC_DEVICE_LOST with 1. Every queued event
//   posts kCaptureNotifyMessage with the queue's instance to its window. A queue lives as long as someone holds
//   it, card or not, so the return of a device is heard after the card was let go.
// - Headless: SDL_AUDIODRIVER=disk reads the input from SDL_DISKAUDIOFILEIN as raw samples in our format, and
//   silence once the file ends; dummy records silence.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32.h"

constexpr const char* kCaptureCardName = "Sound card recording mixer";
constexpr const char* kStereoMixInputName = "Stereo Mix";
constexpr const char* kDefaultInputName = "Default input device";
constexpr size_t kStereoMixInput = 0;

constexpr uint32_t kCaptureRate = 44100;
constexpr uint32_t kCaptureChannels = 2;
constexpr uint32_t kCaptureFrameBytes = 4;

// The window message that says the card's event queue holds events.
constexpr UINT kCaptureNotifyMessage = 0x8001;
// The event of a lost (parameter 0) or returned (parameter 1) device.
constexpr long EC_DEVICE_LOST = 0x1F;

// Called with the bytes of one buffer of 16-bit stereo PCM.
using CaptureSink = void (*)(void* owner, const uint8_t* data, uint32_t bytes);

class CaptureEventQueue
{
public:
    CaptureEventQueue(HWND window, intptr_t instance) : window_(window), instance_(instance) {}

    // Takes the next event without waiting; false when there is none.
    bool GetEvent(long& code, intptr_t& param);
    // Queues the event and posts the notification.
    void Queue(long code, intptr_t param);

    // Set while a lost device's return is awaited.
    bool awaitingReturn = false;

private:
    struct Event
    {
        long code;
        intptr_t param;
    };
    std::mutex lock_;
    std::deque<Event> events_;
    HWND window_;
    intptr_t instance_;
};

// The names of the capture cards, in order.
std::vector<std::string> ListCaptureCards();

class CaptureCard
{
public:
    // The card of that name with its inputs listed now; null when there is none of that name.
    static CaptureCard* Open(const std::string& name);
    ~CaptureCard();
    CaptureCard(const CaptureCard&) = delete;
    CaptureCard& operator=(const CaptureCard&) = delete;

    size_t GetInputCount() const { return inputs_.size(); }
    const std::string& GetInputName(size_t input) const { return inputs_[input].name; }
    // Enabling an input disables every other; a stream that runs moves to it at the next Run.
    void SetInputEnabled(size_t input, bool enabled);
    bool IsInputEnabled(size_t input) const;
    void SetInputLevel(size_t input, double level);
    double GetInputLevel(size_t input) const;
    void SetInputPan(size_t input, double pan);
    double GetInputPan(size_t input) const;

    // Events of this card go to a new queue from now on.
    std::shared_ptr<CaptureEventQueue> OpenEvents(HWND window, intptr_t instance);

    // Null removes a sink.
    void SetCaptureSink(CaptureSink sink, void* owner);
    void SetPreviewSink(CaptureSink sink, void* owner);

    // Streams the enabled input (nothing when none is); S_OK also when it streams already.
    HRESULT Run();
    void Stop();
    bool IsRunning() const { return running_; }

    // The program's output: delivered while the card runs with Stereo Mix enabled.
    void WriteStereoMix(const int16_t* pcm, uint32_t frames);

    // SDL's id of the open capture device (0 when none): the one SDL's removal event names.
    uint32_t GetStreamDeviceId() const { return streamDevice_; }
    // The stream's device was removed: it stops, and the loss is queued.
    void OnStreamLost();

private:
    struct Input
    {
        std::string name;
        std::string sdlName; // empty: the system's default
        bool enabled = false;
        double level = 1.0;
        double pan = 0.0;
    };
    struct SinkSlot
    {
        CaptureSink sink = nullptr;
        void* owner = nullptr;
    };

    CaptureCard() = default;
    static void Deliver(void* card, uint8_t* stream, int length);
    // Applies the input's level and pan to the samples and hands them to both sinks; under lock_.
    void Process(const Input& input, int16_t* samples, uint32_t frames);

    std::vector<Input> inputs_;
    mutable std::mutex lock_; // inputs' level and pan, the sinks, and a delivery under way
    SinkSlot capture_;
    SinkSlot preview_;
    std::vector<int16_t> scratch_;
    bool running_ = false;
    size_t streamInput_ = 0;
    uint32_t streamDevice_ = 0;
    std::shared_ptr<CaptureEventQueue> events_;
};

// An SDL capture device added (which is its index) or removed (which is the id of an open device, 0 for one not
// open): the message queue calls this on the main thread.
void NoteCaptureDeviceEvent(bool added, uint32_t which);
