// The root screen built on the real device at 1024x768 with the generated skin, the interface root and the pop-up
// menu holder, the song grid, the transport and the sound driver on SDL's dummy output, driven by mouse and keys
// as a user's arrive, frame by frame in the program's order (the open menu, the screen, the menu and the dialog).
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "arranger/track_arranger.h"
#include "arranger/track_grid.h"
#include "common/widget_fixture.h"
#include "ui/interface_menu.h"

class SoundClip;
class cInterfaceGlobal;

class ArrangerTest : public WidgetTest
{
protected:
    ArrangerTest()
    {
        windowWidth_ = 1024;
        windowHeight_ = 768;
    }
    void SetUp() override;
    void TearDown() override;
    // Called before the interface root and the root screen are built, for fixtures that change the scope they
    // are built in.
    virtual void BeforeBuild() {}

    // A frame of the root screen.
    void GridFrame();
    void GridFrames(int frames);
    // Replays the steps, a frame after each.
    void Play(const std::vector<InputStep>& steps);
    // The screen centre of a cell's clip strip, with the view scrolled to its start.
    float CellX(int bar) const;
    float CellY(int track) const;
    void ClickCell(int track, int bar);
    // A left click at the middle of an object as it was last drawn.
    void ClickOn(const cInterfaceObject* object);
    // Left press on one cell, a drag to another, release.
    void DragCell(int fromTrack, int fromBar, int toTrack, int toBar);

    // A clip of the test's own, bars long, in the clip palette, placed at the cell.
    SoundClip* PlaceClip(int track, int bar, int bars);
    SoundClip* ClipAt(int track, int bar) const;
    // The shipped sample player, loaded into the host.
    void LoadSamplePlayer();
    // A one-bar clip of the player sounding the sample, at clipPath; in the clip palette when asked.
    SoundClip* SampleClip(const char* samplePath, const char* clipPath, bool inPalette);
    UndoManager& History() const;
    // Escape answers the open dialog with its cancel.
    void CancelTheDialog();

    TrackGrid* grid_ = nullptr;
    cTrackArranger* arranger_ = nullptr;
    cInterfaceGlobal* root_ = nullptr;
    std::unique_ptr<cPopupMenuHolder> holder_;
    cPopupMenuHolder* savedHolder_ = nullptr;
};
