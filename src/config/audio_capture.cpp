// The capture graph over the capture card: inputs per source, monitoring, recordings, device loss and return.
#include "config/audio_capture.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "audio/pcm_ring.h"
#include "audio/sound_driver.h"
#include "core/tfunctor.h"
#include "platform/capture/capture.h"
#include "platform/log/debug_log.h"
#include "platform/window/message_box.h"

namespace {

// Opens one capture card by name, works out which of its inputs feeds each source, plays the
// selected input through the sound driver, and gathers a recording that is handed over as one
// block when it stops. SelectDevice comes first; without an open card the graph calls do nothing
// or report failure. Switching the source, starting a recording and stopping one all halt the
// card, rebuild the preview and run the card again. The card pushes its buffers through two static
// sinks, one into the preview ring and one into the grabber, so a sink is cut before its receiver
// is deleted. The driver's own output comes back through a tap into the card's stereo mix.
const char* const kStereoNames[] = {"Stereo Mix", "\"What U Hear\"", "Wave Out Mix", "Wave", "StereoMix",
                                    "Aux Volume",  "Sum",             "Master Volume", ""};
const char* const kLineNames[] = {"Line In", "Analog Mix (Line/CD/Aux/TAD/PC)", "Line-In", "Master Volume", ""};
const char* const kMicrophoneNames[] = {"Microphone", "Mic Volume", "Master Volume", ""};

constexpr const char* kMessageTitle = "Audio Capture System";
// A quarter of a second of monitored input may wait for the driver; more is dropped, so the delay stays short.
constexpr uint32_t kMonitorFrames = 11025;
// The input arrives in pieces of about 23 ms and the driver takes 50 ms at once: it waits for a block and a half.
constexpr uint32_t kMonitorPrefill = 3308;

// The one list behind the three device functions below, built on the first call.
std::vector<std::string>& CaptureDeviceList()
{
    static std::vector<std::string> names;
    return names;
}

// Case counts here. An empty word is refused because find would report it at position 0 of any
// text.
bool Contains(const std::string& text, const std::string& word)
{
    return !word.empty() && text.find(word) != std::string::npos;
}

// The key word as given, with its first letter upper-cased, and wholly upper-cased.
std::vector<std::string> KeyWordForms(const char* keyWord)
{
    // For "line" the result is "line", "Line" and "LINE"; ChooseInput tries them in that order.
    std::string first(keyWord);
    std::string upper(keyWord);
    // toupper is undefined for negative values, so each char passes through unsigned char first.
    if (!first.empty())
        first[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(first[0])));
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return {keyWord, first, upper};
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The device list and probe

void EnumerateCaptureDevices()
{
    std::vector<std::string>& list = CaptureDeviceList();
    // Without this a second call would append the cards again behind the old ones.
    list.clear();
    CaptureDeviceProbe probe;
    // With a list given, the name is not compared at all; the false result means nothing here.
    probe.FindDevice("", &list);
}

int32_t GetCaptureDeviceCount()
{
    return static_cast<int32_t>(CaptureDeviceList().size());
}

// The pointer leads into the shared list, so it holds only until the cards are enumerated again.
const char* GetCaptureDeviceName(int32_t index)
{
    const bool inside = index >= 0 && index < GetCaptureDeviceCount();
    ASSERT_AT(inside, "AudioCapture", 854);
    return inside ? CaptureDeviceList()[static_cast<size_t>(index)].c_str() : "";
}

CaptureDeviceProbe::~CaptureDeviceProbe()
{
    Release();
}

bool CaptureDeviceProbe::FindDevice(const std::string& name, std::vector<std::string>* names)
{
    // A probe that already holds a name must be released before it searches again; Open does so.
    ASSERT_AT(!haveMoniker_, "AudioCapture", 66);
    for (const std::string& card : ListCaptureCards()) {
        // This branch never returns early, so the loop runs through all the cards.
        if (names) {
            names->push_back(card);
        } else if (card == name) {
            // The match is exact, case included, and the first of two cards with the same name
            // wins.
            moniker_ = card;
            haveMoniker_ = true;
            return true;
        }
    }
    return false;
}

bool CaptureDeviceProbe::Open(const std::string& name)
{
    // The former card goes before the search, so a name that is not found leaves the probe without
    // a card.
    Release();
    if (!FindDevice(name, nullptr))
        return false;
    card_ = CaptureCard::Open(moniker_);
    return card_ != nullptr;
}

bool CaptureDeviceProbe::ListInputs()
{
    // Emptied before the card is checked, so a call without a card leaves no names of an earlier
    // one.
    inputNames_.clear();
    ASSERT_AT(card_, "AudioCapture", 154);
    if (!card_)
        return false;
    for (size_t i = 0; i < card_->GetInputCount(); ++i)
        inputNames_.push_back(card_->GetInputName(i));
    return !inputNames_.empty();
}

const char* CaptureDeviceProbe::GetInputName(int32_t index) const
{
    ASSERT_AT(index >= 0, "AudioCapture", 194);
    ASSERT_AT(index < GetInputCount(), "AudioCapture", 195);
    return index >= 0 && index < GetInputCount() ? inputNames_[static_cast<size_t>(index)].c_str() : "";
}

// The probe owns the card: pointers obtained from GetCard are dead after this. Calling it again
// with no card open does nothing harmful, since deleting null has no effect.
void CaptureDeviceProbe::Release()
{
    delete card_;
    card_ = nullptr;
    moniker_.clear();
    haveMoniker_ = false;
}

// ---------------------------------------------------------------------------------------------------------------
// The grabber

MyISampleGrabberCB::MyISampleGrabberCB(CaptureDataCallback callbackWanted, void* ownerWanted, uint32_t room)
    : callback(callbackWanted), owner(ownerWanted), pool_(new (std::nothrow) uint8_t[room]), room_(pool_ ? room : 0)
{
    // room_ is declared after pool_, so its initialiser can already see whether the allocation
    // worked. After a failure the room is 0, and BufferCB then counts the incoming bytes as
    // dropped instead of writing them.
    if (!pool_)
        WriteDebugLog("AudioCapture: no memory for a recording of %u bytes; nothing is kept\n", room);
}

void MyISampleGrabberCB::BufferCB(double, const uint8_t* buffer, uint32_t length)
{
    if (!buffer || length == 0)
        return;
    std::lock_guard<std::mutex> hold(lock_);
    const uint32_t total = total_.load(std::memory_order_relaxed);
    // The total never passes the room while the pool is held, so the subtraction cannot wrap. With
    // the default room of 21,344,400 bytes and 21,344,000 already used, a buffer of 4,096 bytes
    // keeps 400 and drops 3,696.
    const uint32_t kept = std::min(length, room_ - total);
    if (kept > 0)
        std::memcpy(pool_.get() + total, buffer, kept);
    if (kept < length)
        dropped_.fetch_add(length - kept, std::memory_order_relaxed);
    // Published after the copy with release order, so a thread that reads the new total through
    // GetTotal also sees the bytes it counts.
    total_.store(total + kept, std::memory_order_release);
}

bool MyISampleGrabberCB::Join(uint32_t& bytes, std::unique_ptr<uint8_t[]>& data)
{
    std::lock_guard<std::mutex> hold(lock_);
    const uint32_t total = total_.load(std::memory_order_relaxed);
    if (const uint32_t dropped = dropped_.load(std::memory_order_relaxed))
        WriteDebugLog("AudioCapture: the recording passed its %u bytes; %u more were dropped\n", room_, dropped);
    // There is no pool when its allocation failed or when an earlier call took it; the caller's
    // arguments are then left untouched.
    if (!pool_)
        return false;
    // The recording is handed over where it lies; the grabber keeps nothing more.
    data = std::move(pool_);
    // The pool is gone but total_ keeps its value, so no buffer may arrive after this point;
    // RemoveGrabberChain cuts the sink before it joins.
    room_ = 0;
    bytes = total;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The graph

AudioCapture::AudioCapture(HWND notifyWindow)
    : notifyWindow_(notifyWindow),
      sources_{{kStereoNames, "stereo", 1.0, 0.0, 0, 0},
               {kStereoNames, "stereo", 1.0, 0.0, 0, 0},
               {kStereoNames, "stereo", 1.0, 0.0, 0, 0},
               {kLineNames, "line", 1.0, 0.0, 1, 0},
               {kMicrophoneNames, "mic", 1.0, 0.0, 1, 0}}
{
    // The tap stays in place for the object's whole life, with or without a card; OnOutputBlock
    // checks for the card itself.
    outputTap_ = new TSpecificFunctor<AudioCapture>(this, &AudioCapture::OnOutputBlock);
    GetSoundDriver().SetOutputTap(outputTap_);
}

AudioCapture::~AudioCapture()
{
    // A recording still in progress is delivered here, so the callback's owner must outlive this
    // object.
    StopAndRelease();
    SoundDriver& driver = GetSoundDriver();
    // Another object may have set its own tap since; only ours is taken out, and it is deleted
    // after it is unhooked.
    if (driver.GetOutputTap() == outputTap_)
        driver.SetOutputTap(nullptr);
    delete outputTap_;
}

void AudioCapture::SetDeviceMessages(const char* lostText, const char* restoredText)
{
    // Only the pointers are kept, so the texts must live as long as this object. Null becomes an
    // empty text.
    deviceLostText_ = lostText ? lostText : "";
    deviceRestoredText_ = restoredText ? restoredText : "";
}

void AudioCapture::SetDataCallback(CaptureDataCallback callback, void* owner)
{
    // RemoveGrabberChain reads these members when it delivers, not the copies in the grabber, so a
    // change made during a recording decides who receives it.
    dataCallback_ = callback;
    callbackOwner_ = owner;
}

HRESULT AudioCapture::SelectDevice(const std::string& name)
{
    // Unlike StopAndRelease, this throws away a recording in progress without delivering it. Stop
    // the recording first if it is wanted.
    ReleaseAll();
    deviceName_ = name;
    probe_.Open(name);
    CaptureCard* card = probe_.GetCard();
    ASSERT_AT(card, "AudioCapture", 47);
    if (!card) {
        // Nothing is offered that cannot record, whatever the card before offered.
        currentSource_ = CAPTURE_SOURCE_NONE;
        for (CaptureSourceRow& row : sources_)
            row.available = 0;
        WriteDebugLog("AudioCapture: no capture device named \"%s\"\n", name.c_str());
        return E_FAIL;
    }
    // The instance number 0 is the one HandleGraphEvents answers to.
    events_ = card->OpenEvents(notifyWindow_, 0);
    probe_.ListInputs();
    // Availability has to be known before the levels are read, because ApplyMixLevels skips
    // sources that are not available.
    RefreshAvailability();
    ApplyMixLevels(false);
    SelectSource(CAPTURE_SOURCE_NONE, true);
    return S_OK;
}

int32_t AudioCapture::ChooseInput(int32_t source) const
{
    CaptureCard* card = probe_.GetCard();
    if (!card || source < CAPTURE_SOURCE_NONE || source >= CAPTURE_SOURCE_COUNT)
        return -1;
    // No source and stereo mix share one row, so they lead to the same input. The choices have no
    // slot for "none", hence the index row - 1.
    const int32_t row = source == CAPTURE_SOURCE_NONE ? CAPTURE_SOURCE_STEREO_MIX : source;
    const int32_t count = static_cast<int32_t>(card->GetInputCount());
    // A fixed choice counts from 1: on a card with three inputs, 2 gives index 1, while 4 gives -1
    // and is not replaced by a name match.
    const int32_t choice = inputChoice_[row - 1];
    if (choice > 0)
        return choice <= count ? choice - 1 : -1;

    // Automatic: the names in order of preference, then the key word in its three forms, then the fallback.
    const CaptureSourceRow& entry = sources_[row];
    // The names form the outer loop, so a preferred name on a late input beats a lesser name on an
    // early one. The empty name at the end of the table stops the loop.
    for (const char* const* name = entry.names; **name; ++name) {
        for (int32_t i = 0; i < count; ++i) {
            if (strcasecmp(card->GetInputName(static_cast<size_t>(i)).c_str(), *name) == 0)
                return i;
        }
    }
    // Here a part of the input's name is enough: "Line Input" is not in the table but contains
    // "Line".
    for (const std::string& form : KeyWordForms(entry.keyWord)) {
        for (int32_t i = 0; i < count; ++i) {
            if (Contains(card->GetInputName(static_cast<size_t>(i)), form))
                return i;
        }
    }
    // This index is not checked against the count. SelectSource compares it with the inputs that
    // exist, so one beyond them simply feeds nothing.
    if (row == CAPTURE_SOURCE_STEREO_MIX || row == CAPTURE_SOURCE_CD)
        return static_cast<int32_t>(kStereoMixInput);
    // Line in and microphone fall back to the system's own input, the first after Stereo Mix.
    return count > 1 ? 1 : -1;
}

bool AudioCapture::IsWantedInputPin(int32_t input, int32_t source) const
{
    // ChooseInput reports failure as -1, which must not count as a match for an input of -1.
    return input >= 0 && ChooseInput(source) == input;
}

int32_t AudioCapture::SelectSource(int32_t source, bool apply)
{
    if (source == CAPTURE_SOURCE_NONE)
        currentSource_ = CAPTURE_SOURCE_NONE;
    CaptureCard* card = probe_.GetCard();
    if (!card || source < CAPTURE_SOURCE_NONE || source >= CAPTURE_SOURCE_COUNT)
        return 0;
    int32_t count = 0;
    for (size_t i = 0; i < card->GetInputCount(); ++i) {
        // ChooseInput names one input at most, so applying a source switches off all the others.
        if (!IsWantedInputPin(static_cast<int32_t>(i), source)) {
            if (apply)
                card->SetInputEnabled(i, false);
            continue;
        }
        ++count;
        if (!apply)
            continue;
        // Without a source the input keeps the pan and level it has on the card.
        if (source != CAPTURE_SOURCE_NONE) {
            card->SetInputPan(i, sources_[source].pan);
            card->SetInputLevel(i, sources_[source].gain);
        }
        card->SetInputEnabled(i, true);
        // Set before BuildPreview, which reads the monitor flag of the current source. The old
        // preview must go first as well, because BuildPreview returns at once while one exists.
        currentSource_ = source;
        StopWhenReady();
        RemovePreview();
        BuildPreview();
        RunGraph();
    }
    return count;
}

void AudioCapture::UpdateSource(int32_t source)
{
    if (source < CAPTURE_SOURCE_NONE || source >= CAPTURE_SOURCE_COUNT)
        return;
    sources_[source].available = SelectSource(source, false) > 0 ? 1 : 0;
    // "None" records through the stereo mix input, so its flag changes along with that one.
    if (source == CAPTURE_SOURCE_STEREO_MIX)
        sources_[CAPTURE_SOURCE_NONE].available = SelectSource(CAPTURE_SOURCE_NONE, false) > 0 ? 1 : 0;
}

void AudioCapture::RefreshAvailability()
{
    // With apply false, SelectSource only counts: no input is switched and the graph is not
    // rebuilt.
    for (int32_t source : {CAPTURE_SOURCE_STEREO_MIX, CAPTURE_SOURCE_NONE, CAPTURE_SOURCE_CD, CAPTURE_SOURCE_LINE_IN,
                           CAPTURE_SOURCE_MICROPHONE})
        sources_[source].available = SelectSource(source, false) > 0 ? 1 : 0;
}

bool AudioCapture::IsCaptureSourceAvailable(int32_t source) const
{
    return source >= CAPTURE_SOURCE_NONE && source < CAPTURE_SOURCE_COUNT && sources_[source].available != 0;
}

void AudioCapture::ApplyMixLevels(bool restore)
{
    CaptureCard* card = probe_.GetCard();
    if (!card)
        return;
    for (size_t i = 0; i < card->GetInputCount(); ++i) {
        const int32_t input = static_cast<int32_t>(i);
        if (restore) {
            // Only the input of the selected source is written; the others keep their levels on
            // the card.
            if (currentSource_ != CAPTURE_SOURCE_NONE && IsWantedInputPin(input, currentSource_)) {
                card->SetInputPan(i, sources_[currentSource_].pan);
                card->SetInputLevel(i, sources_[currentSource_].gain);
            }
            continue;
        }
        // "None" is left out because its row's level is never written to the card. Stereo mix and
        // CD use the same names, so one input may fill both rows.
        for (int32_t source = CAPTURE_SOURCE_STEREO_MIX; source < CAPTURE_SOURCE_COUNT; ++source) {
            if (sources_[source].available && IsWantedInputPin(input, source)) {
                sources_[source].pan = card->GetInputPan(i);
                sources_[source].gain = card->GetInputLevel(i);
            }
        }
    }
}

CaptureSourceRow& AudioCapture::GetSourceRow(int32_t source)
{
    // A number outside the table gives the nearest row: -3 gives row 0 and 9 gives row 4.
    return sources_[std::clamp<int32_t>(source, CAPTURE_SOURCE_NONE, CAPTURE_SOURCE_COUNT - 1)];
}

void AudioCapture::SetInputChoice(int32_t source, int32_t choice)
{
    // Only stored here; it takes effect when a source is next selected or its availability
    // refreshed. Negative choices become 0, automatic.
    if (source > CAPTURE_SOURCE_NONE && source < CAPTURE_SOURCE_COUNT)
        inputChoice_[source - 1] = std::max(choice, 0);
}

int32_t AudioCapture::GetInputChoice(int32_t source) const
{
    return source > CAPTURE_SOURCE_NONE && source < CAPTURE_SOURCE_COUNT ? inputChoice_[source - 1] : 0;
}

void AudioCapture::StopWhenReady()
{
    // Stops at once, without waiting for anything; with no card it does nothing, so teardown can
    // call it at any stage.
    if (CaptureCard* card = probe_.GetCard())
        card->Stop();
}

HRESULT AudioCapture::RunGraph()
{
    CaptureCard* card = probe_.GetCard();
    return card ? card->Run() : E_FAIL;
}

bool AudioCapture::IsRunning() const
{
    CaptureCard* card = probe_.GetCard();
    return card && card->IsRunning();
}

uint32_t AudioCapture::GetCapturedBytes() const
{
    // May be asked while the streaming thread appends, since the total is atomic.
    return grabber_ ? grabber_->GetTotal() : 0;
}

void AudioCapture::BuildPreview()
{
    CaptureCard* card = probe_.GetCard();
    // Stereo mix and the CD are never heard again: that would feed the output back into itself.
    if (renderer_ || !card || sources_[currentSource_].monitor == 0)
        return;
    renderer_ = new PcmRing(kMonitorFrames);
    renderer_->SetPrefill(kMonitorPrefill);
    // The driver gets only a pointer; the ring stays ours to delete, here on refusal or later in
    // RemovePreview.
    if (!GetSoundDriver().AddOutboardSource(renderer_)) {
        WriteDebugLog("AudioCapture: the sound driver mixes no more sources; the input is not heard\n");
        delete renderer_;
        renderer_ = nullptr;
        return;
    }
    // Set last, because OnPreviewBuffer uses renderer_ without testing it.
    card->SetPreviewSink(OnPreviewBuffer, this);
}

void AudioCapture::RemovePreview()
{
    if (!renderer_)
        return;
    // Taken down from the outside in: the card stops writing to the ring, the driver stops reading
    // it, and then it is deleted.
    if (CaptureCard* card = probe_.GetCard())
        card->SetPreviewSink(nullptr, nullptr);
    GetSoundDriver().RemoveOutboardSource(renderer_);
    delete renderer_;
    renderer_ = nullptr;
}

void AudioCapture::OnPreviewBuffer(void* owner, const uint8_t* data, uint32_t bytes)
{
    auto* capture = static_cast<AudioCapture*>(owner);
    // Write takes frames, not bytes; an incomplete frame at the end is left out by the division.
    capture->renderer_->Write(reinterpret_cast<const int16_t*>(data), bytes / kCaptureFrameBytes);
}

void AudioCapture::OnGrabbedBuffer(void* owner, const uint8_t* data, uint32_t bytes)
{
    // The owner here is the grabber itself, not the AudioCapture as in OnPreviewBuffer.
    static_cast<MyISampleGrabberCB*>(owner)->BufferCB(0.0, data, bytes);
}

uint32_t AudioCapture::OnOutputBlock(void*, void* data)
{
    CaptureCard* card = probe_.GetCard();
    if (card && data) {
        const auto* block = static_cast<const SoundOutputBlock*>(data);
        card->WriteStereoMix(block->samples, block->frames);
    }
    return 0;
}

void AudioCapture::AddGrabberChain()
{
    CaptureCard* card = probe_.GetCard();
    // Starting again while a recording runs keeps the same grabber, so the recording goes on
    // instead of beginning anew.
    if (!card || grabber_)
        return;
    grabber_ = new MyISampleGrabberCB(dataCallback_, callbackOwner_);
    card->SetCaptureSink(OnGrabbedBuffer, grabber_);
}

void AudioCapture::RemoveGrabberChain()
{
    // Cut first, so that the card is not left with a grabber that is about to be joined and
    // deleted.
    if (CaptureCard* card = probe_.GetCard())
        card->SetCaptureSink(nullptr, nullptr);
    if (!grabber_)
        return;
    uint32_t bytes = 0;
    std::unique_ptr<uint8_t[]> data;
    // Without a callback the recording is discarded.
    if (dataCallback_) {
        if (grabber_->Join(bytes, data))
            dataCallback_(callbackOwner_, bytes, data.get());
        else
            WriteDebugLog("AudioCapture: no memory to join the %u recorded bytes\n", grabber_->GetTotal());
    }
    delete grabber_;
    grabber_ = nullptr;
}

HRESULT AudioCapture::StartRecording()
{
    if (!probe_.GetCard()) {
        WriteDebugLog("AudioCapture: no capture device, nothing is recorded\n");
        return E_FAIL;
    }
    // The sinks are changed while the card stands still, and it runs again only once both are in
    // place.
    StopWhenReady();
    RemovePreview();
    BuildPreview();
    AddGrabberChain();
    return RunGraph();
}

HRESULT AudioCapture::StopRecording()
{
    StopWhenReady();
    // Done before the card is checked, so a recording is delivered even when the result is E_FAIL.
    RemoveGrabberChain();
    if (!probe_.GetCard())
        return E_FAIL;
    RemovePreview();
    BuildPreview();
    return RunGraph();
}

void AudioCapture::HandleGraphEvents(intptr_t instance)
{
    if (!events_ || instance != 0)
        return;
    long code = 0;
    intptr_t param = 0;
    // events_ is tested on each pass because SelectDevice, called in the loop, resets it and may
    // leave none.
    while (events_ && events_->GetEvent(code, param)) {
        if (code != EC_DEVICE_LOST)
            continue;
        // For this event a parameter of 0 means the device was removed; otherwise it is available
        // again.
        if (param == 0) {
            // What was recorded is delivered before the graph goes; the events stay, to hear the device return.
            StopWhenReady();
            RemoveGrabberChain();
            // ReleaseAll drops events_, so this second reference keeps the queue alive until it is
            // put back.
            std::shared_ptr<CaptureEventQueue> events = events_;
            StopAndRelease();
            events_ = events;
            // The box comes last, when the state is settled: it runs its own message loop, and
            // further messages may arrive while it is open.
            ShowDeviceMessage(deviceLostText_, MB_ICONWARNING);
        } else {
            // A copy, because SelectDevice takes a reference and assigns to deviceName_ itself. It
            // also starts again with no source selected.
            const std::string name = deviceName_;
            SelectDevice(name);
            ShowDeviceMessage(deviceRestoredText_, MB_ICONINFORMATION);
        }
    }
}

void AudioCapture::ShowDeviceMessage(const char* text, UINT icon)
{
    WriteDebugLog("%s: %s\n", kMessageTitle, text);
    MessageBox(notifyWindow_, text, kMessageTitle, icon);
}

void AudioCapture::StopAndRelease()
{
    StopWhenReady();
    RemovePreview();
    // Must come before ReleaseAll, which would delete the recording undelivered.
    RemoveGrabberChain();
    ReleaseAll();
}

void AudioCapture::ReleaseAll()
{
    events_.reset();
    // The preview and the capture sink are detached while the card still exists; releasing the
    // probe deletes the card, so that comes last.
    RemovePreview();
    if (CaptureCard* card = probe_.GetCard())
        card->SetCaptureSink(nullptr, nullptr);
    delete grabber_;
    grabber_ = nullptr;
    probe_.Release();
}
