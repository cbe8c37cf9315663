// Sliders: the value's range and clamping, the end areas and the wheel, drags with their undo record, and the
// angled forms' label and number.
//
// Index:
//   [SECTION] The slider
//   [SECTION] Vertical and horizontal
//   [SECTION] Angled forms
#include "ui/interface_slider.h"

#include <cmath>
#include <cstdio>

#include "core/global_scope.h"
#include "core/input_state.h"
#include "core/screen_geometry.h"
#include "core/screen_scale.h"
#include "core/script.h"
#include "core/undo_manager.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "platform/log/debug_log.h"
#include "ui/interface_fonts.h"
#include "ui/interface_sprite.h"

namespace {

// A missing sprite counts as size 0, so the geometry below still works out when a lookup gives
// null; the travel is then simply not shortened.
float WidthOf(const Sprite* sprite)
{
    return sprite ? static_cast<float>(sprite->GetWidth()) : 0.0f;
}

float HeightOf(const Sprite* sprite)
{
    return sprite ? static_cast<float>(sprite->GetHeight()) : 0.0f;
}

bool MouseIn(const RectF& area)
{
    // S_OK is zero, so the result has to be compared; used directly as a bool it would read the
    // wrong way round.
    return PointInRect(-1.0f, -1.0f, area) == S_OK;
}

// A real of the current block when it is there, scaled for the screen unless the script was made for it.
bool ReadScaledX(Script& script, const char* key, float* out)
{
    // The caller's reporting setting is saved here and put back right after the read, before
    // either return, so an absent optional key stays quiet and later reads report as they did.
    const bool report = script.GetReportMissing();
    script.SetReportMissing(false);
    float read = 0.0f;
    const bool found = script.GetFloat(key, read);
    script.SetReportMissing(report);
    if (!found)
        return false;
    *out = script.IsResolutionSpecific() ? read : ScaledX(read);
    // Reached only when the key was found; otherwise *out is left as it was, so a caller's default
    // survives.
    return true;
}

// One wheel move is worth this many steps: with a step of 1, a value of 50 goes to 60 or 40.
constexpr int kWheelSteps = 10;

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The slider
// ---------------------------------------------------------------------------------------------------------------

cInterfaceSlider::cInterfaceSlider(cInterfaceObject* parentObject, float min, float max, float initialValue,
                                   float pixels, const char* toolTip, uint32_t sliderFlags)
    : cInterfaceControl(initialValue, toolTip), pixelLength(pixels), minimum(min), maximum(max), range(max - min)
{
    parent = parentObject;
    flags = sliderFlags;
    if (value > maximum)
        value = maximum;
    // The lower limit is tested last, so it wins if the limits cross: a minimum of 10 and a
    // maximum of 0 turn 5 into 0 and then into 10. SetValue keeps the same order.
    if (value < minimum)
        value = minimum;
}

void cInterfaceSlider::HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter)
{
    // The parameter is the address of a 32-bit state, so it is tested for null before it is read.
    // The return keeps the refused message from the control's handler even where the assertion
    // lets execution go on.
    if (message == MSG_STATE_CHANGED && parameter && *reinterpret_cast<const int32_t*>(parameter) == 2) {
        ASSERT_AT(false, "InterfaceSlider", 36);
        return;
    }
    cInterfaceControl::HandleMessage(sender, message, parameter);
}

void cInterfaceSlider::SetValue(float newValue, uint32_t valueFlags)
{
    // Written so that a range given upside down still ends within both limits.
    if (newValue > maximum)
        newValue = maximum;
    if (newValue < minimum)
        newValue = minimum;
    // Drags, end-area steps and wheel moves all arrive here, so none of them checks the limits
    // itself.
    cInterfaceControl::SetValue(newValue, valueFlags);
}

void cInterfaceSlider::OnRelease()
{
    // The scope is fetched in the form that may be null: without a scope or an undo manager the
    // release still completes and only the record is dropped.
    GlobalScope* scope = GlobalScopeOrNull();
    if (scope && scope->undoManager)
        scope->undoManager->AddAction(new cControlSetAction(this, value, valueAtPress, 0), false);
}

bool cInterfaceSlider::ReadScript(const char* blockName, Script& script)
{
    script.RewindBlock();
    if (!script.EnterNode(blockName))
        return false;
    float pixels = 0.0f;
    // The call is virtual, and the vertical and horizontal forms take off the collision sprite's
    // extent. The script therefore gives the whole track, not the travel. Without the key the
    // present travel stays and the block still counts as read.
    if (ReadScaledX(script, "PixelLength", &pixels))
        SetPixelLength(pixels);
    return script.LeaveNode();
}

void cInterfaceSlider::SetPixelLength(float pixels)
{
    pixelLength = pixels;
}

// Only the pointers change here; pixelLength keeps the travel worked out from the earlier
// collision sprite until SetPixelLength runs again.
void cInterfaceSlider::SetSprites(Sprite* thumb, Sprite* collision)
{
    if (thumb)
        thumbSprite = thumb;
    if (collision)
        collisionSprite = collision;
}

float cInterfaceSlider::Position() const
{
    // range is stored apart from minimum and maximum, so code that assigns new limits has to set
    // it as well. The zero test avoids a division by zero when both limits are equal.
    return range != 0.0f ? (value - minimum) / range : 0.0f;
}

void cInterfaceSlider::DragBy(float distance)
{
    // A track without travel cannot be dragged along.
    float dragged = valueAtPress;
    // The distance counts from the press, not from the last move, so rounding does not build up
    // and a pointer that overshoots an end picks the thumb up again at the same place. With a
    // range of 100, a travel of 200 and 40 at the press, 30 pixels give 40 + 15 = 55.
    if (pixelLength > 0.0f)
        dragged += distance / pixelLength * range;
    // Truncation comes before the clamp in SetValue, so a limit that is not whole can still become
    // the value: 3.7 becomes 3, and a maximum of 2.5 then makes it 2.5.
    if (HasFlags(SLIDER_WHOLE_NUMBERS))
        dragged = std::trunc(dragged);
    SetValue(dragged, 0);
}

void cInterfaceSlider::HandleSteps(const float* backArea, const float* forwardArea, const float* wheelArea)
{
    // Leaves before Update as well, so a disabled slider follows no press at all.
    if (HasFlags(OBJ_DISABLED))
        return;
    GlobalScope& scope = GetGlobalScope();
    InputState& input = scope.inputState;
    // While the thumb is dragged the end areas stay quiet: a step would also let go of the drag's focus.
    if (HasFlags(SLIDER_END_AREAS) && pressState == PRESS_IDLE && input.GetLeftButton().pulse) {
        const auto id = static_cast<uint32_t>(objectId);
        const RectF back{backArea[0], backArea[1], backArea[2], backArea[3]};
        const RectF forward{forwardArea[0], forwardArea[1], forwardArea[2], forwardArea[3]};
        // The pointer is tested first, so focus is asked for only over an end area. It is held
        // just for the one step and given back at once; if it is refused, the value stays.
        if (MouseIn(back) && scope.focusManager.TakeFocus(id)) {
            StepDown(1);
            scope.focusManager.ReleaseFocus(id);
        } else if (MouseIn(forward) && scope.focusManager.TakeFocus(id)) {
            StepUp(1);
            scope.focusManager.ReleaseFocus(id);
        }
    }
    // The wheel needs neither focus nor SLIDER_END_AREAS, only the pointer over the track.
    if (MouseIn(RectF{wheelArea[0], wheelArea[1], wheelArea[2], wheelArea[3]})) {
        if (input.GetWheel() == WHEEL_BACK)
            SetValue(value - kWheelSteps * step, 0);
        else if (input.GetWheel() == WHEEL_FORWARD)
            SetValue(value + kWheelSteps * step, 0);
    }
    // Stands outside the tests above, so an enabled slider gets its update wherever the pointer
    // is.
    Update();
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Vertical and horizontal
// ---------------------------------------------------------------------------------------------------------------

cInterfaceSliderVertical::cInterfaceSliderVertical(cInterfaceObject* parentObject, float min, float max,
                                                   float initialValue, float pixels, const char* toolTip,
                                                   uint32_t sliderFlags)
    : cInterfaceSlider(parentObject, min, max, initialValue, pixels, toolTip, sliderFlags)
{
    thumbSprite = FindInterfaceSprite("VUSlider");
    collisionSprite = FindInterfaceSprite("VUSliderColl");
    width = WidthOf(collisionSprite);
    height = HeightOf(collisionSprite);
    // Has to follow the sprite lookup, because the travel depends on the collision sprite's
    // height. It replaces the unscaled length that the base constructor stored.
    SetPixelLength(ScaledY(pixels));
}

void cInterfaceSliderVertical::SetPixelLength(float pixels)
{
    // A track of 120 with a sprite 20 high leaves a travel of 100: the thumb's top runs from 0 to
    // 100 and its lower edge just reaches 120.
    cInterfaceSlider::SetPixelLength(pixels - HeightOf(collisionSprite));
}

void cInterfaceSliderVertical::Render(float atX, float atY)
{
    x = atX;
    // The travel is turned over because screen y grows downward. With atY 50 and a travel of 100,
    // a position of 0.25 gives 125, and a position of 1 gives 50. The field keeps its fraction;
    // only the drawn thumb is truncated.
    y = atY + pixelLength - Position() * pixelLength;
    if (thumbSprite)
        thumbSprite->Draw(atX, std::trunc(y), kWhiteColour);
    // Comes after x and y are set, since the end areas are cut at the thumb. A value changed here
    // moves the thumb at the next Render.
    HandleInput(atX, atY);
}

void cInterfaceSliderVertical::HandleInput(float atX, float atY)
{
    // Above the thumb is larger.
    const float back[4] = {atX, y + height, atX + width, atY + pixelLength + HeightOf(collisionSprite)};
    // Both end areas stop at the thumb, so a click on the thumb itself does not step the value.
    // The four numbers are left, top, right and bottom.
    const float forward[4] = {atX, atY, atX + width, y};
    const float wheel[4] = {atX, atY, atX + width, atY + pixelLength + height};
    HandleSteps(back, forward, wheel);
}

void cInterfaceSliderVertical::Drag(float, float mouseY)
{
    // Moving up lowers mouseY, so the difference is reversed to raise the value: from 300 to 280
    // is a distance of +20.
    DragBy(pressY - mouseY);
}

cInterfaceSliderHorizontal::cInterfaceSliderHorizontal(cInterfaceObject* parentObject, float min, float max,
                                                       float initialValue, float pixels, const char* toolTip,
                                                       uint32_t sliderFlags)
    : cInterfaceSlider(parentObject, min, max, initialValue, pixels, toolTip, sliderFlags)
{
    thumbSprite = FindInterfaceSprite("VUSliderVert");
    collisionSprite = FindInterfaceSprite("VUSliderVertColl");
    // Needs the collision sprite set above. Unlike the vertical form, width and height are left
    // for Render to fill.
    SetPixelLength(ScaledX(pixels));
}

cInterfaceSliderHorizontal::cInterfaceSliderHorizontal(cInterfaceObject* parentObject, float min, float max,
                                                       float initialValue, float pixels, const char* toolTip,
                                                       uint32_t sliderFlags, const char* thumbName)
    : cInterfaceSlider(parentObject, min, max, initialValue, pixels, toolTip, sliderFlags)
{
    thumbSprite = FindInterfaceSprite(thumbName);
    // With one sprite for both roles, the drawn thumb's width is also what shortens the travel.
    collisionSprite = thumbSprite;
    SetPixelLength(ScaledX(pixels));
}

void cInterfaceSliderHorizontal::SetPixelLength(float pixels)
{
    cInterfaceSlider::SetPixelLength(pixels - WidthOf(collisionSprite));
}

void cInterfaceSliderHorizontal::Render(float atX, float atY)
{
    // Whole pixels along the track; the end areas use this same x, so they meet the thumb where it
    // is drawn.
    x = atX + std::trunc(Position() * pixelLength);
    // The halving is done in integers to keep the offset whole: a sprite 15 high starts 7 above
    // the centre line.
    y = atY - static_cast<float>(static_cast<int32_t>(HeightOf(thumbSprite)) / 2);
    if (thumbSprite)
        thumbSprite->Draw(x, y, kWhiteColour);
    // Taken afresh each frame, before HandleInput needs them, so a sprite changed through
    // SetSprites counts from the next Render.
    width = WidthOf(collisionSprite);
    height = HeightOf(collisionSprite);
    HandleInput(atX, atY);
}

void cInterfaceSliderHorizontal::HandleInput(float atX, float atY)
{
    const float top = atY - height / 2.0f;
    const float back[4] = {atX, top, x, top + height};
    // Travel plus thumb width is the whole track. With atX 0, a travel of 180, a width of 20 and
    // the thumb at 90, the back area is 0 to 90 and the forward area 110 to 200.
    const float forward[4] = {x + width, top, atX + pixelLength + width, top + height};
    const float wheel[4] = {atX, top, atX + pixelLength + width, top + height};
    HandleSteps(back, forward, wheel);
}

void cInterfaceSliderHorizontal::Drag(float mouseX, float)
{
    DragBy(mouseX - pressX);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Angled forms
// ---------------------------------------------------------------------------------------------------------------

cInterfaceSliderHorizontalAngledLeft::cInterfaceSliderHorizontalAngledLeft(
    cInterfaceObject* parentObject, float min, float max, float initialValue, float pixels, const char* toolTip,
    const char* labelText, uint32_t sliderFlags, uint32_t digitCount)
    : cInterfaceSliderHorizontalAngledLeft(parentObject, min, max, initialValue, pixels, toolTip, labelText,
                                           sliderFlags, digitCount, "ScrollBarHorizLeft")
{
}

// Only the label's pointer is kept, so the text has to outlive the slider.
cInterfaceSliderHorizontalAngledLeft::cInterfaceSliderHorizontalAngledLeft(
    cInterfaceObject* parentObject, float min, float max, float initialValue, float pixels, const char* toolTip,
    const char* labelText, uint32_t sliderFlags, uint32_t digitCount, const char* thumbName)
    : cInterfaceSliderHorizontal(parentObject, min, max, initialValue, pixels, toolTip, sliderFlags, thumbName),
      label(labelText), digits(digitCount)
{
}

bool cInterfaceSliderHorizontalAngledLeft::ReadScript(const char* blockName, Script& script)
{
    script.RewindBlock();
    if (!script.EnterNode(blockName))
        return false;
    // The result is ignored because the key is optional; textOffsetX then keeps its value.
    ReadScaledX(script, "TextOffX", &textOffsetX);
    // The block is left first because the slider's reading rewinds and enters the same block
    // itself.
    script.LeaveNode();
    return cInterfaceSlider::ReadScript(blockName, script);
}

void cInterfaceSliderHorizontalAngledLeft::FormatNumber(char* text, size_t size) const
{
    // Digits beyond what a float's whole part can need would only pad.
    const int width = static_cast<int>(digits > 16 ? 16 : digits);
    // The sign is dropped and the width is only a minimum: -7.9 with three digits prints "007",
    // while 1234 with two digits prints in full.
    std::snprintf(text, size, "%0*d", width, static_cast<int>(std::fabs(std::trunc(value))));
}

float cInterfaceSliderHorizontalAngledLeft::TextY(float rise, float lineHeight) const
{
    // Rounded to the nearest whole pixel, so a height of 15 gives 8. Both height and trackY_ come
    // from Render, which has to run first.
    const float half = std::floor(height * 0.5f + 0.5f);
    // A larger rise gives a larger y: a centre line of 100, a half of 8, a rise of 4 and a line
    // height of 20 give 92.
    return trackY_ + half + rise - lineHeight;
}

float cInterfaceSliderHorizontalAngledLeft::DrawTexts(float cursor, bool leftward)
{
    const float g1 = ScaledX(1.0f);
    const float g2 = ScaledX(2.0f);
    Font* labelFont = FindInterfaceFont("Goth_15pt");
    Font* numberFont = FindInterfaceFont("Goth_small_counter");
    // A null or empty label, or a missing font, draws nothing and leaves the cursor alone, so the
    // number takes the label's place.
    if (label && *label && labelFont) {
        const float drawn = labelFont->DrawText(cursor, TextY(2.0f * g2, labelFont->lineHeight), label, kWhiteColour,
                                                leftward ? FONT_RIGHT : 0);
        // Leftward, the cursor passes the text and a gap to the left: from 100, a label 30 wide
        // and a gap of 2 give 68. The label thus stays nearest the track and the number lies
        // beyond it.
        cursor += leftward ? -(drawn + g2) : drawn + g1;
    }
    if (numberFont) {
        char number[32];
        FormatNumber(number, sizeof(number));
        // The colour comes from a virtual call, which is how the pan form tints the number without
        // its own drawing code.
        const float drawn = numberFont->DrawText(cursor, TextY(g2, numberFont->lineHeight), number, GetValueColour(),
                                                 leftward ? FONT_RIGHT : 0);
        cursor += leftward ? -(drawn + g2) : drawn + g2;
    }
    return cursor;
}

void cInterfaceSliderHorizontalAngledLeft::Render(float atX, float atY)
{
    // Draws the thumb, sets height and handles input, so the number written below already shows a
    // value changed in this frame.
    cInterfaceSliderHorizontal::Render(atX, atY);
    trackY_ = atY;
    // Thumb width plus travel is the track's full length, so the text starts just past its right
    // end.
    DrawTexts(atX + textOffsetX + WidthOf(thumbSprite) + pixelLength + ScaledX(1.0f), false);
}

cInterfaceSliderHorizontalAngledRight::cInterfaceSliderHorizontalAngledRight(
    cInterfaceObject* parentObject, float min, float max, float initialValue, float pixels, const char* toolTip,
    const char* labelText, uint32_t sliderFlags, uint32_t digitCount)
    : cInterfaceSliderHorizontalAngledLeft(parentObject, min, max, initialValue, pixels, toolTip, labelText,
                                           sliderFlags, digitCount, "ScrollBarHorizRight")
{
}

void cInterfaceSliderHorizontalAngledRight::Render(float atX, float atY)
{
    cInterfaceSliderHorizontal::Render(atX, atY);
    trackY_ = atY;
    // textOffsetX is subtracted here, so a positive offset moves the text away from the track, as
    // in the left form.
    DrawTexts(atX - textOffsetX - ScaledX(2.0f), true);
}

void cInterfaceSliderHorizontalAngledLeftPan::Render(float atX, float atY)
{
    cInterfaceSliderHorizontal::Render(atX, atY);
    trackY_ = atY;
    // The cursor is kept because the letter goes directly after the number.
    const float cursor = DrawTexts(atX + textOffsetX + WidthOf(thumbSprite) + pixelLength + ScaledX(1.0f), false);
    Font* labelFont = FindInterfaceFont("Goth_15pt");
    // Values from -1 to 1 count as centred and get no letter.
    if (labelFont && std::fabs(value) > 1.0f)
        labelFont->DrawText(cursor, TextY(2.0f * ScaledX(2.0f), labelFont->lineHeight), value < 0.0f ? "L" : "R",
                            kWhiteColour, 0);
}

uint32_t cInterfaceSliderHorizontalAngledLeftPan::GetValueColour() const
{
    // The strength of the two channels that fade: full at 0 and falling as the value moves away to
    // either side.
    float fade = (1.0f - std::fabs(value) * 0.01f) * 255.0f;
    // Beyond 100 either way the colour stays at its deepest.
    if (fade < 0.0f)
        fade = 0.0f;
    if (fade > 255.0f)
        fade = 255.0f;
    const auto c = static_cast<uint32_t>(fade);
    // Blue stays full while red and green fade: -50 gives 127 for both, so 0xFF7F7FFF.
    if (value < 0.0f)
        return 0xFF000000u | (c << 16) | (c << 8) | 0xFFu;
    // Zero also comes here and gives plain white, since nothing has faded yet.
    return 0xFFFF0000u | (c << 8) | c;
}
