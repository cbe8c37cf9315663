// The capture card on SDL2: inputs over SDL's capture devices, level and pan in software, device loss and return.
#include "platform/capture/capture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/log/debug_log.h"
#include "platform/window/window_messages.h"

namespace {

// Frames per SDL callback: about 23 ms at 44.1 kHz.
constexpr Uint16 kCallbackFrames = 1024;

// Checks first whether SDL audio already runs, so a card opened or run later does not start it
// again. A failure is logged and not remembered, so the next call tries afresh.
bool StartCaptureAudio()
{
    if (SDL_WasInit(SDL_INIT_AUDIO) || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
        return true;
    WriteDebugLog("SDL audio did not start for capture: %s\n", SDL_GetError());
    return false;
}

// The cards that are open, and the queues that wait for a lost device to return: main thread only.
std::vector<CaptureCard*>& OpenCards()
{
    static std::vector<CaptureCard*> cards;
    return cards;
}

// Weak references, so waiting for a device does not keep a queue alive once its owners have let it
// go.
std::vector<std::weak_ptr<CaptureEventQueue>>& WaitingQueues()
{
    static std::vector<std::weak_ptr<CaptureEventQueue>> queues;
    return queues;
}

// Clamps before the cast, so a loud sample stays at the limit instead of wrapping: 30000 at gain 2
// gives 60000, which becomes 32767.
int16_t ToPCM16(float value)
{
    return static_cast<int16_t>(std::clamp(value, -32768.0f, 32767.0f));
}

} // namespace

// Takes the oldest event. With none waiting it returns false and leaves code and param as they
// were.
bool CaptureEventQueue::GetEvent(long& code, intptr_t& param)
{
    std::lock_guard<std::mutex> hold(lock_);
    if (events_.empty())
        return false;
    code = events_.front().code;
    param = events_.front().param;
    events_.pop_front();
    return true;
}

// The event is stored before the window is told, so whoever handles the message finds it. The lock
// is released before the post.
void CaptureEventQueue::Queue(long code, intptr_t param)
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        events_.push_back({code, param});
    }
    PostMessage(window_, kCaptureNotifyMessage, 0, instance_);
}

std::vector<std::string> ListCaptureCards()
{
    return {kCaptureCardName};
}

// Stereo mix is added first, whatever SDL reports, so a card has at least that input. An unknown
// name gives null.
CaptureCard* CaptureCard::Open(const std::string& name)
{
    if (name != kCaptureCardName)
        return nullptr;
    CaptureCard* card = new CaptureCard;
    card->inputs_.push_back({kStereoMixInputName, "", false, 1.0, 0.0});
    const int count = StartCaptureAudio() ? SDL_GetNumAudioDevices(1) : 0;
    // SDL returns a negative count when it cannot list the devices, though its default may still
    // open. With exactly one device the default would be the same choice twice, so it is left out.
    if (count < 0 || count > 1)
        card->inputs_.push_back({kDefaultInputName, "", false, 1.0, 0.0});
    for (int i = 0; i < count; ++i) {
        const char* sdlName = SDL_GetAudioDeviceName(i, 1);
        // An empty sdlName makes Run ask for SDL's default device. A lone device is therefore
        // shown by its name but opened as the default.
        if (sdlName)
            card->inputs_.push_back({sdlName, count > 1 ? sdlName : "", false, 1.0, 0.0});
    }
    OpenCards().push_back(card);
    return card;
}

CaptureCard::~CaptureCard()
{
    // The stream must end first, since its callback uses this object's members from SDL's audio
    // thread.
    Stop();
    std::vector<CaptureCard*>& cards = OpenCards();
    cards.erase(std::remove(cards.begin(), cards.end(), this), cards.end());
}

// At most one input is on: enabling one switches the others off, while disabling one leaves no
// replacement. An index out of range changes nothing.
void CaptureCard::SetInputEnabled(size_t input, bool enabled)
{
    std::lock_guard<std::mutex> hold(lock_);
    if (input >= inputs_.size())
        return;
    if (enabled) {
        for (Input& other : inputs_)
            other.enabled = false;
    }
    inputs_[input].enabled = enabled;
}

bool CaptureCard::IsInputEnabled(size_t input) const
{
    std::lock_guard<std::mutex> hold(lock_);
    return input < inputs_.size() && inputs_[input].enabled;
}

// Negative levels become 0. Levels above 1 are kept and amplify, with ToPCM16 limiting the peaks.
// The lock makes a change take effect between two buffers, not within one.
void CaptureCard::SetInputLevel(size_t input, double level)
{
    std::lock_guard<std::mutex> hold(lock_);
    if (input < inputs_.size())
        inputs_[input].level = std::max(0.0, level);
}

double CaptureCard::GetInputLevel(size_t input) const
{
    std::lock_guard<std::mutex> hold(lock_);
    return input < inputs_.size() ? inputs_[input].level : 0.0;
}

void CaptureCard::SetInputPan(size_t input, double pan)
{
    std::lock_guard<std::mutex> hold(lock_);
    if (input < inputs_.size())
        inputs_[input].pan = std::clamp(pan, -1.0, 1.0);
}

double CaptureCard::GetInputPan(size_t input) const
{
    std::lock_guard<std::mutex> hold(lock_);
    return input < inputs_.size() ? inputs_[input].pan : 0.0;
}

// Each call replaces the card's queue, so later losses go to the newest one.
std::shared_ptr<CaptureEventQueue> CaptureCard::OpenEvents(HWND window, intptr_t instance)
{
    events_ = std::make_shared<CaptureEventQueue>(window, instance);
    return events_;
}

// Sinks are called with lock_ held. Once this returns, the former sink is no longer running, but a
// sink that calls back into a method taking lock_ would deadlock.
void CaptureCard::SetCaptureSink(CaptureSink sink, void* owner)
{
    std::lock_guard<std::mutex> hold(lock_);
    capture_ = {sink, owner};
}

void CaptureCard::SetPreviewSink(CaptureSink sink, void* owner)
{
    std::lock_guard<std::mutex> hold(lock_);
    preview_ = {sink, owner};
}

// The caller holds lock_. Samples are interleaved left and right and are changed in place, so both
// sinks get the same adjusted bytes, and the pointer is good only during the call.
void CaptureCard::Process(const Input& input, int16_t* samples, uint32_t frames)
{
    // At level 1 and centre the samples pass unchanged.
    if (input.level != 1.0 || input.pan != 0.0) {
        // Pan only lowers the far side and never raises the near one: level 0.8 with pan 0.5 gives
        // 0.4 on the left and 0.8 on the right.
        const float left = static_cast<float>(input.level * std::min(1.0, 1.0 - input.pan));
        const float right = static_cast<float>(input.level * std::min(1.0, 1.0 + input.pan));
        for (uint32_t f = 0; f < frames; ++f) {
            samples[2 * f] = ToPCM16(samples[2 * f] * left);
            samples[2 * f + 1] = ToPCM16(samples[2 * f + 1] * right);
        }
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(samples);
    const uint32_t length = frames * kCaptureFrameBytes;
    if (capture_.sink)
        capture_.sink(capture_.owner, bytes, length);
    if (preview_.sink)
        preview_.sink(preview_.owner, bytes, length);
}

// Runs on SDL's audio thread and holds lock_ through the sinks, so inputs and sinks cannot change
// under a buffer.
void SDLCALL CaptureCard::Deliver(void* userdata, uint8_t* stream, int length)
{
    CaptureCard* card = static_cast<CaptureCard*>(userdata);
    std::lock_guard<std::mutex> hold(card->lock_);
    const Input& input = card->inputs_[card->streamInput_];
    // A stream whose input was switched off records nothing until the next run.
    if (length <= 0 || !input.enabled)
        return;
    // SDL's buffer is its own: level and pan work on the samples in place.
    card->Process(input, reinterpret_cast<int16_t*>(stream),
                  static_cast<uint32_t>(length) / kCaptureFrameBytes);
}

// Starts the first enabled input. With none enabled it succeeds but leaves running_ false, so a
// later call can still start one. A failed open also leaves the card stopped.
HRESULT CaptureCard::Run()
{
    if (running_)
        return S_OK;
    size_t input = 0;
    while (input < inputs_.size() && !inputs_[input].enabled)
        ++input;
    if (input == inputs_.size())
        return S_OK;
    if (input != kStereoMixInput) {
        if (!StartCaptureAudio())
            return E_FAIL;
        SDL_AudioSpec wanted{};
        wanted.freq = static_cast<int>(kCaptureRate);
        wanted.format = AUDIO_S16LSB;
        wanted.channels = static_cast<Uint8>(kCaptureChannels);
        wanted.samples = kCallbackFrames;
        wanted.callback = Deliver;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        const std::string& sdlName = inputs_[input].sdlName;
        {
            // Set before the device opens, because Deliver uses it to find its input. The lock is
            // dropped again before SDL is called.
            std::lock_guard<std::mutex> hold(lock_);
            streamInput_ = input;
        }
        // The final 0 allows no changes to the wanted format, so SDL converts where the hardware
        // differs and Process can count on 16-bit samples at the wanted rate and channels.
        streamDevice_ = SDL_OpenAudioDevice(sdlName.empty() ? nullptr : sdlName.c_str(), 1, &wanted, &obtained, 0);
        if (streamDevice_ == 0) {
            WriteDebugLog("Capture: SDL could not open the input \"%s\": %s\n", inputs_[input].name.c_str(),
                          SDL_GetError());
            return E_FAIL;
        }
        // SDL opens devices paused; callbacks begin only here.
        SDL_PauseAudioDevice(streamDevice_, 0);
    } else {
        std::lock_guard<std::mutex> hold(lock_);
        streamInput_ = input;
    }
    running_ = true;
    return S_OK;
}

// Can be called again when already stopped. Do not call it with lock_ held: closing waits for a
// callback that may itself be waiting for that lock.
void CaptureCard::Stop()
{
    if (streamDevice_ != 0) {
        // Closing waits for SDL's audio thread, so no delivery outlives the stream.
        SDL_CloseAudioDevice(streamDevice_);
        streamDevice_ = 0;
    }
    running_ = false;
}

void CaptureCard::WriteStereoMix(const int16_t* pcm, uint32_t frames)
{
    if (!running_ || streamInput_ != kStereoMixInput || !pcm)
        return;
    std::lock_guard<std::mutex> hold(lock_);
    if (!inputs_[kStereoMixInput].enabled)
        return;
    // Process changes samples in place, so it works on a copy and the caller's mix stays as it
    // was.
    scratch_.assign(pcm, pcm + static_cast<size_t>(frames) * kCaptureChannels);
    Process(inputs_[kStereoMixInput], scratch_.data(), frames);
}

// Stop clears streamDevice_, so the lost id no longer belongs to this card. The queue then waits
// for a device to be added, and parameter 0 reports the loss, as 1 later reports the return.
void CaptureCard::OnStreamLost()
{
    WriteDebugLog("Capture: the input \"%s\" was removed\n", inputs_[streamInput_].name.c_str());
    Stop();
    if (!events_)
        return;
    events_->awaitingReturn = true;
    WaitingQueues().push_back(events_);
    events_->Queue(EC_DEVICE_LOST, 0);
}

void NoteCaptureDeviceEvent(bool added, uint32_t which)
{
    if (!added) {
        // A card without a stream has streamDevice_ 0, so this id stands for no open stream.
        if (which == 0)
            return;
        // A copy: a card that hears of its loss may be let go by whoever is told.
        const std::vector<CaptureCard*> cards = OpenCards();
        for (CaptureCard* card : cards) {
            if (card->GetStreamDeviceId() == which)
                card->OnStreamLost();
        }
        return;
    }
    std::vector<std::weak_ptr<CaptureEventQueue>> queues;
    // Emptying the list first means each loss is answered once. Any added device counts as the
    // return; which is not compared.
    queues.swap(WaitingQueues());
    for (const std::weak_ptr<CaptureEventQueue>& weak : queues) {
        // A queue that is gone is skipped. One listed twice, after two losses in a row, is told
        // once, because the first pass clears its flag.
        if (std::shared_ptr<CaptureEventQueue> queue = weak.lock(); queue && queue->awaitingReturn) {
            queue->awaitingReturn = false;
            queue->Queue(EC_DEVICE_LOST, 1);
        }
    }
}
