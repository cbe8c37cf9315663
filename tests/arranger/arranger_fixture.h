// The root screen built on the real device at 1024x768 with the generated skin, the song grid, the transport and
// the sound driver on SDL's dummy output, driven by mouse and keys as a user's arrive, frame by frame.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "arranger/track_arranger.h"
#include "arranger/track_grid.h"
#include "common/widget_fixture.h"

class SoundClip;

// One step of recorded input.
struct InputStep
{
    enum Kind { MOVE, PRESS_LEFT, RELEASE_LEFT, PRESS_RIGHT, RELEASE_RIGHT, FRAMES } kind;
    int x = 0; // MOVE: the position; FRAMES: how many
    int y = 0;
};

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

    // A frame of the root screen.
    void GridFrame();
    void GridFrames(int frames);
    // Replays the steps, a frame after each.
    void Play(const std::vector<InputStep>& steps);
    // The screen centre of a cell's clip strip, with the view scrolled to its start.
    float CellX(int bar) const;
    float CellY(int track) const;
    void ClickCell(int track, int bar);
    // Left press on one cell, a drag to another, release.
    void DragCell(int fromTrack, int fromBar, int toTrack, int toBar);
    static void HoldKey(SDL_Scancode key, bool held);

    // A clip of the test's own, bars long, in the clip palette, placed at the cell.
    SoundClip* PlaceClip(int track, int bar, int bars);
    SoundClip* ClipAt(int track, int bar) const;
    UndoManager& History() const;

    TrackGrid* grid_ = nullptr;
    cTrackArranger* arranger_ = nullptr;
};
