// cSampleStudio: the sample editor screen - its wave panel, its own effect chain, the mix, stretch and amplify
// sliders, playback of a sample or a selection, and the long jobs (processing through the chain, the three
// parameter operations, the digital grab of a CD recording) that run on one worker thread at a time behind the
// modal progress dialog and whose result the frame loop takes over on the main thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fx/master_fx.h"
#include "platform/win32.h"
#include "ui/ravo_utility.h"

class cWaveDraw;
class cWaveRenderMgr;
class cInterfaceButton;
class cInterfaceCDDisplay;
class cInterfaceScrollBarHorizontalSolid;
class cInterfaceScrollBarVerticalSolid;
class cInterfaceSliderVertical;
class cSamplePaletteEntry;
class cSSListControl;
class cTrackSampleBottomBar;
class CaptureManager;
class TFunctor;
class VUmeterSS;

// The control ids of the screen's commands.
constexpr int32_t kStudioFadeIn = 10010110;
constexpr int32_t kStudioFadeOut = 10010111;
constexpr int32_t kStudioDelete = 10010112;
constexpr int32_t kStudioCopyToB = 10010113;
constexpr int32_t kStudioInsertB = 10010114;
constexpr int32_t kStudioCrop = 10010115;
constexpr int32_t kStudioSwitchAB = 10010118;
constexpr int32_t kStudioZoomOutH = 10010119;
constexpr int32_t kStudioZoomRestoreH = 10010120;
constexpr int32_t kStudioZoomInH = 10010121;
constexpr int32_t kStudioZoomOutV = 10010122;
constexpr int32_t kStudioZoomRestoreV = 10010123;
constexpr int32_t kStudioZoomInV = 10010124;
constexpr int32_t kStudioMonoStereo = 10010129;
constexpr int32_t kStudioSwapChannels = 10010130;
constexpr int32_t kStudioNormalise = 10010131;
constexpr int32_t kStudioInvert = 10010132;
constexpr int32_t kStudioRemoveDc = 10010133;
constexpr int32_t kStudioReverse = 10010134;
constexpr int32_t kStudioClose = 10010138;
constexpr int32_t kStudioHistoryList = 778;

// A recording stops once more than this was captured: 120 s of 44,100 Hz 16-bit stereo.
constexpr uint32_t kStudioRecordingLimit = 21168000;
// The auto-name of a recording without a typed name: this prefix and a running number.
constexpr const char* kCapturePrefix = "Capture ";

// The control ids of the commands that run as jobs.
constexpr int32_t kStudioMixCommand = 10010116;
constexpr int32_t kStudioMixPreview = 10010117;
constexpr int32_t kStudioStretchCommand = 10010125;
constexpr int32_t kStudioStretchPreview = 10010126;
constexpr int32_t kStudioAmplifyCommand = 10010127;
constexpr int32_t kStudioAmplifyPreview = 10010128;
constexpr int32_t kStudioProcessCommand = 10010137;

// The job states.
constexpr int32_t kJobIdle = 0;
constexpr int32_t kJobRunning = 1;
constexpr int32_t kJobFinished = 2;

// The progress dialog of a job: one Cancel button; the closing notice: one OK button.
constexpr uint32_t kJobProgressFlags = 0x4A000;
constexpr uint32_t kJobDoneFlags = 0x1A000;

// The wave panel's size before it is scaled.
constexpr float kStudioPanelWidth = 874.0f;
constexpr float kStudioPanelHeight = 165.0f;

class cSampleStudio : public cRavoUtility
{
public:
    explicit cSampleStudio(cInterfaceObject* parentObject);
    // Waits for a running job first: it reads the panel's samples and writes the job result.
    ~cSampleStudio() override;

    // Auto-scroll, play cursor, the children, the studio chain, the CD display, the recording limit and the
    // hand-over of a finished job, in that order.
    void Render(float atX, float atY) override;
    void HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter) override;
    // Each time the panel is shown: the wave panel emptied, no screen waiting.
    void Open() override;
    // Once the panel has slid away: playback stopped, the input switched off.
    void OnPanelClosed();
    // A source is on and its graph runs: the root screen refuses screen changes meanwhile.
    bool IsCaptureActive() const;
    // The capture graph's notification goes to its graph; everything else is ignored.
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Refused while the sample plays or capture is active, or when the panel refuses the wave.
    bool LoadFromPalette(cSamplePaletteEntry* entry);
    // The scroll bars from the current view.
    void UpdateScrollBars();
    // Play, or stop when playing (the bar's play buttons unlit, 200 ms waited).
    void TogglePlayback();
    // The wave panel's listener once received PCM became the current sample: a named entry for it.
    uint32_t OnNewRecording(void* sender, void* data);
    // Stops a recording that passed the length limit and says why; true when it did.
    bool LimitRecordingLength();
    bool HasUnsavedChanges() const;
    // The discard question; its answers go to OnDiscardAnswer and OnKeepAnswer.
    void AskDiscardChanges();
    uint32_t OnDiscardAnswer(void* sender, void* data);
    uint32_t OnKeepAnswer(void* sender, void* data);
    // The lower panel asked for while edits were unsaved: 0 none, 1 clip archive, 2 master effects, 3 plug-ins.
    void SetPendingPanel(int32_t panel) { pendingPanel_ = panel; }
    int32_t GetPendingPanel() const { return pendingPanel_; }

    // The jobs. Each starts only while no job is running or waiting to be taken over.
    void StartProcessThread();
    void StartEditThread(int32_t command);
    void StartCdGrabThread(uint32_t bytes, const uint8_t* data);
    static uint32_t ProcessThreadProc(void* studio);
    static uint32_t EditThreadProc(void* studio);
    static uint32_t CdGrabThreadProc(void* studio);

    // The finished job's result taken over by its command; the frame loop does it, tests may call it.
    void TakeOverJobResult();
    // Joins a worker whose job has ended; true when no worker is left.
    bool JoinFinishedWorker();

    // A recording's 16-bit stereo PCM (any thread): it becomes the current sample at the panel's next frame.
    void ReceivePcm(uint32_t bytes, const uint8_t* data);
    static void ReceivePcmCallback(void* owner, uint32_t bytes, const uint8_t* data);

    // The whole sample, or its selection, played from its start; show cursor moves the panel's play cursor.
    void StartPlayback(cWaveRenderMgr* state, bool showCursor);
    void StopPlayback(bool wait);
    // The sound driver's first mix hook (data: a SoundMixBlock), on the main thread under the driver's lock:
    // while the studio plays, the played samples through the studio chain take the song's place in the block.
    uint32_t MixPlayback(void* sender, void* data);
    bool IsPlaying() const { return playing_; }

    // count floats of data (mono, or interleaved stereo) through the studio chain with its tail, via a temporary
    // file; out receives count floats allocated with new[] (outCount 0 and null when cancelled or failed).
    void RenderThroughEffects(bool mono, const float* data, uint32_t count, float*& out, uint32_t& outCount);
    // The state byte of every occupied slot's riff header cleared, so the editor reads each effect afresh.
    void ClearChainEffectFlags();

    int32_t GetJobState() const { return jobState_.load(std::memory_order_acquire); }
    int32_t GetJobCommand() const { return jobCommand_; }
    const cWaveRenderMgr* GetJobResult() const { return jobResult_.get(); }
    cWaveDraw* GetWavePanel() const { return wavePanel_; }
    MasterFX& GetStudioChain() { return studioChain_; }
    cInterfaceSliderVertical* GetMixSlider() const { return mixSlider_; }
    cInterfaceSliderVertical* GetStretchSlider() const { return stretchSlider_; }
    cInterfaceSliderVertical* GetAmplifySlider() const { return amplifySlider_; }
    const cWaveRenderMgr* GetPlayed() const { return played_.get(); }
    // The studio's own capture manager; null when it could not be made.
    CaptureManager* GetCaptureManager() const { return captureManager_.get(); }
    cTrackSampleBottomBar* GetBottomBar() const { return bottomBar_; }
    cSSListControl* GetHistoryList() const { return historyList_; }
    cInterfaceScrollBarHorizontalSolid* GetHorizontalScrollBar() const { return horizontalBar_; }
    cInterfaceScrollBarVerticalSolid* GetVerticalScrollBar() const { return verticalBar_; }
    cInterfaceCDDisplay* GetCDDisplay() const { return cdDisplay_; }
    VUmeterSS* GetMeter() const { return meter_; }
    // The entry a recording became, not yet in the palette; null before the first.
    cSamplePaletteEntry* GetRecordingEntry() const { return recording_.get(); }

private:
    void ReadLayout();
    void ReadZoomLayout();
    void BuildControls();
    // A command button of the table: its id, its place and the text of its face.
    cInterfaceButton* AddCommand(int32_t id, float atX, float atY, int tipText, int captionText);
    void AddPreview(int32_t id, float atX, float atY);
    void RunCommand(int32_t id);
    void AutoScroll();
    void UpdateCDDisplay();
    void DrawCaptions(float atX, float atY);
    void ShowABState();
    uint32_t OnHorizontalScroll(void* sender, void* data);
    uint32_t OnVerticalScroll(void* sender, void* data);
    // The song was emptied (a new song or a load): the sample palette with it.
    uint32_t OnSongCleared(void* sender, void* data);
    // The next free auto-name for a recording.
    std::string NextCaptureName();
    void ProcessThreadBody();
    void EditThreadBody();
    void CdGrabThreadBody();
    // The parameter operation of the job's command on the job's inputs; null when cancelled or nothing came.
    cWaveRenderMgr* RunParameterOp() const;
    void ReplaceWithProcessed(uint32_t count, float* data);
    void FinishParameterOp(cWaveRenderMgr* result);
    void StoreResult(cWaveRenderMgr* result);
    // The worker of the previous job, whose body has returned by now, joined; then the new one started.
    bool StartWorker(uint32_t (*procedure)(void*));
    void ShowProgress();
    bool Cancelled() const;

    cWaveDraw* wavePanel_ = nullptr;                  // owned
    cInterfaceSliderVertical* mixSlider_ = nullptr;     // owned
    cInterfaceSliderVertical* stretchSlider_ = nullptr; // owned
    cInterfaceSliderVertical* amplifySlider_ = nullptr; // owned
    MasterFX studioChain_;
    cInterfaceScrollBarHorizontalSolid* horizontalBar_ = nullptr; // a child
    cInterfaceScrollBarVerticalSolid* verticalBar_ = nullptr;     // a child
    cInterfaceCDDisplay* cdDisplay_ = nullptr;                    // a child
    cSSListControl* historyList_ = nullptr;                       // a child
    VUmeterSS* meter_ = nullptr;                                  // a child
    cInterfaceButton* abButton_ = nullptr;                        // a child
    cInterfaceButton* swapButton_ = nullptr;                      // a child
    cTrackSampleBottomBar* bottomBar_ = nullptr;                  // owned, drawn by the root screen
    std::unique_ptr<CaptureManager> captureManager_;
    std::unique_ptr<cSamplePaletteEntry> recording_;
    struct Caption
    {
        const cInterfaceObject* button;
        int text;
    };
    std::vector<Caption> captions_;
    int32_t nextCaptureNumber_ = 1;
    float buttonY1_ = 10.0f;
    float cdInfoX_ = 35.0f;
    float cdInfoY_ = 392.0f;
    float meterX_ = 623.0f;
    float meterY_ = 25.0f;
    int32_t pendingPanel_ = 0;

    // The job's hand-over: the worker stores the result, then publishes the state with release order; the main
    // thread reads the result only after it has seen kJobFinished with acquire order.
    std::atomic<int32_t> jobState_{kJobIdle};
    std::atomic<bool> workerDone_{true};
    // Set at exit, so that a job whose tail never falls silent ends without a user to press Cancel.
    std::atomic<bool> stopping_{false};
    int32_t jobCommand_ = -1;
    std::unique_ptr<cWaveRenderMgr> jobResult_;
    // What the job reads, made on the main thread when it starts: copies that share the samples, so the panel
    // may change its slots while the job runs without the job reading a freed sample.
    std::unique_ptr<cWaveRenderMgr> jobSource_;
    std::unique_ptr<cWaveRenderMgr> jobOther_;
    int32_t jobParameter_ = 0;
    std::vector<uint8_t> keptRecording_;
    std::thread worker_;

    std::unique_ptr<TFunctor> tap_;
    std::unique_ptr<TFunctor> songCleared_;
    std::vector<float> monitor_; // the played block before the chain, in the driver's block size
    std::unique_ptr<cWaveRenderMgr> played_; // what plays: shares the samples of the state it was started on
    bool playing_ = false;
    bool showCursor_ = false;
    uint32_t playPosition_ = 0;
    uint32_t playStart_ = 0;
    uint32_t playEnd_ = 0;
    uint32_t loopStart_ = 0;
};
