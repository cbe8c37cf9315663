// The envelope views under recorded mouse input: the value under the pointer, straight segments and free-hand
// strokes with their undo, Shift's held value, the row of the press, a release outside the grid, and the overlay
// that shows the curves.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "arranger/envelope_views.h"
#include "arranger/track_bottom_bar.h"
#include "common/case_names.h"
#include "controls_fixture.h"
#include "core/dx_resource_lists.h"
#include "core/global_scope.h"
#include "core/undo_manager.h"
#include "song/song_data.h"

namespace {

// Drives the envelope views through whole frames and checks the stored curve points, the undo
// history, the mouse mode and the painted pixels. A test picks a view, turns a bar, step and
// height into a pointer position, and then drags; a frame follows each move, press and release so
// that the arranger sees them one at a time. Plain drags give straight segments, and holding Ctrl
// before the press gives free-hand strokes. Most checks use track 3, whose curve has 16 points per
// bar.
constexpr float kStrip = 23.0f; // the clip strip at zoom 1

class Envelopes : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        if (HasFatalFailure())
            return;
        // Starts the history empty, so the counts in the tests are of the strokes alone.
        History().Clear();
    }
    void TearDown() override
    {
        // The Shift tests end with their keys still down, and a failed ASSERT can leave a test
        // before it lets go, so both modifiers are released here.
        HoldKey(SDL_SCANCODE_LSHIFT, false);
        HoldKey(SDL_SCANCODE_LCTRL, false);
        ControlsTest::TearDown();
    }

    void ShowView(int view)
    {
        arranger_->SetEnvelopeView(view);
        ControlFrames(1);
    }
    // The pointer over a step of a bar, at pixels below the top of a track's cell.
    int StepX(int bar, int step) const
    {
        // CellX gives the middle of a cell, so half a width is taken off to reach its left edge.
        // The added half step aims at the middle of the step: in a cell 80 pixels wide, step 0
        // lies 2.5 pixels from the edge and step 15 lies 77.5.
        const float left = CellX(bar) - arranger_->GetCellWidth() * 0.5f;
        return static_cast<int>(std::floor(left + (static_cast<float>(step) + 0.5f) * arranger_->GetCellWidth() / 16.0f));
    }
    int RowY(int track, float below) const
    {
        // CellY lies 0.4 of the cell's height below its top, so that much is taken off before the
        // wanted distance is added.
        const float top = CellY(track) - arranger_->GetCellHeight() * 0.4f;
        return static_cast<int>(std::floor(top + below));
    }
    // The press is made on track 3 whatever toTrack says; toTrack moves only the halfway point and
    // the end. The halfway point is already at the final height, so the pointer's path is bent,
    // and a straight segment can come only from the two ends.
    void Drag(int fromBar, int fromStep, float fromBelow, int toBar, int toStep, float toBelow, int toTrack = 3)
    {
        MoveTo(StepX(fromBar, fromStep), RowY(3, fromBelow));
        ControlFrames(1);
        PressLeft();
        ControlFrames(1);
        MoveTo((StepX(fromBar, fromStep) + StepX(toBar, toStep)) / 2, RowY(toTrack, toBelow));
        ControlFrames(1);
        MoveTo(StepX(toBar, toStep), RowY(toTrack, toBelow));
        ControlFrames(1);
        ReleaseLeft();
        ControlFrames(1);
    }
    static float Point(int bar, int step, bool volume, int track = 3)
    {
        // Points are numbered through the whole song: bar 2, step 8 is point 40.
        return GetCurvePoint(track, bar * 16 + step, volume);
    }
    // Every point of track 3's curve set to a value of its own, so that a restore can be seen.
    static std::vector<float> MarkCurve(bool volume)
    {
        std::vector<float> values;
        for (int p = 0; p < kCurvePoints; ++p) {
            // Volume marks run from 0.1 to about 0.56 and pan marks from -0.9 to 0.7, repeating
            // every 13 or 9 points, so neighbours differ. Each value is read back after it is set,
            // so later comparisons are with what the curve really holds.
            const float v = volume ? 0.1f + 0.5f * static_cast<float>(p % 13) / 13.0f : -0.9f + static_cast<float>(p % 9) * 0.2f;
            SetCurvePoint(3, p, volume, v);
            values.push_back(GetCurvePoint(3, p, volume));
        }
        return values;
    }
};

// One drag within bar 2, from step 0 to step 8; the expected values are compared with points 32
// and 40.
struct PointerCase
{
    const char* name;
    int view;
    float pressBelow;   // pixels below the top of the cell
    float releaseBelow;
    float first;        // the value at the press
    float last;         // the value at the release
};

class PointerValues : public Envelopes, public ::testing::WithParamInterface<PointerCase>
{
};

} // namespace

TEST_P(PointerValues, TheHeightInTheStripIsTheValue)
{
    const PointerCase& c = GetParam();
    ShowView(c.view);
    const bool volume = c.view == ENVELOPE_VIEW_VOLUME;
    Drag(2, 0, c.pressBelow, 2, 8, c.releaseBelow);
    EXPECT_NEAR(Point(2, 0, volume), c.first, 0.03f);
    EXPECT_NEAR(Point(2, 8, volume), c.last, 0.03f);
    EXPECT_EQ(History().count, 1);
}

// Over the 23 pixels of the strip volume falls from 1 to 0 and pan from 1 to -1, so pan changes
// twice as fast. A press 11 pixels down is therefore a volume of about 0.52 but a pan of about
// 0.04. A release at 27 is 4 pixels past the foot and must give the same value as the foot itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointerValues,
    ::testing::Values(PointerCase{"TopRowGivesFullVolume", ENVELOPE_VIEW_VOLUME, 0.0f, 0.0f, 1.0f, 1.0f},
                      PointerCase{"TopRowGivesFullRight", ENVELOPE_VIEW_PAN, 0.0f, 0.0f, 1.0f, 1.0f},
                      PointerCase{"TheStripsFootGivesSilence", ENVELOPE_VIEW_VOLUME, 0.0f, kStrip, 1.0f, 0.0f},
                      PointerCase{"TheStripsFootGivesFullLeft", ENVELOPE_VIEW_PAN, 0.0f, kStrip, 1.0f, -1.0f},
                      PointerCase{"BelowTheStripIsHeldAtSilence", ENVELOPE_VIEW_VOLUME, 11.0f, 27.0f,
                                  1.0f - 11.0f / kStrip, 0.0f},
                      PointerCase{"BelowTheStripIsHeldAtFullLeft", ENVELOPE_VIEW_PAN, 11.0f, 27.0f,
                                  1.0f - 22.0f / kStrip, -1.0f}),
    CaseName<PointerCase>);

TEST_F(Envelopes, AStraightDragSetsTheSegmentAsOneUndoStep)
{
    ShowView(ENVELOPE_VIEW_VOLUME);
    const std::vector<float> before = MarkCurve(true);
    // Bar 2, step 0 to bar 3, step 15 covers points 32 to 63. That is 32 points with 31 gaps
    // between them, so the fall per point is 1/31: point 48 is 16 gaps along and holds about 0.48.
    Drag(2, 0, 0.0f, 3, 15, kStrip);
    for (int i = 0; i < 32; ++i)
        EXPECT_NEAR(GetCurvePoint(3, 32 + i, true), 1.0f - static_cast<float>(i) / 31.0f, 1e-5f) << i;
    EXPECT_FLOAT_EQ(GetCurvePoint(3, 31, true), before[31]) << "nothing beyond the segment";
    EXPECT_FLOAT_EQ(GetCurvePoint(3, 64, true), before[64]);
    ASSERT_EQ(History().count, 1);
    EXPECT_STREQ(History().actions[0]->GetName(), "cPerfCurveAction");
    History().Undo();
    // The marks differ from point to point, so an undo that filled in one flat value would not
    // pass.
    for (int p = 32; p < 64; ++p)
        EXPECT_FLOAT_EQ(GetCurvePoint(3, p, true), before[static_cast<size_t>(p)]) << p;
    History().Redo();
    EXPECT_NEAR(GetCurvePoint(3, 48, true), 1.0f - 16.0f / 31.0f, 1e-5f);
    EXPECT_TRUE(GetSongData().IsModified());
}

TEST_F(Envelopes, RightToLeftDrawsTheSameSegment)
{
    ShowView(ENVELOPE_VIEW_PAN);
    // A press must land in the strip, so both ends lie inside it.
    Drag(2, 0, 0.0f, 3, 15, kStrip - 1.0f);
    std::vector<float> leftToRight;
    for (int p = 0; p < kCurvePoints; ++p)
        leftToRight.push_back(GetCurvePoint(3, p, false));
    // Without the reset the second drag could pass on what the first one left behind. As all
    // points are compared, the reset must also bring those outside the segment back to what they
    // were before the first drag.
    GetSongData().ResetCells(3, 3, 0, kSongBars - 1, CELL_RESET_PAN);
    Drag(3, 15, kStrip - 1.0f, 2, 0, 0.0f);
    for (int p = 0; p < kCurvePoints; ++p)
        ASSERT_FLOAT_EQ(GetCurvePoint(3, p, false), leftToRight[static_cast<size_t>(p)]) << p;
}

TEST_F(Envelopes, AClickWithoutMovingWritesNothing)
{
    ShowView(ENVELOPE_VIEW_VOLUME);
    const std::vector<float> before = MarkCurve(true);
    GetSongData().SetModified(false);
    // Both ends are the same step and height, so the pointer stays on one spot from press to
    // release. Even the point under it must keep its mark.
    Drag(4, 5, 3.0f, 4, 5, 3.0f);
    for (int p = 0; p < kCurvePoints; ++p)
        ASSERT_FLOAT_EQ(GetCurvePoint(3, p, true), before[static_cast<size_t>(p)]) << p;
    EXPECT_EQ(History().count, 0);
    EXPECT_EQ(arranger_->GetMouseMode(), MOUSE_MODE_VOLUME_VIEW) << "the view is back for the next press";
}

TEST_F(Envelopes, TheRowOfThePressIsDrawnWhateverRowThePointerIsOver)
{
    ShowView(ENVELOPE_VIEW_VOLUME);
    // The last argument takes the pointer down to track 6 after the press on track 3.
    Drag(2, 0, 0.0f, 2, 15, 0.0f, 6);
    EXPECT_EQ(arranger_->GetEnvelopes()->GetEnvelopeTrack(), 3);
    EXPECT_FLOAT_EQ(Point(2, 15, true, 6), kDefaultVolumePoint) << "the row under the pointer is left alone";
    // Three rows lower, measured against the row of the press: far below its strip, so silence.
    EXPECT_FLOAT_EQ(Point(2, 15, true, 3), 0.0f);
}

TEST_F(Envelopes, AFreeHandStrokeIsOneUndoStep)
{
    ShowView(ENVELOPE_VIEW_VOLUME);
    const std::vector<float> before = MarkCurve(true);
    // Ctrl is down before the press, and the press is where the stroke turns out free-hand, as
    // IsStraight confirms below.
    HoldKey(SDL_SCANCODE_LCTRL, true);
    MoveTo(StepX(1, 0), RowY(3, 2.0f));
    ControlFrames(1);
    PressLeft();
    ControlFrames(1);
    EXPECT_FALSE(arranger_->GetEnvelopes()->IsStraight());
    // The heights cycle through 7, 12, 17 and 2 pixels, all inside the strip, so the drawn value
    // keeps changing while the pointer moves 120 pixels to the right.
    for (int i = 1; i <= 24; ++i) {
        MoveTo(StepX(1, 0) + i * 5, RowY(3, static_cast<float>(2 + (i % 4) * 5)));
        ControlFrames(1);
    }
    EXPECT_EQ(History().count, 0) << "nothing is recorded while the stroke goes on";
    ReleaseLeft();
    ControlFrames(1);
    HoldKey(SDL_SCANCODE_LCTRL, false);
    ASSERT_EQ(History().count, 1);
    std::vector<float> drawn;
    for (int p = 0; p < kCurvePoints; ++p)
        drawn.push_back(GetCurvePoint(3, p, true));
    // If the stroke had changed nothing, the undo and redo checks below would pass without proving
    // anything.
    EXPECT_NE(drawn, before);
    History().Undo();
    for (int p = 0; p < kCurvePoints; ++p)
        ASSERT_FLOAT_EQ(GetCurvePoint(3, p, true), before[static_cast<size_t>(p)]) << p;
    History().Redo();
    for (int p = 0; p < kCurvePoints; ++p)
        ASSERT_FLOAT_EQ(GetCurvePoint(3, p, true), drawn[static_cast<size_t>(p)]) << p;
}

TEST_F(Envelopes, ShiftHoldsTheValueOfTheMomentItWasFirstSeen)
{
    ShowView(ENVELOPE_VIEW_VOLUME);
    // Shift is already down at the press, which is at the top of the strip, so the held value is
    // 1.
    HoldKey(SDL_SCANCODE_LSHIFT, true);
    MoveTo(StepX(2, 0), RowY(3, 0.0f));
    ControlFrames(1);
    PressLeft();
    ControlFrames(1);
    for (int i = 1; i <= 12; ++i) {
        // The heights cycle through 10, 20 and 0 pixels. Without the held value the first two
        // would draw about 0.57 and 0.13.
        MoveTo(StepX(2, 0) + i * 5, RowY(3, static_cast<float>(i % 3) * 10.0f));
        ControlFrames(1);
    }
    ReleaseLeft();
    ControlFrames(1);
    for (int step = 0; step < 16; ++step)
        EXPECT_FLOAT_EQ(Point(2, step, true), 1.0f) << step;
}

TEST_F(Envelopes, ShiftHoldsFullLeftPanToo)
{
    ShowView(ENVELOPE_VIEW_PAN);
    // Ctrl makes this a free-hand stroke, and it stays down when Shift joins it partway through.
    HoldKey(SDL_SCANCODE_LCTRL, true);
    MoveTo(StepX(2, 0), RowY(3, 2.0f));
    ControlFrames(1);
    PressLeft();
    ControlFrames(1);
    // Down below the strip, where the pan is -1, and Shift first seen there.
    MoveTo(StepX(2, 1), RowY(3, 26.0f));
    ControlFrames(1);
    HoldKey(SDL_SCANCODE_LSHIFT, true);
    MoveTo(StepX(2, 2), RowY(3, 26.0f));
    ControlFrames(1);
    for (int step = 3; step < 12; ++step) {
        // At 5 pixels down the pointer alone would give a pan of about 0.57, so a point that stays
        // at -1 shows that the held value won. The lowest pan has to count as a held value like
        // any other.
        MoveTo(StepX(2, step), RowY(3, 5.0f));
        ControlFrames(1);
    }
    ReleaseLeft();
    ControlFrames(1);
    for (int step = 2; step < 12; ++step)
        EXPECT_FLOAT_EQ(Point(2, step, false), -1.0f) << step;
}

TEST_F(Envelopes, AReleaseOutsideTheGridEndsTheStroke)
{
    ShowView(ENVELOPE_VIEW_PAN);
    HoldKey(SDL_SCANCODE_LCTRL, true);
    MoveTo(StepX(1, 0), RowY(3, 2.0f));
    ControlFrames(1);
    PressLeft();
    ControlFrames(1);
    for (int i = 1; i <= 8; ++i) {
        MoveTo(StepX(1, 0) + i * 6, RowY(3, 2.0f));
        ControlFrames(1);
    }
    // Makes sure that a stroke is really under way before the pointer leaves; otherwise the
    // release outside would have nothing to end.
    ASSERT_EQ(arranger_->GetMouseMode(), MOUSE_MODE_PAN_DRAW);
    // Out over the bottom bar, and let go there.
    MoveTo(StepX(1, 8), static_cast<int>(grid_->GetBottomBarY()) + 60);
    ControlFrames(1);
    ReleaseLeft();
    ControlFrames(1);
    HoldKey(SDL_SCANCODE_LCTRL, false);
    EXPECT_EQ(arranger_->GetMouseMode(), MOUSE_MODE_PAN_VIEW);
    // The stroke let go over the bar is still recorded, as one step.
    EXPECT_EQ(History().count, 1);
    // The mouse is free again: the next press draws.
    Drag(5, 0, 0.0f, 5, 10, 0.0f);
    EXPECT_EQ(History().count, 2);
}

TEST_F(Envelopes, TheBottomBarsButtonsToggleTheViews)
{
    Click(BarChild(BAR_VOLUME_ENVELOPE));
    EXPECT_EQ(arranger_->GetEnvelopeView(), ENVELOPE_VIEW_VOLUME);
    EXPECT_EQ(arranger_->GetMouseMode(), MOUSE_MODE_VOLUME_VIEW);
    EXPECT_TRUE(cTrackBottomBar::IsGroupButtonLit(GROUP_ENVELOPE, BAR_VOLUME_ENVELOPE));
    // Choosing the other view replaces the first one: only one of the two buttons is lit at a
    // time.
    Click(BarChild(BAR_PAN_ENVELOPE));
    EXPECT_EQ(arranger_->GetEnvelopeView(), ENVELOPE_VIEW_PAN);
    EXPECT_FALSE(cTrackBottomBar::IsGroupButtonLit(GROUP_ENVELOPE, BAR_VOLUME_ENVELOPE));
    EXPECT_TRUE(cTrackBottomBar::IsGroupButtonLit(GROUP_ENVELOPE, BAR_PAN_ENVELOPE));
    // A click on the button of the view already shown turns the view off and puts the mouse back
    // to idle.
    Click(BarChild(BAR_PAN_ENVELOPE));
    EXPECT_EQ(arranger_->GetEnvelopeView(), ENVELOPE_VIEW_OFF);
    EXPECT_EQ(arranger_->GetMouseMode(), MOUSE_MODE_IDLE);
    EXPECT_FALSE(cTrackBottomBar::IsGroupButtonLit(GROUP_ENVELOPE, BAR_PAN_ENVELOPE));
}

TEST_F(Envelopes, TheOverlayShowsTheCurvesAndIsRepaintedCellByCellWhileDrawing)
{
    // Bar 1 is points 16 to 31, all full, and bar 2 is points 32 to 47, all silent, so the two
    // neighbours give opposite pictures.
    for (int step = 0; step < 16; ++step) {
        SetCurvePoint(3, 1 * 16 + step, true, 1.0f);
        SetCurvePoint(3, 2 * 16 + step, true, 0.0f);
    }
    ShowView(ENVELOPE_VIEW_VOLUME);
    ControlFrames(1);
    ASSERT_FALSE(arranger_->GetEnvelopes()->IsDirty());
    // Samples the middle of a bar, 6 pixels below the top of track 3's cell. Red must beat blue by
    // more than 80 of 255, so a grey or faintly tinted pixel does not count: red 192 with blue 32
    // passes, red 100 with blue 32 does not.
    auto reddish = [this](int bar) {
        const uint32_t pixel = Pixel(static_cast<int>(CellX(bar)), RowY(3, 6.0f));
        const uint32_t red = (pixel >> 16) & 0xFF;
        const uint32_t blue = pixel & 0xFF;
        return red > blue + 80;
    };
    EXPECT_TRUE(reddish(1)) << "a full bar shows";
    EXPECT_FALSE(reddish(2)) << "a silent bar shows nothing";
    // While a free-hand stroke goes on, only the cells it draws are painted again, frame by frame.
    HoldKey(SDL_SCANCODE_LCTRL, true);
    MoveTo(StepX(2, 0), RowY(3, 0.0f));
    ControlFrames(1);
    PressLeft();
    ControlFrames(1);
    // At the top of the strip the stroke writes full volume into the silent bar, so its colour
    // must appear while the button is still down.
    for (int step = 2; step < 16; step += 2) {
        MoveTo(StepX(2, step), RowY(3, 0.0f));
        ControlFrames(1);
    }
    EXPECT_FALSE(arranger_->GetEnvelopes()->IsDirty()) << "only the drawn cells were painted again";
    EXPECT_TRUE(reddish(2));
    ReleaseLeft();
    ControlFrames(2);
    HoldKey(SDL_SCANCODE_LCTRL, false);
    EXPECT_TRUE(reddish(2));
    // Its undo shows the silent bar again.
    History().Undo();
    ControlFrames(1);
    EXPECT_FALSE(reddish(2));
    History().Redo();
    ControlFrames(1);
    // After a device reset the overlay is drawn again.
    Scope().dxResourceLists.RecreateAll();
    // The recreation only marks the overlay as dirty; the next frame paints it and clears the
    // mark.
    EXPECT_TRUE(arranger_->GetEnvelopes()->IsDirty());
    ControlFrames(1);
    EXPECT_FALSE(arranger_->GetEnvelopes()->IsDirty());
    EXPECT_TRUE(reddish(2));
}
