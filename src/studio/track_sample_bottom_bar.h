// cTrackSampleBottomBar: the bottom bar under the sample studio. Beside the panel and transport buttons every bar
// shares, it holds the input-source group (monitor mix, CD, line, microphone), Play, Record and the gain and pan of
// the current input; while the CD is the source the transport buttons drive the CD player.
#pragma once
#include <cstdint>
#include <vector>

#include "arranger/track_bottom_bar.h"

class cSampleStudio;
class cInterfaceSliderHorizontalAngledLeft;

// Child ids of the sample bar's own controls.
enum SampleBarChild : int32_t {
    SAMPLE_BAR_EAR = 12,
    SAMPLE_BAR_CD = 13,
    SAMPLE_BAR_LINE = 14,
    SAMPLE_BAR_MIC = 15,
    SAMPLE_BAR_PLAY = 16,
    SAMPLE_BAR_RECORD = 17,
    SAMPLE_BAR_PAN = 18,
    SAMPLE_BAR_GAIN = 19,
};

class cTrackSampleBottomBar : public cTrackBottomBar
{
public:
    // On the studio's parent (the root screen), remembering the studio.
    explicit cTrackSampleBottomBar(cSampleStudio* owner);

    // Record pulses while recording; then the children.
    void Render(float atX, float atY) override;
    void HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter) override;
    void Build() override;

    // Which buttons take presses, from the source and whether it records.
    void UpdateButtonStates();
    void UnlightPlayButtons();
    // The current source's button is switched off, which switches the input off.
    void ReleaseSource();

    cInterfaceSliderHorizontalAngledLeft* GetGainSlider() const { return gainSlider_; }
    cInterfaceSliderHorizontalAngledLeft* GetPanSlider() const { return panSlider_; }

private:
    void OnSource(cInterfaceObject* sender, int32_t source);
    void OnPlay(cInterfaceObject* sender);
    void OnRecord(cInterfaceObject* sender);
    void OnWind(cInterfaceObject* sender, bool forward);
    void OnLevel(int32_t childId, float value);
    static void SetLit(const std::vector<cInterfaceStatusButton*>& group, const cInterfaceObject* only);
    void SetEnabled(int32_t childId, bool on);

    std::vector<cInterfaceStatusButton*> recordGroup_;
    cSampleStudio* studio_;
    cInterfaceStatusButton* playButton_ = nullptr;
    cInterfaceStatusButton* sourceButtons_[4] = {};
    cInterfaceStatusButton* recordButton_ = nullptr;
    cInterfaceSliderHorizontalAngledLeft* panSlider_ = nullptr;
    cInterfaceSliderHorizontalAngledLeft* gainSlider_ = nullptr;
    std::vector<cInterfaceStatusButton*> sourceGroup_;
    std::vector<cInterfaceStatusButton*> playGroup_;
};
