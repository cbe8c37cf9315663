// A text pane's scroll bar over its lines: a page of the lines that fit, a total of the text's lines, and the
// first line shown following the bar.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/widget_fixture.h"
#include "gfx/font.h"
#include "ui/interface_scroll_bar.h"
#include "ui/interface_text.h"

namespace {

class TextPaneTest : public WidgetTest
{
};

TEST_F(TextPaneTest, TheBarPagesByTheLinesThatFitAndMovesTheFirstLineShown)
{
    Font* font = FontNamed("Goth_12pt");
    ASSERT_NE(font, nullptr);
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "word ";
    for (const uint32_t barFlag : {PANE_SOLID_SCROLL_BAR, PANE_TEXTURED_SCROLL_BAR}) {
        cInterfaceTextPane pane(nullptr, text.c_str(), font, 60, 100, kWhiteColour, 0, barFlag);
        ASSERT_NE(pane.scrollBar, nullptr);
        EXPECT_FLOAT_EQ(pane.scrollBar->visible, std::floor(100.0f / (font->lineHeight + 2.0f)));
        Frame([&] { pane.Render(20, 20); });
        const int32_t lines = pane.GetTextObject()->lineCount;
        ASSERT_GT(static_cast<float>(lines), pane.scrollBar->visible);
        EXPECT_FLOAT_EQ(pane.scrollBar->total, static_cast<float>(lines));
        pane.scrollBar->SetValue(3, 0);
        EXPECT_EQ(pane.firstLine, 3);
        Frame([&] { pane.Render(20, 20); });
        EXPECT_EQ(pane.GetTextObject()->firstVisibleLine, 3);
        EXPECT_FLOAT_EQ(pane.scrollBar->value, 3.0f);
    }
    cInterfaceTextPane plain(nullptr, text.c_str(), font, 60, 100, kWhiteColour, 0, 0);
    EXPECT_EQ(plain.scrollBar, nullptr);
}

} // namespace
