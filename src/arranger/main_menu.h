// cMainMenu: the program's full-screen start page. Seven entries slide in from the left over a tinted snapshot of
// the track screen, with side frames sliding in and bars sliding down from the top and up from the bottom.
// Hovering an entry switches the root screen behind the menu; a click slides the menu away onto that screen. The
// application owns the menu and decides when it is the current screen; it hears of the end of a slide-out
// through the functor it hands over.
#pragma once
#include <cstdint>

#include "platform/d3d9/d3dx9.h"
#include "ui/interface_component.h"
#include "ui/interface_sprite.h"
#include "ui/value_ramp.h"

class Font;
class Sprite;
class TFunctor;
class TrackGrid;
class cInterfaceCheckBox;
class cMainMenu;

// The menu's states: its object state.
enum MainMenuState : int32_t {
    MAIN_MENU_SLIDING_IN = 0,
    MAIN_MENU_SHOWN = 1,
    MAIN_MENU_SLIDING_OUT = 2,
};

constexpr int32_t kMainMenuEntries = 7;

class cMainMenuEntry : public cInterfaceSprite
{
public:
    cMainMenuEntry(cMainMenu* owner, int32_t entryIndex);
    void Render(float atX, float atY) override;

    int32_t index;
    ValueRamp ramp;
    float offset = 0.0f;
    cMainMenu* menu;
};

class cMainMenu : public cInterfaceComponent
{
public:
    // hidden is called once the menu has slid away; owned.
    cMainMenu(TrackGrid* rootScreen, TFunctor* hidden);
    ~cMainMenu() override;

    void Render(float atX, float atY) override;
    // The menu slides in; the snapshot is taken before, by whoever shows the menu.
    void BeginShow();
    void BeginHide();
    // Entries 1 to 4 switch the root screen behind the menu; once per change unless forced.
    void SelectEntryScreen(int32_t entry, bool force);
    void OnEntryClicked(int32_t entry);
    uint32_t GoToFileManager(void* sender, void* data);
    // The root screen drawn into the snapshot without pumping the sound or taking any input.
    void CaptureTrackScreen();
    void DrawSnapshot(float atX, float atY);

    bool HasSnapshot() const { return captured_ != 0; }
    int32_t GetSelectedEntry() const { return selectedEntry_; }
    cMainMenuEntry* GetEntry(int32_t index) const;
    cInterfaceCheckBox* GetStartUpBox() const { return startUpBox_; }
    float GetHoverDistance() const { return hoverDistance_; }

private:
    uint32_t OnShown(void* sender, void* data);
    uint32_t OnHidden(void* sender, void* data);
    uint32_t OnStartUpBox(void* sender, void* data);
    void CreateSnapshotTexture();

    TFunctor* shown_ = nullptr;      // owned
    TFunctor* hiddenEnd_ = nullptr;  // owned
    TFunctor* toFileManager_ = nullptr; // owned
    TFunctor* hidden_ = nullptr;     // owned: the application's
    TrackGrid* root_;
    Sprite* leftPiece_ = nullptr;
    Sprite* rightPiece_ = nullptr;
    cMainMenuEntry* entries_[kMainMenuEntries] = {};
    ValueRamp leftRamp_;
    ValueRamp rightRamp_;
    float leftOffset_ = 0.0f;
    float rightOffset_ = 0.0f;
    IDirect3DTexture9* snapshot_ = nullptr;
    uint8_t captured_ = 0;
    uint8_t capturing_ = 0;
    ValueRamp barsRamp_;
    ValueRamp fadeRamp_;
    float barsOffset_ = 0.0f;
    float fade_ = 0.0f;
    Sprite* topBar_ = nullptr;
    Sprite* bottomBar_ = nullptr;
    int32_t selectedEntry_ = -1;
    int32_t rememberedScreen_ = 0;
    int32_t rememberedPanel_ = 0;
    cInterfaceCheckBox* startUpBox_ = nullptr; // a child, owned by the list
    float entrySpacing_ = 70.0f;
    float barHeight_ = 126.0f;
    uint8_t backdropShown_ = 0;
    float labelX_ = 10.0f;
    float labelY_ = 73.0f;
    float hoverDistance_ = 30.0f;
};
