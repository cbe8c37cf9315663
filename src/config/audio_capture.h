// The capture graph: one capture card, the input that feeds each source, monitoring through the sound driver,
// and recordings collected buffer by buffer and handed to the owner when they stop. Also the list of capture
// cards and the device probe that the configuration screen uses alone.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32.h"

class CaptureCard;
class CaptureEventQueue;
class PcmRing;
class TFunctor;

enum CaptureSource : int32_t {
    CAPTURE_SOURCE_NONE,
    CAPTURE_SOURCE_STEREO_MIX,
    CAPTURE_SOURCE_CD,
    CAPTURE_SOURCE_LINE_IN,
    CAPTURE_SOURCE_MICROPHONE,
    CAPTURE_SOURCE_COUNT,
};

// Receives a finished recording: 16-bit stereo PCM at 44,100 Hz, valid during the call.
using CaptureDataCallback = void (*)(void* owner, uint32_t bytes, const uint8_t* data);

struct CaptureSourceRow
{
    const char* const* names; // in order of preference, ending with an empty name
    const char* keyWord;
    double gain; // the input's mix level
    double pan;
    uint8_t monitor;   // heard through the output while selected
    uint8_t available; // some input of the card feeds it
};

// The capture cards' names, read once at start-up; the index is the value of "Audio Capture Card".
void EnumerateCaptureDevices();
int32_t GetCaptureDeviceCount();
// Asserts an index inside the list; empty outside it.
const char* GetCaptureDeviceName(int32_t index);

class CaptureDeviceProbe
{
public:
    CaptureDeviceProbe() = default;
    ~CaptureDeviceProbe();
    CaptureDeviceProbe(const CaptureDeviceProbe&) = delete;
    CaptureDeviceProbe& operator=(const CaptureDeviceProbe&) = delete;

    // With names, appends every card's name and finds nothing; else takes the card of that name.
    bool FindDevice(const std::string& name, std::vector<std::string>* names);
    // Lets the previous card go and opens the one of that name.
    bool Open(const std::string& name);
    // The card's inputs; false when it has none.
    bool ListInputs();
    int32_t GetInputCount() const { return static_cast<int32_t>(inputNames_.size()); }
    const char* GetInputName(int32_t index) const;
    void Release();

    CaptureCard* GetCard() const { return card_; }

private:
    std::string moniker_; // the name found, while no card is open yet
    bool haveMoniker_ = false;
    CaptureCard* card_ = nullptr;
    std::vector<std::string> inputNames_;
};

// The longest recording the sample studio keeps: 120 s of 44,100 Hz 16-bit stereo. It stops a recording once
// more was captured, at the next frame, so the grabber holds a second more.
constexpr uint32_t kRecordingLimitBytes = 21168000;
constexpr uint32_t kGrabberSpareBytes = 44100 * 4;

// Collects the buffers of one recording; the card calls BufferCB on its streaming thread. Its room is made
// once, with the grabber when recording starts, so the streaming thread never allocates; what comes after the
// room is full is dropped and counted.
class MyISampleGrabberCB
{
public:
    MyISampleGrabberCB(CaptureDataCallback callback, void* owner, uint32_t room = kRecordingLimitBytes + kGrabberSpareBytes);

    void BufferCB(double time, const uint8_t* buffer, uint32_t length);
    // The buffers in arrival order, as one block (the pool itself, handed over once); false without a pool.
    bool Join(uint32_t& bytes, std::unique_ptr<uint8_t[]>& data);
    uint32_t GetTotal() const { return total_.load(std::memory_order_acquire); }
    uint32_t GetRoom() const { return room_; }
    uint32_t GetDropped() const { return dropped_.load(std::memory_order_acquire); }

    CaptureDataCallback callback;
    void* owner;

private:
    std::mutex lock_; // the streaming thread appends while the main thread may join
    std::unique_ptr<uint8_t[]> pool_;
    uint32_t room_ = 0;
    std::atomic<uint32_t> total_{0};
    std::atomic<uint32_t> dropped_{0};
};

class AudioCapture
{
public:
    explicit AudioCapture(HWND notifyWindow);
    ~AudioCapture();
    AudioCapture(const AudioCapture&) = delete;
    AudioCapture& operator=(const AudioCapture&) = delete;

    void SetDeviceMessages(const char* lostText, const char* restoredText);
    void SetDataCallback(CaptureDataCallback callback, void* owner);

    // Builds the graph around the card of that name; E_FAIL when there is none (every source unavailable).
    HRESULT SelectDevice(const std::string& name);
    // The number of the card's inputs that feed the source (0 or 1); with apply, switches to them.
    int32_t SelectSource(int32_t source, bool apply);
    void UpdateSource(int32_t source);
    void RefreshAvailability();
    bool IsCaptureSourceAvailable(int32_t source) const;
    // false: the table takes the inputs' current levels and pans; true: the current source's input takes its row's.
    void ApplyMixLevels(bool restore);
    // Whether the card's input feeds the source: the input chosen for it, else the best name match.
    bool IsWantedInputPin(int32_t input, int32_t source) const;

    HRESULT StartRecording();
    // Delivers the recording to the data callback.
    HRESULT StopRecording();
    bool IsRecording() const { return grabber_ != nullptr; }
    bool IsRunning() const;
    uint32_t GetCapturedBytes() const;

    // For window message kCaptureNotifyMessage, with its lParam.
    void HandleGraphEvents(intptr_t instance);
    void StopAndRelease();
    void ReleaseAll();

    int32_t GetCurrentSource() const { return currentSource_; }
    CaptureSourceRow& GetSourceRow(int32_t source);
    // 0 automatic, n the card's n-th input, for sources 1 to 4.
    void SetInputChoice(int32_t source, int32_t choice);
    int32_t GetInputChoice(int32_t source) const;
    const std::string& GetDeviceName() const { return deviceName_; }
    CaptureCard* GetCard() const { return probe_.GetCard(); }

private:
    // The card's input that records the source, or -1.
    int32_t ChooseInput(int32_t source) const;
    void StopWhenReady();
    HRESULT RunGraph();
    void BuildPreview();
    void RemovePreview();
    void AddGrabberChain();
    void RemoveGrabberChain();
    void ShowDeviceMessage(const char* text, UINT icon);
    uint32_t OnOutputBlock(void* sender, void* data);
    static void OnPreviewBuffer(void* owner, const uint8_t* data, uint32_t bytes);
    static void OnGrabbedBuffer(void* owner, const uint8_t* data, uint32_t bytes);

    int32_t currentSource_ = CAPTURE_SOURCE_NONE;
    CaptureDeviceProbe probe_;
    std::string deviceName_;
    CaptureDataCallback dataCallback_ = nullptr;
    void* callbackOwner_ = nullptr;
    HWND notifyWindow_ = nullptr;
    const char* deviceLostText_ = "";
    const char* deviceRestoredText_ = "";
    std::shared_ptr<CaptureEventQueue> events_;
    PcmRing* renderer_ = nullptr; // the monitoring path: the sound driver mixes it
    MyISampleGrabberCB* grabber_ = nullptr;
    TFunctor* outputTap_ = nullptr; // the driver's output into the card's stereo mix
    CaptureSourceRow sources_[CAPTURE_SOURCE_COUNT];
    int32_t inputChoice_[CAPTURE_SOURCE_COUNT - 1] = {};
};
