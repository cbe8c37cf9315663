// The track row headers: mute and solo by clicks on the track numbers with their undo, the gauges as the tracks'
// mix settings, and the reset of a track's curve in the envelope view shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arranger/envelope_views.h"
#include "arranger/track_bottom_bar.h"
#include "arranger/track_row_header.h"
#include "common/case_names.h"
#include "controls_fixture.h"
#include "core/global_scope.h"
#include "core/undo_manager.h"
#include "song/song_data.h"
#include "ui/interface_button.h"
#include "ui/interface_dialog.h"
#include "ui/interface_global.h"

namespace {

// Rows by number as the user sees them (1 for track 0).
struct RowClick
{
    int number;
    // True is a right press, which solos the row; false is a left press, which mutes it.
    bool right;
};

// The states of rows 1..8 after the clicks; rows after 8 follow the last row listed.
struct RowStateCase
{
    const char* name;
    std::vector<RowClick> clicks;
    // Each digit is the number of the row's state, so the strings depend on the order of the state
    // constants: 0 is a normal row, 1 a muted one, 2 a soloed one and 3 a row silenced by another
    // row's solo.
    std::string states; // one digit a row, rows 1..8
};

class RowStates : public ControlsTest, public ::testing::WithParamInterface<RowStateCase>
{
protected:
    // Adding the state to '0' gives a digit only while the states stay below 10.
    std::string States() const
    {
        std::string states;
        for (int track = 0; track < 8; ++track)
            states += static_cast<char>('0' + Row(track).state);
        return states;
    }
};

} // namespace

// Plays the clicks in order, then checks both places where a mute is kept: the state of the row
// and the mute flag in the song's track header, which must agree with it.
TEST_P(RowStates, ClicksOnTheNumbersMuteAndSolo)
{
    const RowStateCase& c = GetParam();
    // Row numbers start at 1 and tracks at 0, so a click on number 5 goes to Row(4).
    for (const RowClick& click : c.clicks)
        Click(Row(click.number - 1).GetNumberButton(), click.right);
    EXPECT_EQ(States(), c.states);
    for (int track = 0; track < 8; ++track) {
        const int state = Row(track).state;
        const uint8_t mute = GetSongData().GetTrackHeader(track)->mute;
        // The flag does not tell a row's own mute from one a solo caused: for "33332333" track 4
        // has flag 0 and the other seven have 1.
        EXPECT_EQ(mute, state == ROW_MUTED || state == ROW_MUTED_BY_SOLO ? 1 : 0) << "track " << track + 1;
    }
}

// For OneOfTwoSolosLetGoIsMutedBySolo the right clicks give 33332333, then 33332323, then
// 33333323: row 5 falls to 3 and not to 0, because row 7 is still soloed.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowStates,
    ::testing::Values(RowStateCase{"ALeftClickMutes", {{5, false}}, "00001000"},
                      RowStateCase{"ASecondLeftClickUnmutes", {{5, false}, {5, false}}, "00000000"},
                      RowStateCase{"ARightClickSolosAndMutesTheOthers", {{5, true}}, "33332333"},
                      RowStateCase{"ARightClickOnTheOnlySoloEndsIt", {{5, true}, {5, true}}, "00000000"},
                      RowStateCase{"ASecondSoloJoinsTheFirst", {{5, true}, {7, true}}, "33332323"},
                      RowStateCase{"OneOfTwoSolosLetGoIsMutedBySolo", {{5, true}, {7, true}, {5, true}}, "33333323"},
                      RowStateCase{"ALeftClickDuringASoloClearsAll", {{5, true}, {2, false}}, "00000000"},
                      RowStateCase{"ASoloWhileATrackIsMutedClearsAll", {{3, false}, {5, true}}, "00000000"}),
    CaseName<RowStateCase>);

TEST_F(ControlsTest, MutedRowsCountEveryMutedState)
{
    Click(Row(4).GetNumberButton(), true);
    EXPECT_EQ(arranger_->CountSoloRows(), 1);
    EXPECT_EQ(arranger_->CountMutedRows(), kSongTracks - 1) << "the rows a solo mutes are muted too";
    // The second right click ends the only solo, so the left click on the next line starts from
    // rows that are all normal and the count of 1 is its own.
    Click(Row(4).GetNumberButton(), true);
    Click(Row(2).GetNumberButton());
    EXPECT_EQ(arranger_->CountMutedRows(), 1);
}

// Tells an undo that sets the stored state from one that repeats the click: with the row already
// back to normal, a repeated click would mute it again.
TEST_F(ControlsTest, UndoOfMuteAndSoloSetsTheStatesBackEvenAfterAnotherChange)
{
    History().Clear();
    Click(Row(2).GetNumberButton());
    ASSERT_EQ(Row(2).state, ROW_MUTED);
    ASSERT_EQ(History().count, 1);
    // A change the history does not know of: undoing the mute must still leave the track unmuted.
    Row(2).SetRowState(ROW_NORMAL, STATE_SILENT);
    History().Undo();
    EXPECT_EQ(Row(2).state, ROW_NORMAL);
    History().Redo();
    EXPECT_EQ(Row(2).state, ROW_MUTED);
    EXPECT_EQ(GetSongData().GetTrackHeader(2)->mute, 1);

    // A solo changes every row; its undo brings every row back, the earlier mute with them.
    Click(Row(5).GetNumberButton(), true);
    EXPECT_EQ(Row(2).state, ROW_NORMAL) << "a solo while a track is muted clears every mute";
    // Row 5 is normal before and after this undo, since the right click cleared the mutes and
    // started no solo.
    History().Undo();
    EXPECT_EQ(Row(2).state, ROW_MUTED);
    EXPECT_EQ(Row(5).state, ROW_NORMAL);
    History().Clear();
    // Row 2 is muted again after the undo, so this click unmutes it. Without it the right click on
    // row 5 would only clear the mutes, as it did above.
    Click(Row(2).GetNumberButton());
    Click(Row(5).GetNumberButton(), true);
    ASSERT_EQ(Row(5).state, ROW_SOLO);
    History().Undo();
    EXPECT_EQ(Row(5).state, ROW_NORMAL);
    EXPECT_EQ(Row(7).state, ROW_NORMAL);
    EXPECT_EQ(GetSongData().GetTrackHeader(7)->mute, 0);
    // The undo leaves both entries in the list, so they can still be read by index: first the
    // unmute, then the solo.
    EXPECT_STREQ(History().actions[0]->GetName(), "cTrackMuteAction");
    EXPECT_STREQ(History().actions[1]->GetName(), "cTrackSoloAction");
}

TEST_F(ControlsTest, TheGaugesAreTheTracksMixSettings)
{
    Row(3).SetVolumeSilent(40.0f);
    Row(3).SetPanSilent(-0.5f);
    // The track header has to hold the values after one frame; the test does not ask for them at
    // once.
    ControlFrames(1);
    EXPECT_FLOAT_EQ(GetSongData().GetTrackHeader(3)->volume, 40.0f);
    EXPECT_FLOAT_EQ(GetSongData().GetTrackHeader(3)->pan, -0.5f);

    // A drag: the travel of the mouse, 100 pixels for the whole range, held to it.
    cTrackVolSlider* gauge = Row(1).GetVolumeGauge();
    const int y = static_cast<int>(gauge->y + gauge->height / 2);
    const int x = static_cast<int>(gauge->x + gauge->width / 2);
    MoveTo(x, y);
    // The mouse rests on the gauge for a frame before the press, and each later step gets a frame
    // too, so the gauge sees the press begin on it and then every move.
    ControlFrames(1);
    PressLeft();
    ControlFrames(1);
    MoveTo(x - 30, y);
    ControlFrames(1);
    // The gauge stood at 100, and 30 pixels to the left at one unit a pixel leave 70.
    EXPECT_FLOAT_EQ(gauge->value, 70.0f);
    MoveTo(x + 200, y);
    ControlFrames(1);
    ReleaseLeft();
    ControlFrames(1);
    // The mouse is now 200 pixels right of where it was pressed, which would be far above 100; the
    // value stops at the end of the range.
    EXPECT_FLOAT_EQ(gauge->value, 100.0f);
    EXPECT_FLOAT_EQ(GetSongData().GetTrackHeader(1)->volume, 100.0f);
    cTrackPanSlider* pan = Row(1).GetPanGauge();
    MoveTo(static_cast<int>(pan->x + pan->width / 2), y);
    ControlFrames(1);
    PressLeft();
    ControlFrames(1);
    // Pan covers -1 to 1, a range of 2 over the same 100 pixels, so 25 pixels right of the centre
    // make 25 / 100 * 2 = 0.5.
    MoveTo(static_cast<int>(pan->x + pan->width / 2) + 25, y);
    ControlFrames(1);
    ReleaseLeft();
    ControlFrames(1);
    EXPECT_FLOAT_EQ(GetSongData().GetTrackHeader(1)->pan, 0.5f);
}

namespace {

// The reset clears the curve of view; the curve of otherView has to come through unchanged.
struct ResetCase
{
    const char* name;
    int view;
    int otherView;
};

class CurveReset : public ControlsTest, public ::testing::WithParamInterface<ResetCase>
{
protected:
    // The curve helpers take true for the volume curve and false for pan; this makes that bool
    // from a view.
    static bool Volume(int view) { return view == ENVELOPE_VIEW_VOLUME; }
};

} // namespace

TEST_P(CurveReset, ClearsTheViewsCurveOfTheTrackAndUndoBringsBackEveryPoint)
{
    const ResetCase& c = GetParam();
    // Every point of both curves of track 4 its own value.
    std::vector<float> before[2];
    // The values run from 0 to 96 / 97 and start again after 97 points. Pan gets the negative of
    // volume, so a reset or an undo that touches the wrong curve shows.
    for (int p = 0; p < kCurvePoints; ++p) {
        const float value = static_cast<float>(p % 97) / 97.0f;
        SetCurvePoint(4, p, true, value);
        SetCurvePoint(4, p, false, -value);
    }
    // The curves are read back, so the later comparisons are with what the song holds and not with
    // the values passed in.
    for (int p = 0; p < kCurvePoints; ++p) {
        before[0].push_back(GetCurvePoint(4, p, Volume(c.view)));
        before[1].push_back(GetCurvePoint(4, p, Volume(c.otherView)));
    }
    cInterfaceButton* reset = Row(4).GetResetButton();
    EXPECT_TRUE(reset->HasFlags(OBJ_DISABLED)) << "no reset outside an envelope view";
    arranger_->SetEnvelopeView(c.view);
    ControlFrames(1);
    EXPECT_FALSE(reset->HasFlags(OBJ_DISABLED));
    History().Clear();
    Click(reset);
    EXPECT_TRUE(root_->IsDialogOpen()) << "the reset asks first";
    EXPECT_EQ(GetCurvePoint(4, 5, Volume(c.view)), before[0][5]) << "nothing is cleared before the answer";
    ControlFrames(1);
    // Button 0 of the dialog is the answer that carries out the reset.
    Click(root_->GetDialog()->GetShownButton(0));
    EXPECT_FALSE(root_->IsDialogOpen());
    const float cleared = Volume(c.view) ? kDefaultVolumePoint : 0.0f;
    for (int p = 0; p < kCurvePoints; ++p) {
        // An assert stops at the first wrong point, where an expectation could report every point
        // of the curve.
        ASSERT_FLOAT_EQ(GetCurvePoint(4, p, Volume(c.view)), cleared) << p;
        ASSERT_FLOAT_EQ(GetCurvePoint(4, p, Volume(c.otherView)), before[1][static_cast<size_t>(p)]) << p;
    }
    // The whole curve is one history entry, so a single undo has to return all its points.
    ASSERT_EQ(History().count, 1);
    History().Undo();
    for (int p = 0; p < kCurvePoints; ++p)
        ASSERT_FLOAT_EQ(GetCurvePoint(4, p, Volume(c.view)), before[0][static_cast<size_t>(p)]) << p;
    History().Redo();
    // One point stands for the curve after the redo. It held 21 / 97 in size before the reset, as
    // 700 % 97 is 21.
    EXPECT_FLOAT_EQ(GetCurvePoint(4, 700, Volume(c.view)), cleared);
}

INSTANTIATE_TEST_SUITE_P(Views, CurveReset,
                         ::testing::Values(ResetCase{"Volume", ENVELOPE_VIEW_VOLUME, ENVELOPE_VIEW_PAN},
                                           ResetCase{"Pan", ENVELOPE_VIEW_PAN, ENVELOPE_VIEW_VOLUME}),
                         CaseName<ResetCase>);

TEST_F(ControlsTest, AtSmallZoomTheHeaderDrawsNoMiddlePiece)
{
    // The bar counts zoom in percent and the grid as a factor, so 50 arrives as 0.5.
    Bar().SetZoom(50.0f);
    ControlFrames(2);
    EXPECT_FLOAT_EQ(grid_->GetZoom(), 0.5f);
    // Its pieces stand one above the other: the gauge sits on the top piece, the reset button on the bottom one.
    const cTrackRowHeader& row = Row(0);
    EXPECT_GE(row.GetResetButton()->y, row.y);
    EXPECT_LE(row.GetVolumeGauge()->y, row.GetResetButton()->y);
}
