// cWaveDraw: the sample studio's waveform panel. It holds two versions of the sample, A and B, one of them
// current and shown; it turns the mouse into a selection and marker edits, moves the two selection handles,
// zooms and scrolls, and carries out every edit command through a sample operation, committed as one undo step.
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "audio/sample_ops.h"
#include "interface_object.h"
#include "platform/d3d9/d3dx9.h"
#include "studio/sample_studio_action.h"
#include "studio/wave_render_mgr.h"
#include "ui/interface_slider.h"

class cWaveObj;
class TFunctor;

// A selection handle: a horizontal slider over the panel's width whose value is the handle's pixel offset.
class cSampleSelectSlider : public cInterfaceSliderHorizontal
{
public:
    cSampleSelectSlider(cInterfaceObject* parentObject, float panelWidth, const char* spriteName, bool leftSide);
    // The face tinted at y less 12 (scaled), left of the point for the left handle, right of it for the right;
    // then the press and drag.
    void Render(float atX, float atY) override;
    void SetPixelLength(float pixels) override;
    // A handle's move is a selection, not an edit: it leaves no undo record.
    void OnRelease() override {}
    bool IsDragged() const { return pressState == PRESS_HELD; }

private:
    bool left_;
};

class cSampleSelectSliderLeft final : public cSampleSelectSlider
{
public:
    cSampleSelectSliderLeft(cInterfaceObject* parentObject, float panelWidth);
};

class cSampleSelectSliderRight final : public cSampleSelectSlider
{
public:
    cSampleSelectSliderRight(cInterfaceObject* parentObject, float panelWidth);
};

constexpr uint32_t kHandleTint = 0xFF9CFF7D;
// The faces of the left and the right handle, as the skin must carry them.
inline constexpr const char* kSampleHandleSpriteNames[2] = {"SampleLeftSelect", "SampleRightSelect"};
// Crop keeps at least this many frames.
constexpr int32_t kMinCropFrames = 32;
constexpr int32_t kMinZoomFrames = 100;
constexpr float kMinZoomLevels = 1000.0f;

class cWaveDraw : public cInterfaceObject
{
public:
    cWaveDraw(cInterfaceObject* parentObject, float panelWidth, float panelHeight);
    ~cWaveDraw() override;

    void Render(float atX, float atY) override;

    // Owned; called as (panel, 0) once received PCM became the current sample.
    void SetListener(TFunctor* functor);
    void Reset();
    bool SetWave(const cWaveObj* wave);
    bool LoadPcm(uint32_t bytes, const void* data);
    // May be called from any thread: the copy is handed over under a lock and taken at the next Render.
    void SetPendingPcm(uint32_t bytes, const void* data);
    // The slot receives a copy; null plays the refusal sound. span: what the edit kept (null: maybe nothing).
    void CommitToSlot(const cWaveRenderMgr* state, cWaveRenderMgr** slot, const SampleEditSpan* span = nullptr);
    void CommitCurrent(const cWaveRenderMgr* state, const SampleEditSpan* span = nullptr);
    void MarkDirty(uint8_t value);
    void ToggleAB();

    // The operation over the selection of state (the whole wave when nothing is selected), with other matched
    // to its channels; the result takes state's view. Null when nothing came of it. span, when given, receives
    // the frames the result kept.
    cWaveRenderMgr* Apply(const cWaveRenderMgr* state, SampleOperation operation, int32_t parameter,
                          const cWaveRenderMgr* other, SampleEditSpan* span = nullptr) const;
    cWaveRenderMgr* CopySelection(const cWaveRenderMgr* state) const;
    cWaveRenderMgr* CutSelection(const cWaveRenderMgr* state, SampleEditSpan* span = nullptr) const;

    // The edit commands, on the current sample.
    void FadeIn();
    void FadeOut();
    void DeleteSelection();
    void CopySelectionToB();
    void InsertOther();
    void CropToSelection();
    // The worker's operations: they return the result for the caller to commit.
    cWaveRenderMgr* MixInOther(int32_t percent) const;
    cWaveRenderMgr* TimeStretch(int32_t percent) const;
    cWaveRenderMgr* Amplify(int32_t percent) const;
    void ToggleMonoStereo();
    void SwapChannels();
    void Normalise();
    void Invert();
    void RemoveDcOffset();
    void Reverse();

    void ZoomInHorizontal();
    void ZoomOutHorizontal();
    void ZoomResetHorizontal();
    void ZoomInVertical();
    void ZoomOutVertical();
    void ZoomResetVertical();
    void ScrollHorizontal(float value);
    void ScrollVertical(float value);
    void ResetView();

    cWaveRenderMgr* GetCurrent() const { return aIsCurrent ? slotA : slotB; }
    uint32_t GetFrameCount() const;
    int32_t GetViewStart() const;
    int32_t GetViewEnd() const;
    int32_t GetSelectionStart() const;
    int32_t GetSelectionEnd() const;
    void SetViewStart(int32_t frame);
    void SetViewEnd(int32_t frame);
    void SetSelectionEnd(int32_t frame);
    void ClampCurrentView();
    IDirect3DTexture9* GetTexture() const { return texture_; }

    cWaveRenderMgr* slotA = nullptr; // owned
    cWaveRenderMgr* slotB = nullptr; // owned
    uint8_t aIsCurrent = 1;
    uint8_t selecting = 0;
    uint8_t changed = 0;
    cSampleSelectSliderLeft* leftHandle = nullptr;   // owned
    cSampleSelectSliderRight* rightHandle = nullptr; // owned

private:
    // A range command on the current sample, committed with the frames it kept.
    void CommitOperation(SampleOperation operation);
    // A range command whose result keeps the sample's length, made in the current sample itself when nothing
    // else shares its samples; false when it has to go through Apply.
    bool EditInPlace(SampleOperation operation);
    void HandleInput();
    void SendChannels();
    cWaveRenderMgr** CurrentSlot() { return aIsCurrent ? &slotA : &slotB; }

    std::mutex pendingLock_;
    std::vector<uint8_t> pending_;
    bool hasPending_ = false;
    TFunctor* waveListener_ = nullptr; // owned
    IDirect3DTexture9* texture_ = nullptr;
    ID3DXSprite* sprite_ = nullptr;
};
