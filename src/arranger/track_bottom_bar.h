// The bottom bars under the arranger. cTrackBottomBar builds and answers what every bar shares: the envelope-view
// buttons, the lower-panel buttons and the transport buttons around Play. cTrackArrangerBottomBar adds Play, Stop,
// the tempo, swing, volume and zoom sliders and the transport itself, and turns the transport key shortcuts into
// state changes of its buttons. The copies of a button in every bar are lit and unlit together through three
// program-wide button groups.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/interface_component.h"

class TrackGrid;
class cInterfaceStatusButton;
class cInterfaceSliderHorizontalAngledLeft;

// Child ids of the bottom bars.
enum BottomBarChild : int32_t {
    BAR_PAN_ENVELOPE = 1,
    BAR_VOLUME_ENVELOPE = 2,
    BAR_CLIP_ARCHIVE = 3,
    BAR_SAMPLE_STUDIO = 4,
    BAR_MASTER_EFFECTS = 5,
    BAR_PLUGINS = 6,
    BAR_SONG_START = 7,
    BAR_REWIND = 8,
    BAR_LOOP = 9,
    BAR_FAST_FORWARD = 10,
    BAR_SONG_END = 11,
    BAR_PLAY = 12,
    BAR_STOP = 13,
    BAR_TEMPO = 14,
    BAR_SWING = 15,
    BAR_VOLUME = 16,
    BAR_ZOOM = 17,
};

// The button groups.
enum BottomBarGroup : int32_t {
    GROUP_ENVELOPE = 0,
    GROUP_PANEL = 1,
    GROUP_TRANSPORT = 2,
    GROUP_COUNT
};

// What a wind button is doing.
enum BottomBarWind : int32_t {
    WIND_STATE_NONE = 0,
    WIND_STATE_PLAYING = 1,   // winding the song while it plays
    WIND_STATE_SCROLLING = 2, // scrolling the arranger while stopped
};

// A status button named for its sprites: baseName + "Off" (also its on face), "Over", "Coll", and "On" as the lit
// status sprite.
cInterfaceStatusButton* MakeStatusButton(cInterfaceObject* parentObject, const char* baseName, const char* toolTip,
                                         uint32_t descriptorFlags);

class cTrackBottomBar : public cInterfaceComponent
{
public:
    // The background sprite is an owned child at (0, 43).
    cTrackBottomBar(cInterfaceObject* parentObject, const char* backgroundName);
    // Its buttons leave the groups.
    ~cTrackBottomBar() override;

    void HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter) override;
    // The envelope, panel and transport buttons, then the layout "InterfaceBottom".
    virtual void Build();

    bool IsLoopOn() const;
    void SetLoopLit(bool on);

    // Every button of the group with the child id lit; with exclusive every other one unlit.
    static void SetGroupButtonLit(int32_t group, int32_t childId, bool exclusive);
    static void UnlightGroup(int32_t group);
    static void UnlightTransportButtons() { UnlightGroup(GROUP_TRANSPORT); }
    static void UnlightPanelButtons() { UnlightGroup(GROUP_PANEL); }
    static bool IsGroupButtonLit(int32_t group, int32_t childId);

    cInterfaceStatusButton* GetButton(int32_t childId) const;
    int32_t GetWindState() const { return windState; }

protected:
    // Added as an owned child and to the group (GROUP_COUNT for none).
    cInterfaceStatusButton* AddButton(int32_t childId, const char* baseName, int textId, uint32_t descriptorFlags,
                                      float atX, float atY, int32_t group, uint32_t extraFlags);
    // The offsets of the records from firstRecord on, scaled for the screen.
    void ScaleFrom(size_t firstRecord);
    void OnEnvelopeButton(int32_t view);
    void OnPanelButton(int32_t childId);

    TrackGrid* parentGrid;
    cInterfaceStatusButton* fastForwardButton = nullptr;
    cInterfaceStatusButton* rewindButton = nullptr;
    cInterfaceStatusButton* songStartButton = nullptr;
    cInterfaceStatusButton* loopButton = nullptr;
    cInterfaceStatusButton* songEndButton = nullptr;
    int32_t windState = WIND_STATE_NONE;
    std::string backgroundSprite;

private:
    static std::vector<cInterfaceStatusButton*>& Group(int32_t group);
};

class cTrackArrangerBottomBar : public cTrackBottomBar
{
public:
    explicit cTrackArrangerBottomBar(cInterfaceObject* parentObject);

    // The children, then the transport shortcuts of the frame as state changes of the buttons.
    void Render(float atX, float atY) override;
    void HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter) override;
    // The sliders, Play and Stop, then the base's buttons and the sliders' layout.
    void Build() override;

    // Through the slider's notifying path, so the change takes effect as a user's would.
    void SetVolume(float v);
    void SetBPM(float v);
    void SetSwing(float v);
    void SetZoom(float v);

    cInterfaceSliderHorizontalAngledLeft* GetSlider(int32_t childId) const;

private:
    void OnTransport(cInterfaceObject* sender, int32_t childId, int32_t newState);
    void OnWind(int32_t childId, int32_t newState);
    void OnSlider(int32_t childId, float value);

    cInterfaceStatusButton* playButton_ = nullptr;
    cInterfaceSliderHorizontalAngledLeft* tempoSlider_ = nullptr;
    cInterfaceSliderHorizontalAngledLeft* swingSlider_ = nullptr;
    cInterfaceSliderHorizontalAngledLeft* volumeSlider_ = nullptr;
    cInterfaceSliderHorizontalAngledLeft* zoomSlider_ = nullptr;
};
