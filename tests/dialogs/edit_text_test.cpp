// Edit fields on the device, driven by SDL input: typing (the text input converted to the code page), the caret
// and its keys, the limits, and the ways an edit ends.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "common/case_names.h"
#include "common/debug_log_text.h"
#include "core/global_scope.h"
#include "core/tfunctor.h"
#include "dialog_fixture.h"
#include "gfx/font.h"
#include "ui/interface_global.h"
#include "ui/interface_text.h"
#include "ui/text_input.h"

namespace {

// Drives one edit field as a user would and checks its text, caret and end callback after real
// frames. Make builds the field and draws it once, ClickField starts the edit, and Type, Key and
// Hold then feed an input and draw, so the field meets its inputs in separate frames. The field is
// drawn as the screen inside RootFrame, which leaves it the live input as long as no dialog is
// open. What a field refuses and how an edit ends run as tables of cases.
constexpr float kFieldX = 20.0f;
constexpr float kFieldY = 20.0f;
constexpr float kFieldWidth = 200.0f;

class EditTextTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (HasFatalFailure())
            return;
        font_ = FontNamed("Goth_15pt");
        ASSERT_NE(font_, nullptr);
    }
    void TearDown() override
    {
        // The field goes before the root that DialogTest::TearDown deletes. It also goes before
        // ended_, which its end callback points to.
        field_.reset();
        DialogTest::TearDown();
    }

    void Make(const char* text, uint32_t fieldFlags = 0)
    {
        field_ = std::make_unique<cInterfaceEditText>(
            text, font_, kFieldWidth, kWhiteColour, 0,
            new TSpecificFunctor<CallCounter>(&ended_, &CallCounter::OnCall));
        field_->flags |= fieldFlags;
        Draw(); // the field knows where it is
    }
    void Draw()
    {
        RootFrame([&] { field_->Render(kFieldX, kFieldY); });
    }
    void ClickField()
    {
        ClickAt(static_cast<int>(kFieldX) + 5, static_cast<int>(kFieldY) + 5, [&] { field_->Render(kFieldX, kFieldY); });
    }
    // One character message a frame, as a user types.
    void Type(const std::vector<const char*>& characters)
    {
        for (const char* c : characters) {
            if (c[0] == '\b')
                KeyDown(SDLK_BACKSPACE); // typed as a key: the text input carries no control characters
            else
                TypeText(c);
            Draw();
        }
    }
    void Key(int sdlKey)
    {
        KeyDown(sdlKey);
        Draw();
    }
    // Home, End and Escape are given as held-key state, not as key events, so the key is down for
    // one drawn frame. The release draws nothing itself; the next frame sees the key up.
    void Hold(int scancode)
    {
        HoldKey(scancode, true);
        Draw();
        HoldKey(scancode, false);
    }

    Font* font_ = nullptr;
    CallCounter ended_;
    std::unique_ptr<cInterfaceEditText> field_;
};

TEST_F(EditTextTest, AClickBeginsEditingWithTheCaretAtTheEnd)
{
    Make("abc");
    EXPECT_FALSE(field_->IsEditing());
    ClickField();
    EXPECT_TRUE(field_->IsEditing());
    EXPECT_EQ(field_->caretIndex, 3);
    EXPECT_GT(field_->caretX, 0.0f) << "the caret stands after the text, not at its start";
}

TEST_F(EditTextTest, TypedTextArrivesInTheCodePageAndWhatItCannotHoldIsDropped)
{
    Make("ab");
    ClickField();
    // U+0416 is 0xC6 in the code page; U+00FC has no byte there; U+20AC has one (0x88) but no glyph in the font.
    Type({"x", "\xD0\x96", "\xC3\xBC", "\xE2\x82\xAC", "y"});
    // The two starting letters gain three bytes from five inputs: x, 0xC6 and y. The dropped
    // characters leave no gap and do not move the caret, so it stands at 2 + 3 = 5.
    EXPECT_EQ(std::string(field_->GetText()), "abx\xC6y");
    EXPECT_EQ(field_->caretIndex, 5);
}

TEST_F(EditTextTest, TheCaretKeysMoveInsertAndDeleteWhereTheCaretIs)
{
    Make("abcd");
    ClickField();
    // The caret goes from 4 to 2, then to 3 as X goes in. After Home and Delete the text is bXcd,
    // and End puts the caret at 4. Backspace takes the d before it and leaves it at 3.
    Key(SDLK_LEFT);
    Key(SDLK_LEFT);
    EXPECT_EQ(field_->caretIndex, 2);
    Type({"X"});
    EXPECT_EQ(std::string(field_->GetText()), "abXcd");
    Hold(SDL_SCANCODE_HOME);
    EXPECT_EQ(field_->caretIndex, 0);
    Key(SDLK_DELETE);
    EXPECT_EQ(std::string(field_->GetText()), "bXcd");
    EXPECT_EQ(field_->caretIndex, 0) << "Delete leaves the caret where it is";
    Key(SDLK_LEFT);
    EXPECT_EQ(field_->caretIndex, 0) << "nothing lies before the start";
    Hold(SDL_SCANCODE_END);
    EXPECT_EQ(field_->caretIndex, 4);
    Key(SDLK_RIGHT);
    EXPECT_EQ(field_->caretIndex, 4) << "nothing lies past the end";
    Key(SDLK_BACKSPACE);
    EXPECT_EQ(std::string(field_->GetText()), "bXc");
    EXPECT_EQ(field_->caretIndex, 3);
    Key(SDLK_UP);
    EXPECT_EQ(field_->caretIndex, 3) << "up on the first line leaves the caret";
}

TEST_F(EditTextTest, TheDownArrowFindsTheNextLineOfAWrappedText)
{
    // Built by hand because Make fixes the width at 200; at 60 the text wraps, which gives Down a
    // next line to go to.
    field_ = std::make_unique<cInterfaceEditText>("one two three four five six seven eight", font_, 60.0f,
                                                  kWhiteColour, 0, nullptr);
    Draw();
    ASSERT_GT(field_->lineCount, 2);
    ClickAt(static_cast<int>(kFieldX) + 1, static_cast<int>(kFieldY) + 2, [&] { field_->Render(kFieldX, kFieldY); });
    Hold(SDL_SCANCODE_HOME);
    ASSERT_EQ(field_->caretLine, 0);
    Key(SDLK_DOWN);
    EXPECT_EQ(field_->caretLine, 1);
    EXPECT_GT(field_->caretIndex, 0);
}

struct LimitCase
{
    const char* name;
    uint32_t flags;
    int32_t maxLength;
    std::vector<const char*> typed;
    const char* expected;
};
PRINT_CASE_NAME(LimitCase)

class EditLimitTest : public EditTextTest, public ::testing::WithParamInterface<LimitCase>
{
};

TEST_P(EditLimitTest, RefusesWhatTheLimitsForbid)
{
    const LimitCase& c = GetParam();
    Make("");
    // Flags and length are set after Make's frame but before the click, so they hold for the whole
    // edit.
    field_->flags |= c.flags;
    field_->maxLength = c.maxLength;
    ClickField();
    Type(c.typed);
    EXPECT_EQ(std::string(field_->GetText()), c.expected);
}

const std::vector<const char*> k17Letters = {"a", "b", "c", "d", "e", "f", "g", "h", "i",
                                             "j", "k", "l", "m", "n", "o", "p", "q"};

// In the backspace row a and b fill the two places, c is refused, the backspace frees one and d
// takes it, which gives ad. Of the 17 letters the last, q, is the one refused at 16. The ^ and the
// backslash are refused even with no flag set.
INSTANTIATE_TEST_SUITE_P(
    Limits, EditLimitTest,
    ::testing::Values(
        LimitCase{"TheSeventeenthOfSixteenIsRefused", 0, 16, k17Letters, "abcdefghijklmnop"},
        LimitCase{"AFullFieldStillTakesBackspace", 0, 2, {"a", "b", "c", "\b", "d"}, "ad"},
        LimitCase{"FileNamesRefuseDotsAndQuestionMarks", EDIT_FILE_NAME, -1, {"a", ".", "?", "-", "_", ":", "b"},
                  "a-_b"},
        LimitCase{"LineBreaksAndBackslashesAreNeverTyped", 0, -1, {"a", "^", "\\", "b"}, "ab"}),
    CaseName<LimitCase>);

TEST_F(EditTextTest, TheWidthLimitStopsALineShortOfTheWrapWidth)
{
    Make("", EDIT_WIDTH_LIMIT);
    ClickField();
    for (int i = 0; i < 60; ++i)
        Type({"W"});
    const size_t typed = std::string(field_->GetText()).size();
    // Fourteen Ws of Goth_15pt fit the 200 pixels, less a W and an 8.
    EXPECT_EQ(typed, 14u);
    EXPECT_LT(typed, 60u);
    EXPECT_LT(font_->GetTextWidth(field_->GetText(), 0), kFieldWidth);
}

enum class Ending { PressOutside, RightPress, Escape, Enter };

struct EndCase
{
    const char* name;
    Ending ending;
    uint32_t flags;
    bool ends;
    const char* expected;
};
PRINT_CASE_NAME(EndCase)

class EditEndTest : public EditTextTest, public ::testing::WithParamInterface<EndCase>
{
};

TEST_P(EditEndTest, EndsAndKeepsOrRestoresTheText)
{
    const EndCase& c = GetParam();
    Make("old", c.flags);
    ClickField();
    // The added ! tells the outcomes apart: old! means the edit was kept, old that it was undone.
    Type({"!"});
    switch (c.ending) {
    case Ending::PressOutside:
        // The point (400, 300) lies clear of a field that starts at 20 and is 200 wide.
        ClickAt(400, 300, [&] { field_->Render(kFieldX, kFieldY); });
        break;
    case Ending::RightPress:
        MoveTo(400, 300);
        PressRight();
        Draw();
        ReleaseRight();
        Draw();
        break;
    case Ending::Escape:
        Hold(SDL_SCANCODE_ESCAPE);
        break;
    case Ending::Enter:
        Key(SDLK_RETURN);
        break;
    }
    EXPECT_EQ(field_->IsEditing(), !c.ends);
    EXPECT_EQ(ended_.calls, c.ends ? 1 : 0) << "the end callback runs once an edit";
    EXPECT_EQ(ended_.lastSender, c.ends ? field_.get() : nullptr);
    EXPECT_EQ(std::string(field_->GetText()), c.expected);
    Draw();
    EXPECT_EQ(ended_.calls, c.ends ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, EditEndTest,
    ::testing::Values(EndCase{"APressOutsideKeepsTheText", Ending::PressOutside, 0, true, "old!"},
                      EndCase{"ARightPressRestoresIt", Ending::RightPress, 0, true, "old"},
                      EndCase{"EscapeRestoresIt", Ending::Escape, 0, true, "old"},
                      EndCase{"EnterEndsWithItsFlag", Ending::Enter, EDIT_ENTER_ENDS, true, "old!"},
                      EndCase{"EnterWithoutTheFlagGoesOnEditing", Ending::Enter, 0, false, "old!"}),
    CaseName<EndCase>);

TEST_F(EditTextTest, AFieldThatStartsEmptyGetsItsTextBackOnlyWhenLeftEmpty)
{
    // A click empties the field, and leaving it with nothing typed brings keep back. Once new has
    // been typed, leaving the field keeps it, since the text is no longer empty.
    Make("keep", EDIT_STARTS_EMPTY);
    ClickField();
    EXPECT_EQ(std::string(field_->GetText()), "");
    ClickAt(400, 300, [&] { field_->Render(kFieldX, kFieldY); });
    EXPECT_EQ(std::string(field_->GetText()), "keep");

    ClickField();
    Type({"n", "e", "w"});
    // A second click inside moves the caret; it does not start the edit again and wipe what was typed.
    ClickField();
    EXPECT_EQ(std::string(field_->GetText()), "new");
    ClickAt(400, 300, [&] { field_->Render(kFieldX, kFieldY); });
    EXPECT_EQ(std::string(field_->GetText()), "new");
}

TEST_F(EditTextTest, WhileEditingTheFrameReportsTypingSoShortcutsSkipIt)
{
    Make("abc");
    // Clears whatever earlier frames reported, so the check below speaks for the idle draw alone.
    ConsumeTextInputFlag();
    Draw();
    EXPECT_FALSE(ConsumeTextInputFlag()) << "an idle field does not count";
    ClickField();
    Draw();
    EXPECT_TRUE(ConsumeTextInputFlag());
}

TEST_F(EditTextTest, AFieldWithoutAFontDrawsAndTypesNothing)
{
    field_ = std::make_unique<cInterfaceEditText>("abc", nullptr, kFieldWidth, kWhiteColour, 0, nullptr);
    Draw();
    // The edit is started directly rather than by a click, and the keys that follow must leave the
    // text alone with no font to measure it by.
    field_->BeginEdit();
    Type({"x"});
    Key(SDLK_LEFT);
    Hold(SDL_SCANCODE_HOME);
    EXPECT_EQ(std::string(field_->GetText()), "abc");
    EXPECT_EQ(field_->lineCount, 0);
    EXPECT_TRUE(AssertionLogged("InterfaceTextPane", 14));
}

TEST_F(EditTextTest, TheCaretIsDrawnAfterTheText)
{
    Make("ab");
    ClickField();
    // Half a period of the caret's pulse after it restarted: at its brightest.
    RootFrames(1, 500, [&] { field_->Render(kFieldX, kFieldY); });
    // Asserted first, because the pixel check expects pure white and a dimmer pulse would fail it
    // for another reason. RootFrame updates the pulses after the clock has moved, so the 500
    // already counts in this frame.
    ASSERT_FLOAT_EQ(root_->pulses[2].value, 1.0f);
    const int caretX = static_cast<int>(kFieldX + field_->caretX);
    const int caretY = static_cast<int>(kFieldY + field_->caretY + font_->lineHeight * 0.5f);
    EXPECT_EQ(Pixel(caretX, caretY) & 0x00FFFFFF, 0x00FFFFFFu);
    EXPECT_EQ(Pixel(caretX + 6, caretY) & 0x00FFFFFF, 0u) << "nothing is drawn past the caret";
}

} // namespace
