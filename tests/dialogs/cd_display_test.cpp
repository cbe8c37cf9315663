// The CD display's disc and texts on the device, choice selection by name, and the text pane's scroll bar.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "common/case_names.h"
#include "core/app_settings.h"
#include "core/global_scope.h"
#include "dialog_fixture.h"
#include "gfx/font.h"
#include "ui/interface_cd_display.h"
#include "ui/interface_control.h"
#include "ui/interface_scroll_bar.h"
#include "ui/interface_text.h"

namespace {

struct SegmentCase
{
    const char* name;
    float seconds;
    int32_t bright;
};
PRINT_CASE_NAME(SegmentCase)

class BrightSegment : public ::testing::TestWithParam<SegmentCase>
{
};

TEST_P(BrightSegment, TurnsOneAndAHalfSegmentsASecond)
{
    EXPECT_EQ(cInterfaceCDDisplay::BrightSegment(GetParam().seconds), GetParam().bright);
}

// The elapsed seconds are multiplied by 1.5, rounded down and wrapped at the number of segments:
// 2.0 gives 3, 0.66 gives 0.99 and so 0, and 5.4 gives 8.1, which wraps from 8 to 0.
INSTANTIATE_TEST_SUITE_P(Disc, BrightSegment,
                         ::testing::Values(SegmentCase{"AtTheStart", 0.0f, 0}, SegmentCase{"AfterTwoSeconds", 2.0f, 3},
                                           SegmentCase{"RoundAgainAfterFiveAndAHalf", 5.4f, 0},
                                           SegmentCase{"JustBeforeTheNext", 0.66f, 0}),
                         CaseName<SegmentCase>);

class CDDisplayTest : public DialogTest
{
protected:
    // The segment's middle as drawn at (kX, kY).
    uint32_t SegmentPixel(int segment) const
    {
        const CDDiscSegment& s = cInterfaceCDDisplay::Segments()[segment];
        // Reads the drawn picture, so it is meaningful only after a Frame that rendered the
        // display at this position. The offset of 5 moves from the segment's corner to its inside.
        return Pixel(static_cast<int>(kX + s.scaledX + 5), static_cast<int>(kY + s.scaledY + 5));
    }
    static constexpr float kX = 10.0f;
    static constexpr float kY = 10.0f;
};

TEST_F(CDDisplayTest, TheBrightSegmentLeadsThreeFadingOnesAndTheRestAreDim)
{
    cInterfaceCDDisplay display(nullptr, FontNamed("Digi_12pt"), FontNamed("Digi_15pt"));
    display.trackCount = 12;
    display.currentTrack = 3;
    display.trackLength = 200;
    display.elapsed = 2.0f; // segment 3
    Frame([&] { display.Render(kX, kY); });
    // One colour channel is enough to compare brightness.
    const auto grey = [](uint32_t pixel) { return static_cast<int>(pixel & 0xFF); };
    // Brightness falls by a quarter of 255 per segment behind the bright one: about 255, 191, 127
    // and 63. The remaining segments share a constant 32, and the tolerance of 3 absorbs rounding.
    EXPECT_GE(grey(SegmentPixel(3)), 250);
    EXPECT_NEAR(grey(SegmentPixel(2)), 191, 3);
    EXPECT_NEAR(grey(SegmentPixel(1)), 127, 3);
    EXPECT_NEAR(grey(SegmentPixel(0)), 63, 3);
    for (int dim : {4, 5, 6, 7})
        EXPECT_NEAR(grey(SegmentPixel(dim)), 32, 3) << "segment " << dim;
}

TEST_F(CDDisplayTest, WithoutATrackLengthOnlyTheCaptionAndCounterShow)
{
    cInterfaceCDDisplay display(nullptr, FontNamed("Digi_12pt"), FontNamed("Digi_15pt"));
    display.trackCount = 12;
    display.currentTrack = 3;
    Frame([&] { display.Render(kX, kY); });
    // The track length was left unset, so the disc's places must stay black. The mask ignores the
    // top byte of the pixel.
    for (int segment = 0; segment < kCDDiscSegments; ++segment)
        EXPECT_EQ(SegmentPixel(segment) & 0x00FFFFFF, 0u) << "no disc, segment " << segment;
    // The counter, right-aligned at 342, in the LCD colour.
    bool counterDrawn = false;
    // Searches the strip left of the counter's right edge and accepts a single lit pixel, so the
    // test does not depend on the shapes of the digits.
    for (int px = static_cast<int>(kX) + 250; px < static_cast<int>(kX) + 342; ++px)
        for (int py = static_cast<int>(kY) + 23; py < static_cast<int>(kY) + 37; ++py)
            counterDrawn |= (Pixel(px, py) & 0x00FFFFFF) != 0;
    EXPECT_TRUE(counterDrawn);
}

// A choice control of the kind effect plug-ins hold: the options are reached through the shared base.
class Chooser : public cInterfaceControl
{
public:
    // The pointers refer to the strings inside names_, so they are collected after the list has
    // been moved into place. Changing the size of names_ later, or copying the control, would
    // leave them pointing to the wrong strings.
    explicit Chooser(std::vector<std::string> names) : cInterfaceControl(nullptr), names_(std::move(names))
    {
        for (std::string& name : names_)
            pointers_.push_back(&name);
    }
    const std::vector<std::string*>* GetOptionNames() const override { return &pointers_; }

private:
    std::vector<std::string> names_;
    std::vector<std::string*> pointers_;
};

struct SelectCase
{
    const char* name;
    std::vector<std::string> options;
    const char* wanted;
    // A float because a control stores its selected index in its float value.
    float expected; // -1: nothing selected
};
PRINT_CASE_NAME(SelectCase)

class SelectByName : public DialogTest, public ::testing::WithParamInterface<SelectCase>
{
};

TEST_P(SelectByName, SelectsTheFirstEqualOption)
{
    const SelectCase& c = GetParam();
    Chooser chooser(c.options);
    // No option has index -1, so a search without a match shows up as an unchanged value.
    chooser.value = -1.0f;
    SelectEntryByName(&chooser, c.wanted, VALUE_SILENT);
    EXPECT_EQ(chooser.value, c.expected);
}

// Names are compared whole and with regard to case, and the search stops at the first match:
// "Room" gives 1 and not 2, and "Hall" passes over "Hallway". An empty wanted name is an ordinary
// name, not a request to select nothing.
INSTANTIATE_TEST_SUITE_P(
    Options, SelectByName,
    ::testing::Values(SelectCase{"TheFirstOfTwoEqualNames", {"Hall", "Room", "Room"}, "Room", 1.0f},
                      SelectCase{"CaseCounts", {"room", "Room"}, "Room", 1.0f},
                      SelectCase{"NoEqualNameSelectsNothing", {"Hall", "Room"}, "Plate", -1.0f},
                      SelectCase{"TheEmptyNameOnlyMatchesAnEmptyOption", {"Hall", "", "Room"}, "", 1.0f},
                      SelectCase{"APrefixIsNotEqual", {"Hallway", "Hall"}, "Hall", 1.0f}),
    CaseName<SelectCase>);

TEST_F(DialogTest, AControlWithoutOptionsIsLeftAlone)
{
    cInterfaceControl plain(nullptr);
    plain.value = 4.0f;
    // A plain control offers no option names, so its value must stay at 4. The null control in the
    // next call must be tolerated as well.
    SelectEntryByName(&plain, "anything", 0);
    SelectEntryByName(nullptr, "anything", 0);
    EXPECT_EQ(plain.value, 4.0f);
}

TEST_F(DialogTest, ATextPanesScrollBarShowsAPageOfLinesAndMovesTheText)
{
    Font* font = FontNamed("Goth_15pt");
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "line^";
    cInterfaceTextPane pane(nullptr, text.c_str(), font, 200.0f, 100.0f, kWhiteColour, 0, PANE_SOLID_SCROLL_BAR);
    ASSERT_NE(pane.scrollBar, nullptr);
    // A page is the number of whole lines that fit, each taking its height plus 2 pixels. With a
    // line height of 18, for example, 100 / 20 gives 5.
    EXPECT_EQ(pane.scrollBar->visible, std::floor(100.0f / (font->lineHeight + 2.0f)));
    Frame([&] { pane.Render(20.0f, 20.0f); });
    // Compared after a frame has been drawn, with the line count of the text object that the pane
    // renders.
    EXPECT_EQ(pane.scrollBar->total, static_cast<float>(pane.GetTextObject()->lineCount));
    pane.scrollBar->SetValue(3.0f, 0);
    EXPECT_EQ(pane.firstLine, 3) << "the bar's listener moves the pane";
    Frame([&] { pane.Render(20.0f, 20.0f); });
    // The scroll position passes from the bar to the pane through the listener, and from the pane
    // to the text object, which is checked after another frame.
    EXPECT_EQ(pane.GetTextObject()->firstVisibleLine, 3);
}

TEST_F(DialogTest, AnEditFieldInAPaneBringsItsCaretIntoViewAndTheBarFollows)
{
    Font* font = FontNamed("Goth_15pt");
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "row^";
    // At a height of 60 the pane is far too small for the text, so bringing the caret to the end
    // has to scroll it.
    cInterfaceTextPane pane(nullptr, text.c_str(), font, 200.0f, 60.0f, kWhiteColour, 0,
                            PANE_EDIT_FIELD | PANE_SOLID_SCROLL_BAR);
    cInterfaceEditText* field = pane.GetEditField();
    ASSERT_NE(field, nullptr);
    Frame([&] { pane.Render(20.0f, 20.0f); });
    // Starting to edit leaves the pane at the top, as the next frame confirms. The later scrolling
    // is therefore due to the End key.
    field->BeginEdit();
    Frame([&] { pane.Render(20.0f, 20.0f); });
    EXPECT_EQ(pane.firstLine, 0);
    // The key is held while a frame is drawn, because the field handles it during that frame, and
    // released afterwards so that it does not act again.
    HoldKey(SDL_SCANCODE_END, true);
    Frame([&] { pane.Render(20.0f, 20.0f); });
    HoldKey(SDL_SCANCODE_END, false);
    // The caret stands on the last of the 21 lines, and that line is in view.
    EXPECT_EQ(field->caretLine, 20);
    EXPECT_GE(field->caretLine, pane.GetTextObject()->firstVisibleLine);
    EXPECT_LE(field->caretLine, pane.GetTextObject()->lastVisibleLine);
    EXPECT_GT(pane.firstLine, 0);
    // The bar must follow a scroll that it did not start itself, so here the position travels from
    // the pane to the bar.
    EXPECT_EQ(pane.scrollBar->value, static_cast<float>(pane.firstLine));
}

} // namespace
