// cSampleStudio: the screen's parts, the hand-over of a job's result and playback.
#include "studio/sample_studio.h"

#include <chrono>

#include "audio/sound_driver.h"
#include "config/capture_manager.h"
#include "core/global_scope.h"
#include "core/text_ids.h"
#include "core/text_manager.h"
#include "core/tfunctor.h"
#include "platform/log/debug_log.h"
#include "studio/wave_draw.h"
#include "studio/wave_render_mgr.h"
#include "ui/interface_global.h"
#include "ui/interface_slider.h"

namespace {

constexpr float kSliderHeight = 36.0f;
constexpr uint32_t kSliderFlags = 0x800;
constexpr uint32_t kQuestionFlags = 0x21000; // yes and no
constexpr auto kStopWait = std::chrono::milliseconds(200);

} // namespace

cSampleStudio::cSampleStudio(cInterfaceObject* parentObject) : cRavoUtility(parentObject)
{
    const cResolution& resolution = GetGlobalScope().resolution;
    wavePanel_ = new cWaveDraw(this, resolution.ScaledX(kStudioPanelWidth), resolution.ScaledY(kStudioPanelHeight));
    const float sliderPixels = resolution.ScaledY(kSliderHeight);
    mixSlider_ = new cInterfaceSliderVertical(this, 0.0f, 100.0f, 50.0f, sliderPixels, "", kSliderFlags);
    stretchSlider_ = new cInterfaceSliderVertical(this, 50.0f, 200.0f, 100.0f, sliderPixels, "", kSliderFlags);
    amplifySlider_ = new cInterfaceSliderVertical(this, 0.0f, 200.0f, 100.0f, sliderPixels, "", kSliderFlags);
    tap_ = std::make_unique<TSpecificFunctor<cSampleStudio>>(this, &cSampleStudio::MixPlayback);
    // TODO(wire): PluginManager: the studio chain shown through the plug-in editor in chain-only mode, with the
    // chain list's fixed row
}

cSampleStudio::~cSampleStudio()
{
    if (SoundDriver* driver = FindSoundDriver())
        if (driver->GetMixHook() == tap_.get())
            driver->SetMixHook(nullptr);
    stopping_.store(true);
    if (worker_.joinable())
        worker_.join();
    delete amplifySlider_;
    delete stretchSlider_;
    delete mixSlider_;
    delete wavePanel_;
}

void cSampleStudio::Render(float atX, float atY)
{
    JoinFinishedWorker();
    TakeOverJobResult();
    cRavoUtility::Render(atX, atY);
    wavePanel_->Render(atX, atY);
}

void cSampleStudio::Open()
{
    if (SoundDriver* driver = FindSoundDriver()) {
        std::lock_guard<CriticalSection> hold(driver->GetLock());
        monitor_.assign(driver->GetMixBufferBytes() / sizeof(float), 0.0f);
        driver->SetMixHook(tap_.get());
    }
    wavePanel_->Reset();
    pendingNextScreen = -1;
}

void cSampleStudio::OnPanelClosed()
{
    // TODO(wire): cTrackSampleBottomBar::UnlightPlayButtons and ReleaseSource
    if (playing_)
        StopPlayback(true);
    if (SoundDriver* driver = FindSoundDriver()) {
        std::lock_guard<CriticalSection> hold(driver->GetLock());
        if (driver->GetMixHook() == tap_.get())
            driver->SetMixHook(nullptr);
        monitor_.clear();
    }
}

bool cSampleStudio::HasUnsavedChanges() const
{
    return wavePanel_->changed != 0;
}

void cSampleStudio::AskDiscardChanges()
{
    if (cInterfaceGlobal* root = GetInterfaceRoot())
        root->ShowMessage(GetText(TEXT_CONFIRM_TITLE), GetText(TEXT_DISCARD_SAMPLE_QUESTION), kQuestionFlags,
                          new TSpecificFunctor<cSampleStudio>(this, &cSampleStudio::OnDiscardAnswer),
                          new TSpecificFunctor<cSampleStudio>(this, &cSampleStudio::OnKeepAnswer), false);
}

uint32_t cSampleStudio::OnDiscardAnswer(void*, void*)
{
    wavePanel_->changed = 0;
    // TODO(wire): cTrackSampleBottomBar: MSG_SET_STATE 1 to child 3, 5 or 6 for the pending panel, else
    // MSG_SET_STATE 0 to child 4, which closes the panel
    pendingPanel_ = 0;
    return 0;
}

uint32_t cSampleStudio::OnKeepAnswer(void*, void*)
{
    pendingPanel_ = 0;
    return 0;
}

bool cSampleStudio::JoinFinishedWorker()
{
    if (worker_.joinable() && workerDone_.load(std::memory_order_acquire))
        worker_.join();
    return !worker_.joinable();
}

void cSampleStudio::TakeOverJobResult()
{
    if (GetJobState() != kJobFinished)
        return;
    cWaveRenderMgr* result = jobResult_.get();
    switch (jobCommand_) {
    case kStudioMixCommand:
        // A null result is committed too: the panel answers it with the refusal sound.
        wavePanel_->CommitToSlot(result, &wavePanel_->slotA);
        break;
    case kStudioMixPreview:
    case kStudioStretchPreview:
    case kStudioAmplifyPreview:
        if (result) {
            result->ResetView();
            StartPlayback(result, false);
        }
        break;
    case kStudioStretchCommand:
    case kStudioProcessCommand:
        if (result) {
            result->ResetView();
            wavePanel_->CommitCurrent(result);
        }
        break;
    case kStudioAmplifyCommand:
        if (result)
            wavePanel_->CommitCurrent(result);
        break;
    default:
        break;
    }
    jobState_.store(kJobIdle, std::memory_order_release);
}

void cSampleStudio::StartPlayback(cWaveRenderMgr* state, bool showCursor)
{
    playing_ = false;
    played_.reset(cWaveRenderMgr::Clone(state));
    if (!played_ || played_->GetFrames() == 0)
        return;
    const uint32_t channels = played_->GetChannels();
    int32_t first = 0;
    int32_t last = 0;
    played_->GetRange(first, last);
    playStart_ = static_cast<uint32_t>(first) * channels;
    playEnd_ = static_cast<uint32_t>(last) * channels;
    playPosition_ = playStart_;
    loopStart_ = playStart_;
    showCursor_ = showCursor;
    playing_ = playEnd_ > playStart_;
}

void cSampleStudio::StopPlayback(bool wait)
{
    if (SoundDriver* driver = FindSoundDriver()) {
        std::lock_guard<CriticalSection> hold(driver->GetLock());
        playing_ = false;
    }
    playing_ = false;
    if (wait)
        std::this_thread::sleep_for(kStopWait);
    playPosition_ = 0;
}

uint32_t cSampleStudio::MixPlayback(void*, void* data)
{
    auto* block = static_cast<SoundMixBlock*>(data);
    // The song stays audible while the studio is silent: only its own playback replaces the mix.
    if (!playing_ || !played_ || !block || block->count <= 0 || size_t(block->count) > monitor_.size())
        return 0;
    const float* samples = played_->GetSamples();
    const bool mono = played_->IsMono();
    const uint32_t step = mono ? 1 : 2;
    for (int32_t i = 0; i < block->count; i += 2) {
        if (playing_ && playPosition_ >= playEnd_) {
            // TODO(wire): cTrackSampleBottomBar: its loop button (9) lit wraps to the loop start instead
            playing_ = false;
            playPosition_ = 0;
        }
        if (!playing_) {
            monitor_[size_t(i)] = 0.0f;
            monitor_[size_t(i) + 1] = 0.0f;
            continue;
        }
        monitor_[size_t(i)] = samples[playPosition_];
        monitor_[size_t(i) + 1] = samples[playPosition_ + step - 1];
        playPosition_ += step;
    }
    studioChain_.Process(block->samples, monitor_.data(), block->count);
    return 0;
}

void cSampleStudio::ReceivePcmCallback(void* owner, uint32_t bytes, const uint8_t* data)
{
    static_cast<cSampleStudio*>(owner)->ReceivePcm(bytes, data);
}

void cSampleStudio::ReceivePcm(uint32_t bytes, const uint8_t* data)
{
    // The CD's own audio is better than what its analogue output recorded: grab the same stretch digitally.
    if (captureManager_ && captureManager_->IsCDSource() && captureManager_->IsCDPlaying()) {
        // TODO(wire): cTrackSampleBottomBar: MSG_SET_STATE with state 0 to the bar's CD play button (child 16)
        StartCdGrabThread(bytes, data);
        return;
    }
    wavePanel_->SetPendingPcm(bytes, data);
}
