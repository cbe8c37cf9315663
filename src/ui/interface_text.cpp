// Text, edit fields and text panes.
//
// Index:
//   [SECTION] Text
//   [SECTION] Edit field: input and keys
//   [SECTION] Edit field: the caret
//   [SECTION] Text pane
#include "ui/interface_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/global_scope.h"
#include "core/screen_geometry.h"
#include "core/screen_scale.h"
#include "core/tfunctor.h"
#include "gfx/batch_renderer.h"
#include "gfx/font.h"
#include "platform/log/debug_log.h"
#include "platform/window/virtual_keys.h"
#include "ui/interface_global.h"
#include "ui/interface_scroll_bar.h"

namespace {

// Draws text through a window of its lines, edits it, and scrolls it in a pane. Input is polled at
// the end of Render, so a text that is not rendered gets none. Caret positions come from running
// the same drawing code with a glyph callback on the font: HandleKeys or BeginEdit calls MoveCaret
// or PlaceCaretAt, these call Measure, which fills reports_, and TakeCaret adopts one report. The
// font's glyphCallback and widestLine are shared by the texts that use that font, so they are set
// just around a field's own layout. The pane and its scroll bar pass the first visible line back
// and forth in each Render.
constexpr float kLineGap = 2.0f;             // between two lines of a text
constexpr float kCaretArrowStep = 4.0f;      // how far above or below the caret line an arrow looks
constexpr float kMeasureMargin = 20.0f;      // a measured text stays this far inside its measure width
constexpr char kBackspace = 8;
constexpr char kEnter = 13;
// The backslash is missing here because IsCharAllowed refuses it for each field, file name or not.
constexpr const char* kFileNameRefused = "\"*./:<>?|";
// A pane's scroll bar: the solid one's width, where it stands beside the lines and how much longer than them.
constexpr float kSolidScrollBarWidth = 20.0f;
constexpr float kScrollBarOffsetX = 13.4f;
constexpr float kScrollBarOffsetY = 1.0f;
constexpr float kScrollBarExtraLength = 29.0f;

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Text
// ---------------------------------------------------------------------------------------------------------------

cInterfaceText::cInterfaceText(const char* initialText, Font* textFont, float wrapWidth, uint32_t textColour,
                               uint32_t align)
    : cInterfaceObject(nullptr), text(initialText ? initialText : ""), font(textFont), wrap(ScaledX(wrapWidth)),
      colour(textColour), alignment(align)
{
    ASSERT_AT(font != nullptr, "InterfaceTextPane", 14);
    width = wrap;
}

float cInterfaceText::LineAdvance() const
{
    // Zero without a font, so callers that divide by it must check first, as the pane's
    // constructor does.
    return font ? font->lineHeight + kLineGap : 0.0f;
}

int32_t cInterfaceText::DrawLines(float atX, float atY)
{
    if (!font)
        return 0;
    const float top = atY - LineAdvance() * static_cast<float>(firstVisibleLine);
    if (wrap <= 0.0f) {
        font->DrawText(atX, top, text.c_str(), colour, alignment);
        return 1;
    }
    return font->DrawTextWrapped(atX, top, wrap, text.c_str(), colour, alignment, firstVisibleLine, lastVisibleLine);
}

void cInterfaceText::Render(float atX, float atY)
{
    x = atX;
    y = atY;
    lineCount = DrawLines(atX, atY);
    // The rectangle a press hits: the lines drawn.
    height = LineAdvance() * static_cast<float>(std::max<int32_t>(1, std::min(lineCount - firstVisibleLine,
                                                                               lastVisibleLine - firstVisibleLine + 1)));
    // While a glyph callback is installed the font is only laying out for a caret, and input
    // handled then could change the text in the middle of that layout. Position, line count and
    // height are already this frame's, so a press is tested against what was just drawn.
    if (font && !font->glyphCallback)
        HandleInput();
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Edit field: input and keys
// ---------------------------------------------------------------------------------------------------------------

cInterfaceEditText::cInterfaceEditText(const char* initialText, Font* textFont, float fieldWidth, uint32_t textColour,
                                       uint32_t align, TFunctor* endCallback)
    : cInterfaceText(initialText, textFont, fieldWidth, textColour, align), endCallbackFunctor(endCallback)
{
    width = fieldWidth;
    height = 0.0f;
    // One functor serves the field for its whole life; Measure puts it on the font and takes it
    // off again.
    glyphCallback_ = new TSpecificFunctor<cInterfaceEditText>(this, &cInterfaceEditText::OnGlyphPlaced);
}

cInterfaceEditText::~cInterfaceEditText()
{
    // The font is not touched: the glyph callback is installed only while the field draws, and at exit the
    // fonts are released before the screens that hold fields.
    delete glyphCallback_;
    delete endCallbackFunctor;
}

void cInterfaceEditText::SetEndCallback(TFunctor* endCallback)
{
    // Setting the functor already held must not delete it, or the field would keep a dangling
    // pointer.
    if (endCallback != endCallbackFunctor)
        delete endCallbackFunctor;
    endCallbackFunctor = endCallback;
}

void cInterfaceEditText::Render(float atX, float atY)
{
    // The widest line is kept on the font, so it is cleared before this field draws and copied
    // right after. HandleKeys needs the width of this field alone for EDIT_WIDTH_LIMIT.
    if (font)
        font->widestLine = 0.0f;
    x = atX;
    y = atY;
    lineCount = DrawLines(atX, atY);
    widestLineDrawn_ = font ? font->widestLine : 0.0f;
    height = LineAdvance() * static_cast<float>(std::max<int32_t>(1, std::min(lineCount - firstVisibleLine,
                                                                               lastVisibleLine - firstVisibleLine + 1)));
    // The caret is stored relative to the field, so it follows a field drawn at a new place
    // without being measured again.
    if (font && caretIndex >= 0 && editing) {
        const GlobalScope& scope = GetGlobalScope();
        const uint32_t caretColour =
            scope.interfaceRoot ? scope.interfaceRoot->pulses[2].AlphaToARGB(0x00FFFFFF) : kWhiteColour;
        DrawLine(atX + caretX, atY + caretY - 1.0f, atX + caretX, atY + caretY + font->lineHeight + 1.0f, caretColour);
        // The caret blinks: the next frame redraws it.
        GetGlobalScope().frameDemand.RequestFrameIn(RectF{atX + caretX - 1.0f, atY + caretY - 2.0f,
                                                          atX + caretX + 2.0f, atY + caretY + font->lineHeight + 2.0f});
    }
    // Input comes last because an ended edit may run a callback that deletes this field; nothing
    // after this may touch a member.
    if (font && !font->glyphCallback)
        HandleInput();
}

void cInterfaceEditText::HandleInput()
{
    if (!inputAllowed)
        return;
    InputState& input = GetGlobalScope().inputState;
    const MouseRecord& mouse = input.GetMouse();
    if (input.GetLeftButton().JustPressed()) {
        // Right-aligned text ends at x, so the area to press lies to the left of it: x 300 and
        // width 120 give 180 to 300.
        const float left = (alignment & FONT_RIGHT) ? x - width : x;
        // S_OK is zero, so the result has to be compared; used as a plain condition it would read
        // the wrong way round.
        if (PointInArea(mouse.x, mouse.y, left, y, width, height) == S_OK)
            BeginEdit();
        else
            EndEdit();
        return;
    }
    if (input.GetRightButton().JustPressed()) {
        // The old text goes back before EndEdit, so that the end callback already sees it.
        if (editing)
            text = savedText;
        EndEdit();
        return;
    }
    if (editing)
        HandleKeys();
}

void cInterfaceEditText::BeginEdit()
{
    // Read before the byte is set, as the rest of the method depends on whether this call starts
    // the edit.
    const bool wasEditing = editing != 0;
    editing = 1;
    // A press inside a field being edited only moves the caret: what the edit started from stays.
    if (!wasEditing) {
        // Saved before the clearing below, because cancelling and an edit left empty both restore
        // from it.
        savedText = text;
        if (HasFlags(EDIT_STARTS_EMPTY))
            text.clear();
    }
    // The delta is chosen to land on the end of the text: with "Piano" and caretIndex -1 it is 5 -
    // 0, and MoveCaret counts from 0 to 5. The other branch passes a negative x, which stands for
    // the mouse.
    if (!wasEditing && !HasFlags(EDIT_CARET_AT_MOUSE))
        MoveCaret(static_cast<int32_t>(text.size()) - std::max(caretIndex, 0), true);
    else
        PlaceCaretAt(-1.0f, -1.0f, true);
}

void cInterfaceEditText::EndEdit()
{
    if (!editing || !editEnabled)
        return;
    caretIndex = -1;
    if (HasFlags(EDIT_STARTS_EMPTY) && text.empty())
        text = savedText;
    // Cleared before the callback runs, so a callback that calls EndEdit again returns at once and
    // is not called a second time.
    editing = 0;
    if (endCallbackFunctor)
        endCallbackFunctor->Call(this, nullptr);
}

bool cInterfaceEditText::IsCharAllowed(char c) const
{
    // HandleKeys tries a character here first and looks at Backspace and Enter only when it is
    // refused, so those two work only with a font that has no glyph for them.
    if (c == kTextLineBreak || c == '\\' || !font || !font->HasGlyph(c))
        return false;
    if (HasFlags(EDIT_FILE_NAME) && std::strchr(kFileNameRefused, c))
        return false;
    return true;
}

void cInterfaceEditText::HandleKeys()
{
    const int32_t length = static_cast<int32_t>(text.size());
    // SetText can shorten the text and leave the caret beyond its end. Keys are then ignored until
    // the caret is placed again, which keeps the erase and insert positions below within the
    // string.
    if (caretIndex < 0 || caretIndex > length)
        return;
    GlobalScope& scope = GetGlobalScope();
    ++scope.textEntryFlag;
    const KeyboardState& keys = scope.keyboardState;
    // Without a font nothing can be measured, so nothing is typed either.
    if (!keys.live || !font)
        return;

    switch (keys.arrowKey) {
    case VK_LEFT:
        MoveCaret(-1, true);
        break;
    case VK_RIGHT:
        MoveCaret(+1, true);
        break;
    case VK_UP:
        // Looks a little above the caret's line. On the first line no glyph starts that high, and
        // without force the caret stays where it is.
        PlaceCaretAt(x + caretX, y + caretY - kCaretArrowStep, false);
        break;
    case VK_DOWN:
        // The step has to pass the gap between lines, because PlaceCaretAt only considers glyphs
        // whose top is at or above the point. With line height 16 and a caret at y 36 the point is
        // 56, and the next line's top at 54 qualifies.
        PlaceCaretAt(x + caretX, y + caretY + font->lineHeight + kCaretArrowStep, false);
        break;
    default:
        break;
    }
    // Home, End and Escape count while held, as the keyboard reports them now.
    if (IsVirtualKeyDown(VK_HOME))
        MoveCaret(-caretIndex, true);
    if (IsVirtualKeyDown(VK_END))
        MoveCaret(static_cast<int32_t>(text.size()) - caretIndex, true);
    if (keys.deleteKey && caretIndex < static_cast<int32_t>(text.size())) {
        text.erase(static_cast<size_t>(caretIndex), 1);
        // The index stays the same but another glyph now stands there, so the caret is measured
        // again.
        MoveCaret(0, true);
    }
    if (IsVirtualKeyDown(VK_ESCAPE)) {
        // Restored before EndEdit for the callback's sake; the return matters because that
        // callback may have deleted the field.
        text = savedText;
        EndEdit();
        return;
    }

    const char c = static_cast<char>(keys.character);
    if (!c)
        return;
    if (IsCharAllowed(c)) {
        // Tested before the insertion: with maxLength 3, "ab" takes another character and "abc"
        // does not. A limit of 0 refuses all typing.
        if (maxLength >= 0 && static_cast<int32_t>(text.size()) >= maxLength)
            return;
        // Leaves room for the new character and one '8' beyond the widest line last drawn. With
        // wrap 100, a character 8 wide and an '8' 7 wide, the line may be up to just under 85.
        if (HasFlags(EDIT_WIDTH_LIMIT) &&
            !(wrap - font->GetCharWidth(0, c) - font->GetCharWidth(0, '8') > widestLineDrawn_))
            return;
        // Measures the text as it is, without the new character: for a measure width of 200, a
        // text 179 wide still accepts one and a text 180 wide does not.
        if (measureFont && !(measureFont->GetTextWidth(text.c_str(), 0) < measureWidth - kMeasureMargin))
            return;
        // The text changes before the caret moves, because MoveCaret lays out the current text and
        // can only find an index that exists in it.
        text.insert(static_cast<size_t>(caretIndex), 1, c);
        MoveCaret(+1, true);
    } else if (c == kBackspace && caretIndex > 0) {
        text.erase(static_cast<size_t>(caretIndex - 1), 1);
        MoveCaret(-1, true);
    } else if (c == kEnter && HasFlags(EDIT_ENTER_ENDS)) {
        EndEdit();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Edit field: the caret
// ---------------------------------------------------------------------------------------------------------------

uint32_t cInterfaceEditText::OnGlyphPlaced(void*, void* data)
{
    const auto* position = static_cast<const FontGlyphPosition*>(data);
    // Positions become relative to the field, and the index is the distance from the start of the
    // string. That holds only while the font walks this very buffer, so text must not change
    // during a layout.
    reports_.push_back({position->x - x, position->y - y, static_cast<int32_t>(position->character - text.c_str()),
                        position->lineNumber});
    return 0;
}

void cInterfaceEditText::Measure()
{
    // Cleared even without a font, so that callers find an empty list and not the reports of an
    // earlier text.
    reports_.clear();
    if (!font)
        return;
    TFunctor* previous = font->glyphCallback;
    font->glyphCallback = glyphCallback_;
    DrawLines(x, y);
    // Put back at once; left installed, the callback would keep the next Render from drawing and
    // from taking input.
    font->glyphCallback = previous;
}

void cInterfaceEditText::TakeCaret(const GlyphReport& report)
{
    // The report lies inside reports_, which ScrollToCaret may refill through Measure. All four
    // values are therefore copied first, and the report must not be read after that call.
    caretIndex = report.index;
    caretLine = report.line;
    caretX = report.x;
    caretY = report.y;
    ScrollToCaret();
    RestartCaretPulse();
}

void cInterfaceEditText::MoveCaret(int32_t delta, bool force)
{
    Measure();
    // An unplaced caret of -1 counts as 0, so a delta of 1 leads to index 1.
    const int32_t target = std::max(caretIndex, 0) + delta;
    const auto found = std::find_if(reports_.begin(), reports_.end(),
                                    [&](const GlyphReport& report) { return report.index == target; });
    if (found != reports_.end()) {
        TakeCaret(*found);
        return;
    }
    if (!force)
        return;
    // Forced past what the layout reported (no font, or an index off the text): the nearest end.
    if (reports_.empty()) {
        // With no layout only the index can be kept valid: target 9 in a text of 5 characters
        // becomes 5.
        caretIndex = std::clamp(target, 0, static_cast<int32_t>(text.size()));
        caretX = caretY = 0.0f;
        caretLine = 0;
        return;
    }
    // Left at index 0 asks for -1 and gets the first report; Right at the end of "abc" asks for 4
    // and gets the last one, index 3, so the caret stays put at both ends.
    TakeCaret(target <= 0 ? reports_.front() : reports_.back());
}

void cInterfaceEditText::PlaceCaretAt(float atX, float atY, bool force)
{
    if (atX < 0.0f) {
        const MouseRecord& mouse = GetGlobalScope().inputState.GetMouse();
        atX = mouse.x;
        atY = mouse.y;
    }
    Measure();
    const float px = atX - x;
    const float py = atY - y;
    const GlyphReport* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const GlyphReport& report : reports_) {
        // Only glyphs that start at or before the point, in both directions, are candidates. With
        // glyphs at x 0, 10 and 20 a press at 19 takes the one at 10, and the caret goes in front
        // of it.
        if (report.x > px || report.y > py)
            continue;
        const float distance = (px - report.x) * (px - report.x) + (py - report.y) * (py - report.y);
        if (distance < best) {
            best = distance;
            nearest = &report;
        }
    }
    if (nearest) {
        TakeCaret(*nearest);
        return;
    }
    // A point left of or above the first glyph matches nothing; the caret then keeps its index, or
    // goes to 0 if it had none.
    if (force)
        MoveCaret(0, true);
}

void cInterfaceEditText::ScrollToCaret()
{
    int32_t shift = 0;
    if (caretLine < firstVisibleLine)
        shift = caretLine - firstVisibleLine;
    else if (caretLine > lastVisibleLine)
        shift = caretLine - lastVisibleLine;
    if (!shift)
        return;
    firstVisibleLine += shift;
    lastVisibleLine += shift;
    // The window moved, so the caret sits elsewhere on the screen.
    Measure();
    for (const GlyphReport& report : reports_)
        if (report.index == caretIndex) {
            caretX = report.x;
            caretY = report.y;
            caretLine = report.line;
            break;
        }
}

void cInterfaceEditText::RestartCaretPulse()
{
    GlobalScope* scope = GlobalScopeOrNull();
    // Render colours the caret from this same pulse, so resetting it starts the blink afresh
    // whenever the caret is placed.
    if (scope && scope->interfaceRoot)
        scope->interfaceRoot->pulses[2].Reset();
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Text pane
// ---------------------------------------------------------------------------------------------------------------

cInterfaceTextPane::cInterfaceTextPane(cInterfaceObject* parentObject, const char* initialText, Font* textFont,
                                       float paneWidth, float paneHeight, uint32_t textColour, uint32_t align,
                                       uint32_t paneFlags)
    : cInterfaceObject(parentObject)
{
    flags = paneFlags;
    if (paneFlags & PANE_EDIT_FIELD)
        textObject = new cInterfaceEditText(initialText, textFont, paneWidth, textColour, align, nullptr);
    else
        textObject = new cInterfaceText(initialText, textFont, paneWidth, textColour, align);
    textObject->width = ScaledX(paneWidth);
    textObject->height = ScaledY(paneHeight);
    textObject->SetEditing(false);
    // Goes to the text object's flag word, not the pane's: both families reuse the same bits,
    // 0x800 being PANE_EDIT_FIELD here and EDIT_FILE_NAME there. A press that starts an edit then
    // puts the caret where it hit, not at the end.
    textObject->flags |= EDIT_CARET_AT_MOUSE;
    width = textObject->width;
    height = textObject->height;
    // Without a bar the text keeps its default window, so no line is cut off by the pane's height.
    if (paneHeight <= 0.0f || !(paneFlags & (PANE_SOLID_SCROLL_BAR | PANE_TEXTURED_SCROLL_BAR)))
        return;
    const float advance = textObject->LineAdvance();
    // Whole lines only: a height of 100 with an advance of 18 gives 5. Without a font the advance
    // is 0, and 1 avoids the division.
    const float visible = advance > 0.0f ? std::floor(paneHeight / advance) : 1.0f;
    // With both bar flags set, the textured one wins.
    if (paneFlags & PANE_TEXTURED_SCROLL_BAR)
        scrollBar = new cInterfaceScrollBarVerticalTextured(this, 1.0f, visible, 0.0f, paneHeight, nullptr);
    else
        scrollBar = new cInterfaceScrollBarVerticalSolid(this, 1.0f, visible, 0.0f, paneHeight, nullptr,
                                                         kSolidScrollBarWidth);
    scrollBar->SetValueListener(new TSpecificFunctor<cInterfaceTextPane>(this, &cInterfaceTextPane::OnScrollBarMoved));
    scrollBar->drawOffsetX = ScaledX(kScrollBarOffsetX);
    scrollBar->drawOffsetY = ScaledY(kScrollBarOffsetY);
    scrollBar->SetLength(ScaledY(paneHeight + kScrollBarExtraLength));
    // Nothing has been drawn yet, so the line count is still 0 and the range starts at 1; Render
    // sets the real one.
    scrollBar->SetRange(static_cast<float>(std::max<int32_t>(1, textObject->lineCount)), -1.0f, -1.0f);
}

cInterfaceTextPane::~cInterfaceTextPane()
{
    delete textObject;
    delete scrollBar;
}

cInterfaceEditText* cInterfaceTextPane::GetEditField() const
{
    // The cast relies on the flag that chose the type in the constructor, so PANE_EDIT_FIELD must
    // not be switched on later in a pane built with plain text.
    return HasFlags(PANE_EDIT_FIELD) ? static_cast<cInterfaceEditText*>(textObject) : nullptr;
}

uint32_t cInterfaceTextPane::OnScrollBarMoved(void*, void*)
{
    if (scrollBar)
        firstLine = static_cast<int32_t>(scrollBar->value);
    return 0;
}

void cInterfaceTextPane::Render(float atX, float atY)
{
    x = atX;
    y = atY;
    if (scrollBar) {
        // The bar goes first, so a move it reports while rendering reaches firstLine before the
        // text window is set from it.
        scrollBar->Render(atX, atY);
        textObject->firstVisibleLine = firstLine;
        textObject->lastVisibleLine = firstLine + static_cast<int32_t>(scrollBar->visible);
    }
    textObject->Render(atX + textOffsetX, atY);
    if (!scrollBar)
        return;
    // An edit field may have scrolled to its caret.
    firstLine = textObject->firstVisibleLine;
    // Taken after the text has drawn, since typing and wrapping can change the number of lines
    // from frame to frame.
    scrollBar->SetRange(static_cast<float>(std::max<int32_t>(1, textObject->lineCount)), -1.0f, -1.0f);
    scrollBar->SetValue(static_cast<float>(firstLine), VALUE_SILENT);
}
