// cSampleStudio's worker jobs: processing through the studio chain, the parameter operations and the CD grab,
// each behind the modal progress dialog; a job writes only its result and the job state.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "audio/sound_driver.h"
#include "config/capture_manager.h"
#include "config/cd_reader.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/modal_progress.h"
#include "core/temp_folder.h"
#include "core/text_ids.h"
#include "core/text_manager.h"
#include "platform/files/paths.h"
#include "platform/log/debug_log.h"
#include "studio/sample_studio.h"
#include "studio/wave_draw.h"
#include "studio/wave_render_mgr.h"
#include "ui/interface_dialog.h"
#include "ui/interface_global.h"
#include "ui/interface_slider.h"

namespace {

// 50 ms of stereo: the smallest block the chain renders into.
constexpr size_t kOutputBlockFloats = 4410;
// A tail block whose every value lies within this ends the tail.
constexpr float kSilenceLevel = 1.0f;

// Ends the dialog by sending the root the dialog's own closed message; without a root or an open
// dialog nothing happens.
void CloseJobDialog()
{
    cInterfaceGlobal* root = GetInterfaceRoot();
    if (root && root->GetDialog())
        SendMessage(root->GetDialog(), root, MSG_DIALOG_CLOSED, 0);
}

void ShowJobDone()
{
    if (cInterfaceGlobal* root = GetInterfaceRoot())
        root->ShowMessage(GetText(TEXT_JOB_TITLE), GetText(TEXT_JOB_DONE), kJobDoneFlags, nullptr, nullptr,
                          true);
}

int32_t SliderPercent(const cInterfaceSliderVertical* slider)
{
    // The fraction is cut off, so 49.9 becomes 49.
    return static_cast<int32_t>(slider->value);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Starting and ending a job
// ---------------------------------------------------------------------------------------------------------------

bool cSampleStudio::Cancelled() const
{
    // Jobs poll this between steps; a worker is not interrupted from outside, so a long loop that
    // skips it delays both Cancel and exit.
    return stopping_.load() || ModalCancelRequested();
}

void cSampleStudio::ShowProgress()
{
    if (cInterfaceGlobal* root = GetInterfaceRoot())
        root->ShowMessage(GetText(TEXT_JOB_TITLE), GetText(TEXT_JOB_PROGRESS), kJobProgressFlags, nullptr,
                          new SetDialogCancelFlag, true);
}

bool cSampleStudio::StartWorker(uint32_t (*procedure)(void*))
{
    // Only a CD grab can still be running here: the other jobs are gated by the job state.
    if (!JoinFinishedWorker()) {
        AssertFailure("SampleStudioThreading", 28);
        return false;
    }
    // Cleared before the thread exists; otherwise a very short job could set it to true first and
    // have that overwritten.
    workerDone_.store(false);
    worker_ = std::thread([this, procedure] {
        procedure(this);
        // Set after the body has returned, which is later than the job state's change. A finished
        // job state alone therefore does not mean that the thread has ended.
        workerDone_.store(true, std::memory_order_release);
    });
    return true;
}

void cSampleStudio::StartProcessThread()
{
    const cWaveRenderMgr* current = wavePanel_->GetCurrent();
    if (!current || current->GetFrames() == 0)
        return;
    if (GetJobState() != kJobIdle) {
        AssertFailure("SampleStudioThreading", 28);
        return;
    }
    jobSource_.reset(cWaveRenderMgr::Clone(current));
    jobCommand_ = kStudioProcessCommand;
    // The state must be running before the worker starts, because the body may already store
    // finished or idle before StartWorker returns, and a later store here would hide that.
    jobState_.store(kJobRunning);
    // The dialog is shown here, before the worker reads its cancel flag, so that no earlier dialog's flag is read.
    ShowProgress();
    if (!StartWorker(&ProcessThreadProc))
        jobState_.store(kJobIdle);
}

void cSampleStudio::StartEditThread(int32_t command)
{
    if (GetJobState() != kJobIdle) {
        AssertFailure("SampleStudioThreading", 259);
        return;
    }
    // Mixing always takes slot A as source and slot B as the other input, whichever is on show;
    // the other operations work on the current slot.
    const bool mix = command == kStudioMixCommand || command == kStudioMixPreview;
    jobSource_.reset(cWaveRenderMgr::Clone(mix ? wavePanel_->slotA : wavePanel_->GetCurrent()));
    jobOther_.reset(mix ? cWaveRenderMgr::Clone(wavePanel_->slotB) : nullptr);
    // An empty source ends here, before the state changes or a dialog opens, so the next command
    // can start at once.
    if (!jobSource_ || jobSource_->GetFrames() == 0)
        return;
    // The slider is read here on the starting thread, and the worker gets a plain number instead
    // of touching the control.
    switch (command) {
    case kStudioMixCommand:
    case kStudioMixPreview:
        jobParameter_ = SliderPercent(mixSlider_);
        break;
    case kStudioStretchCommand:
    case kStudioStretchPreview:
        jobParameter_ = SliderPercent(stretchSlider_);
        break;
    default:
        jobParameter_ = SliderPercent(amplifySlider_);
        break;
    }
    jobCommand_ = command;
    jobState_.store(kJobRunning);
    ShowProgress();
    if (!StartWorker(&EditThreadProc))
        jobState_.store(kJobIdle);
}

void cSampleStudio::StartCdGrabThread(uint32_t bytes, const uint8_t* data)
{
    // With null data both iterators are null and the kept copy becomes empty, whatever bytes says.
    keptRecording_.assign(data, data + (data ? bytes : 0));
    // The grab leaves the job state alone, since its samples reach the panel as pending PCM and
    // not as a job result.
    StartWorker(&CdGrabThreadProc);
}

uint32_t cSampleStudio::ProcessThreadProc(void* studio)
{
    static_cast<cSampleStudio*>(studio)->ProcessThreadBody();
    return 0;
}

uint32_t cSampleStudio::EditThreadProc(void* studio)
{
    static_cast<cSampleStudio*>(studio)->EditThreadBody();
    return 0;
}

uint32_t cSampleStudio::CdGrabThreadProc(void* studio)
{
    static_cast<cSampleStudio*>(studio)->CdGrabThreadBody();
    return 0;
}

void cSampleStudio::StoreResult(cWaveRenderMgr* result)
{
    jobResult_.reset(result);
    // The inputs are dropped before the state is published: once finished is visible, the main
    // thread may fill them for the next job.
    jobSource_.reset();
    jobOther_.reset();
    jobState_.store(kJobFinished, std::memory_order_release);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The process job
// ---------------------------------------------------------------------------------------------------------------

void cSampleStudio::ProcessThreadBody()
{
    const cWaveRenderMgr& source = *jobSource_;
    const bool mono = source.IsMono();
    const uint32_t frames = source.GetFrames();
    // Progress counts floats of the stereo working copy, so 1000 frames give a range of 2000 for a
    // mono sample as well.
    ModalSetProgressRange(static_cast<int32_t>(frames * 2), 0, true);
    float* out = nullptr;
    uint32_t count = 0;
    RenderThroughEffects(mono, source.GetSamples(), mono ? frames : frames * 2, out, count);
    ReplaceWithProcessed(count, out);
}

// Renders in stereo, block by block, into a temporary file, since the length of the tail is
// unknown until it has died away, and then reads the file back in one piece. The outputs are
// cleared first and set only at the very end, so each early return reports no result. The caller
// owns the returned array.
void cSampleStudio::RenderThroughEffects(bool mono, const float* data, uint32_t count, float*& out,
                                         uint32_t& outCount)
{
    out = nullptr;
    outCount = 0;
    TempFolder* temp = GetGlobalScope().tempFolder;
    std::string name;
    if (!temp || !temp->NewFileName(name))
        return;
    std::FILE* file = std::fopen(NativePath(name).c_str(), "w+b");
    if (!file) {
        WriteDebugLog("SampleStudio: cannot create %s\n", name.c_str());
        return;
    }
    const uint32_t frames = mono ? count : count / 2;
    std::vector<float> work(size_t(frames) * 2);
    // The chain takes interleaved stereo, so a mono value is written to both channels: 0.5 becomes
    // the pair 0.5, 0.5.
    for (uint32_t frame = 0; frame < frames; ++frame) {
        work[size_t(frame) * 2] = mono ? data[frame] : data[size_t(frame) * 2];
        work[size_t(frame) * 2 + 1] = mono ? data[frame] : data[size_t(frame) * 2 + 1];
    }
    const SoundDriver* driver = FindSoundDriver();
    // The driver gives its buffer size in bytes, and a float takes four of them.
    size_t block = driver ? driver->GetMixBufferBytes() / 4 : 0;
    if (block == 0)
        block = kOutputBlockFloats;
    // A driver block larger than 50 ms still fits the output block.
    std::vector<float> output(std::max(block, kOutputBlockFloats), 0.0f);
    bool failed = false;
    auto append = [&](size_t floats) {
        // Once a write falls short the flag stays set and no further write is tried, so a later
        // success cannot hide the gap.
        failed = failed || std::fwrite(output.data(), sizeof(float), floats, file) != floats;
    };
    // Rounded down to full blocks: 10000 floats in blocks of 4410 give 8820 here and leave 1180
    // for the short last block.
    const size_t whole = work.size() / block * block;
    bool cancelled = false;
    for (size_t at = 0; at < whole && !failed; at += block) {
        ModalSetProgress(static_cast<int32_t>(at));
        // The answer is stored as well as tested, because the last block, the tail and the cleanup
        // below depend on it.
        if ((cancelled = Cancelled()))
            break;
        studioChain_.Process(output.data(), work.data() + at, static_cast<int32_t>(block));
        append(block);
    }
    if (!cancelled && !failed) {
        // The remainder goes through at its true length; padding it to a full block would put
        // extra silence between the sample and its tail.
        if (const size_t rest = work.size() - whole) {
            studioChain_.Process(output.data(), work.data() + whole, static_cast<int32_t>(rest));
            append(rest);
        }
        ModalSetProgress(static_cast<int32_t>(whole));
    }
    // Echoes and reverbs ring out whole: silence goes through the chain until a block stays within the level.
    const std::vector<float> silence(block, 0.0f);
    while (!cancelled && !failed && !(cancelled = Cancelled())) {
        studioChain_.Process(output.data(), silence.data(), static_cast<int32_t>(block));
        const auto end = output.begin() + static_cast<std::ptrdiff_t>(block);
        // Only the part just rendered is tested, as the output buffer may be longer than a block.
        // The test precedes the write, so the quiet block itself is dropped: a peak of 0.8 ends
        // the tail unwritten, while 1.2 is written and another block follows.
        if (std::none_of(output.begin(), end, [](float v) { return std::fabs(v) > kSilenceLevel; }))
            break;
        append(block);
    }
    if (cancelled || failed) {
        if (failed)
            WriteDebugLog("SampleStudio: cannot write %s\n", name.c_str());
        std::fclose(file);
        return;
    }
    // A stream must be flushed or repositioned between writing and reading; the position at this
    // point is also the length of everything written.
    std::fflush(file);
    const long bytes = std::ftell(file);
    const size_t floats = bytes > 0 ? size_t(bytes) / sizeof(float) : 0;
    std::rewind(file);
    // An empty file and a failed allocation both leave a null pointer, and the check below ends
    // either case without a result.
    std::unique_ptr<float[]> back(floats ? new (std::nothrow) float[floats] : nullptr);
    if (!back || std::fread(back.get(), sizeof(float), floats, file) != floats) {
        std::fclose(file);
        return;
    }
    std::fclose(file);
    // The file holds stereo pairs even for a mono sample, so 8820 floats shrink to 4410.
    if (mono) {
        // Only the left channel of a mono sample's rendering remains.
        std::unique_ptr<float[]> left(new (std::nothrow) float[floats / 2]);
        if (!left)
            return;
        for (size_t i = 0; i < floats / 2; ++i)
            left[i] = back[i * 2];
        back = std::move(left);
    }
    outCount = static_cast<uint32_t>(mono ? floats / 2 : floats);
    out = back.release();
}

// Takes ownership of data: it is either freed here or attached to the wave from which the result
// is made.
void cSampleStudio::ReplaceWithProcessed(uint32_t count, float* data)
{
    const bool mono = jobSource_->IsMono();
    const uint32_t frames = mono ? count : count / 2;
    // A cancelled or failed rendering goes straight back to idle and skips finished, so the frame
    // loop has nothing to take over and the sample stays as it was.
    if (frames == 0 || Cancelled()) {
        delete[] data;
        jobSource_.reset();
        jobState_.store(kJobIdle, std::memory_order_release);
        CloseJobDialog();
        return;
    }
    ASSERT_AT(GetJobState() == kJobRunning, "SampleStudioThreading", 69);
    cWaveObj processed;
    processed.AttachSamples(frames, data, mono, true);
    // The result is derived from the job's source, so this must come before StoreResult, which
    // frees that source.
    cWaveRenderMgr* result = jobSource_->CreateFor(processed);
    ClearChainEffectFlags();
    StoreResult(result);
    ShowJobDone();
}

void cSampleStudio::ClearChainEffectFlags()
{
    // Slots without a riff header are passed over.
    for (int32_t slot = 0; slot < FXChain::kSlots; ++slot)
        if (ClipRiffHeader* riff = studioChain_.GetItemRiff(slot))
            riff->state = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The edit job
// ---------------------------------------------------------------------------------------------------------------

void cSampleStudio::EditThreadBody()
{
    int32_t first = 0;
    int32_t last = 0;
    // The bounds are copied into locals because FinishParameterOp frees the source, while the last
    // progress step still needs them. A range from 2000 to 5000 gives a bar of 3000.
    jobSource_->GetRange(first, last);
    ModalSetProgressRange(last - first, 0, true);
    FinishParameterOp(RunParameterOp());
    if (!ModalCancelRequested())
        ModalSetProgress(last - first);
}

cWaveRenderMgr* cSampleStudio::RunParameterOp() const
{
    // A preview runs the same operation as its command; the two part ways only in how the job is
    // closed and its result taken over. Just the mix passes a second input.
    switch (jobCommand_) {
    case kStudioMixCommand:
    case kStudioMixPreview:
        return wavePanel_->Apply(jobSource_.get(), &SampleOpMixIn, jobParameter_, jobOther_.get());
    case kStudioStretchCommand:
    case kStudioStretchPreview:
        return wavePanel_->Apply(jobSource_.get(), &SampleOpTimeStretch, jobParameter_, nullptr);
    case kStudioAmplifyCommand:
    case kStudioAmplifyPreview:
        return wavePanel_->Apply(jobSource_.get(), &SampleOpAmplify, jobParameter_, nullptr);
    default:
        return nullptr;
    }
}

void cSampleStudio::FinishParameterOp(cWaveRenderMgr* result)
{
    // Copied first, since after StoreResult the main thread may start another job and change
    // jobCommand_.
    const int32_t command = jobCommand_;
    const bool cancelled = Cancelled();
    // A result that a cancel cut short is no result.
    if (cancelled) {
        delete result;
        result = nullptr;
    }
    // Noted before the hand-over, because afterwards the main thread may already have taken or
    // freed the result.
    const bool kept = result != nullptr;
    // A null result is published as finished too, so a cancelled operation still passes through
    // the take-over, unlike a cancelled process job.
    StoreResult(result);
    switch (command) {
    case kStudioMixCommand:
    case kStudioStretchCommand:
    case kStudioAmplifyCommand:
        if (!kept)
            CloseJobDialog();
        else
            ShowJobDone();
        break;
    case kStudioMixPreview:
    case kStudioStretchPreview:
    case kStudioAmplifyPreview:
        // A preview closes its dialog without the closing notice, whether or not a result came.
        CloseJobDialog();
        break;
    default:
        AssertFailure("SampleStudioThreading", 347);
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The CD grab job
// ---------------------------------------------------------------------------------------------------------------

void cSampleStudio::CdGrabThreadBody()
{
    // Tries to read the recorded stretch digitally from the disc and falls back to the kept
    // recording when there is no drive, no track or no data. Only a cancel leaves the panel
    // without either.
    const int32_t drives = GetCDDriveCount();
    if (drives > 0 && captureManager_) {
        int32_t drive = 0;
        if (Preferences::cPrefVal* setting = GetPrefVal(SETTING_CAPTURE_DRIVE)) {
            // The corrected drive number is also written back to the setting: a saved 3 with two
            // drives present becomes 1.
            setting->value = std::clamp(setting->value, 0, drives - 1);
            drive = setting->value;
        }
        cCDReader reader(GetCDDriveName(drive));
        if (reader.GetLastTrack() > 0) {
            const uint32_t start = captureManager_->GetCDStart();
            const uint32_t stop = captureManager_->GetCDStop();
            // The dialog opens only after a disc with tracks was found, so the fallback for a
            // missing drive or disc runs without one.
            ShowProgress();
            CDReadProgress progress;
            progress.setRange = [](uint32_t sectors) { ModalSetProgressRange(static_cast<int32_t>(sectors), 0, true); };
            progress.setProgress = [](uint32_t sector) { ModalSetProgress(static_cast<int32_t>(sector)); };
            // The reader polls the same test as the other jobs, so both the Cancel button and the
            // exit of the program can end a read.
            progress.isCancelled = [this] { return Cancelled(); };
            reader.SetProgress(std::move(progress));
            uint32_t bytes = 0;
            // The positions carry the disc's own track numbers, which the reader takes as they are.
            std::unique_ptr<uint8_t[]> digital =
                reader.ReadRange(int32_t(start & 0xFF), (start >> 8) & 0xFF, (start >> 16) & 0xFF, start >> 24,
                                 int32_t(stop & 0xFF), (stop >> 8) & 0xFF, (stop >> 16) & 0xFF, stop >> 24, bytes);
            // Both sources are asked, as a cancel may come after the reader's last poll.
            const bool cancelled = reader.WasCancelled() || Cancelled();
            CloseJobDialog();
            if (cancelled)
                return;
            // A read that brought nothing falls through to the kept recording below.
            if (digital && bytes) {
                // Straight to the panel: through ReceivePcm a CD that still plays would start another grab.
                keptRecording_.clear();
                wavePanel_->SetPendingPcm(bytes, digital.get());
                return;
            }
        }
    }
    // No drive, no tracks or a failed read: the recording made through the capture input is used.
    if (!keptRecording_.empty())
        wavePanel_->SetPendingPcm(static_cast<uint32_t>(keptRecording_.size()), keptRecording_.data());
}
