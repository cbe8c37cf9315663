// Scroll bars: the value's range and the thumb's place, paging and drags, and the solid, textured and backed
// forms.
//
// Index:
//   [SECTION] The range and the thumb
//   [SECTION] Input
//   [SECTION] Solid forms
//   [SECTION] Textured forms
//   [SECTION] Backed forms
#include "ui/interface_scroll_bar.h"

#include <algorithm>
#include <cmath>

#include "core/app_settings.h"
#include "core/global_scope.h"
#include "core/input_state.h"
#include "core/screen_geometry.h"
#include "gfx/batch_renderer.h"
#include "gfx/sprite.h"
#include "platform/log/debug_log.h"
#include "ui/interface_sprite.h"

namespace {

float WidthOf(const Sprite* sprite)
{
    return sprite ? static_cast<float>(sprite->GetWidth()) : 0.0f;
}

float HeightOf(const Sprite* sprite)
{
    return sprite ? static_cast<float>(sprite->GetHeight()) : 0.0f;
}

bool MouseIn(const float* area)
{
    return PointInRect(-1.0f, -1.0f, RectF{area[0], area[1], area[2], area[3]}) == S_OK;
}

// The textured thumbs and backs sit on even pixels.
float EvenPixel(float v)
{
    // Goes to the next even number above v, even when v is even already: 10 and 11 both give 12.
    return 2.0f * (1.0f + std::floor(v / 2.0f));
}

constexpr float kMinimumPressSize = 16.0f;

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The range and the thumb
// ---------------------------------------------------------------------------------------------------------------

cInterfaceScrollBar::cInterfaceScrollBar(cInterfaceObject* parentObject, float totalItems, float visibleItems,
                                         float initialValue, float pixels, const char* toolTip)
    : cInterfaceControl(initialValue, toolTip), length(pixels), total(totalItems), visible(visibleItems)
{
    parent = parentObject;
    // The base took the starting value as given. This brings it into 0 .. UpperLimit, which needs
    // total and visible to be set first.
    SetValue(initialValue, VALUE_SILENT);
}

float cInterfaceScrollBar::UpperLimit() const
{
    // The highest first item that still fills the view: 50 items with 8 visible give 42, while 5
    // items with 8 visible give 0, so nothing scrolls.
    return std::max(0.0f, total - visible);
}

void cInterfaceScrollBar::SetValue(float newValue, uint32_t valueFlags)
{
    // std::min returns its first argument when the comparison with NaN fails, so NaN survives to
    // the next test, which is negated to catch it. With the arguments swapped, NaN would turn into
    // the upper limit.
    newValue = std::min(newValue, UpperLimit());
    if (!(newValue >= 0.0f)) // NaN too
        newValue = 0.0f;
    cInterfaceControl::SetValue(newValue, valueFlags);
}

void cInterfaceScrollBar::SetLength(float pixels)
{
    length = pixels;
    SetValue(value, 0);
}

float cInterfaceScrollBar::GetMinThumbLength() const
{
    return std::max(width, height);
}

void cInterfaceScrollBar::SetRange(float totalItems, float newValue, float visibleItems)
{
    // -1 leaves a setting as it is. The counts are stored first so that a new value is clamped
    // against the new range. With a newValue of -1 the old one is not clamped: 40 stays 40 under a
    // new total of 10 until ClampToEnd or another SetValue.
    if (totalItems != -1.0f)
        total = totalItems;
    if (visibleItems != -1.0f)
        visible = visibleItems;
    if (newValue != -1.0f)
        SetValue(newValue, 0);
}

void cInterfaceScrollBar::SetFraction(float f)
{
    ASSERT_AT(f >= 0.0f && f <= 1.0f, "InterfaceScrollbar", 70);
    // The fraction is of all the items, not of the scrollable part: with 100 items and 20 visible,
    // 0.5 gives 50, and everything from 0.8 up ends at 80.
    SetValue(f * total, 0);
}

bool cInterfaceScrollBar::ClampToEnd()
{
    // True means the view reached past the last item and the value was sent back: value 40 with 8
    // visible of 30 goes to 22. A negative end, when all items fit, becomes 0 in SetValue.
    if (value + visible <= total)
        return false;
    SetValue(total - visible, 0);
    return true;
}

void cInterfaceScrollBar::ScrollBy(float delta)
{
    SetValue(std::min(value + delta, total - visible), 0);
}

void cInterfaceScrollBar::GetThumbExtent(float origin, float* position, float* thumbLength) const
{
    *position = origin;
    *thumbLength = std::max(0.0f, length);
    // The outputs keep the defaults set above: a thumb at the origin that fills whatever length
    // there is. This also keeps a total of 0 out of the division.
    if (total <= 0.0f || length <= 0.0f)
        return;
    // The thumb is to the track as the visible items are to the total: 20 of 100 on a 200 pixel
    // track gives 40. The minimum raises a short thumb first, and the track's length caps it last.
    const float proportional = visible / total * length;
    *thumbLength = std::min(length, std::max(proportional, GetMinThumbLength()));
    const float upper = UpperLimit();
    // Value 40 of a limit of 80 puts that 40 pixel thumb halfway along its 160 pixels of travel,
    // 80 past the origin. The value is capped again because SetRange can leave it above the limit,
    // which would push the thumb off the track.
    if (upper > 0.0f)
        *position = origin + std::min(value, upper) / upper * (length - *thumbLength);
}

float cInterfaceScrollBar::ScaleForMinThumb(float v) const
{
    if (total <= 0.0f)
        return v;
    const float proportional = visible / total * length;
    if (proportional <= 0.0f)
        return v;
    // Stretches v by as much as the minimum enlarged the thumb: a proportional length of 4 raised
    // to 16 gives a factor of 4, so 10 becomes 40. A thumb that needs no raising leaves v alone.
    return v * std::max(1.0f, GetMinThumbLength() / proportional);
}

float cInterfaceScrollBar::UnscaleForMinThumb(float v) const
{
    if (total <= 0.0f)
        return v;
    const float proportional = visible / total * length;
    if (proportional <= 0.0f)
        return v;
    // The inverse of ScaleForMinThumb with the same early exits: under that factor of 4, 40
    // becomes 10 again.
    return v / std::max(1.0f, GetMinThumbLength() / proportional);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Input
// ---------------------------------------------------------------------------------------------------------------

void cInterfaceScrollBar::DragAlong(float distance, float thumbLength)
{
    const float upper = UpperLimit();
    const float travel = length - thumbLength;
    // A bar whose thumb fills the track has nowhere to go.
    if (upper <= 0.0f || travel <= 0.0f)
        return;
    // Works from the value at the press, not the current one, so the rounding of each step does
    // not add up. With 160 pixels of travel and a limit of 80, 33 pixels on from value 0 is 16.5,
    // floored to 16. SetValue handles overshoot at either end.
    SetValue(std::floor(valueAtPress + distance / travel * upper), 0);
}

void cInterfaceScrollBar::HandlePaging(const float* backArea, const float* forwardArea)
{
    // A disabled bar leaves before Update as well as before the paging.
    if (HasFlags(OBJ_DISABLED))
        return;
    GlobalScope& scope = GetGlobalScope();
    // While the thumb is dragged the track stays quiet: paging would also let go of the drag's focus.
    if (pressState == PRESS_IDLE && scope.inputState.GetLeftButton().pulse) {
        const auto id = static_cast<uint32_t>(objectId);
        // One press moves by one view: value 40 with 20 visible goes to 20 or 60, within the
        // limits. It needs the focus, which is given back at once because a page, unlike a drag,
        // is over within this call.
        if (MouseIn(backArea) && scope.focusManager.TakeFocus(id)) {
            SetValue(value - visible, 0);
            scope.focusManager.ReleaseFocus(id);
        } else if (MouseIn(forwardArea) && scope.focusManager.TakeFocus(id)) {
            SetValue(value + visible, 0);
            scope.focusManager.ReleaseFocus(id);
        }
    }
    Update();
}

float cInterfaceScrollBar::CrossMargin(float crossSize, bool vertical) const
{
    const GlobalScope* scope = GlobalScopeOrNull();
    float wanted = kMinimumPressSize;
    if (scope)
        wanted = vertical ? scope->resolution.ScaledX(wanted) : scope->resolution.ScaledY(wanted);
    // Half of what the bar lacks goes on each side, rounded down: a 9 pixel bar with 16 wanted
    // gets 3 on either side. A vertical bar is thin across x, hence ScaledX for it.
    return wanted > crossSize ? std::floor((wanted - crossSize) / 2.0f) : 0.0f;
}

void cInterfaceScrollBarVertical::HandleInputVertical(float atX, float atY)
{
    // The track before the thumb pages back and the track after it pages forward. y and height
    // must already hold the thumb's place from Render, while atY is the top of the whole track.
    const float back[4] = {atX, atY, atX + width, y};
    const float forward[4] = {atX, y + height, atX + width, atY + length};
    HandlePaging(back, forward);
}

void cInterfaceScrollBarVertical::Drag(float, float mouseY)
{
    float position = 0.0f;
    float thumbLength = 0.0f;
    GetThumbExtent(0.0f, &position, &thumbLength);
    DragAlong(mouseY - pressY, thumbLength);
}

void cInterfaceScrollBarHorizontal::HandleInputHorizontal(float atX, float atY)
{
    const float back[4] = {atX, atY, x, atY + height};
    const float forward[4] = {x + width, atY, atX + length, atY + height};
    HandlePaging(back, forward);
}

void cInterfaceScrollBarHorizontal::Drag(float mouseX, float)
{
    float position = 0.0f;
    float thumbLength = 0.0f;
    // Only the thumb's length is wanted, so the origin can be 0 and the position is dropped.
    GetThumbExtent(0.0f, &position, &thumbLength);
    DragAlong(mouseX - pressX, thumbLength);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Solid forms
// ---------------------------------------------------------------------------------------------------------------

cInterfaceScrollBarVerticalSolid::cInterfaceScrollBarVerticalSolid(cInterfaceObject* parentObject, float totalItems,
                                                                   float visibleItems, float initialValue,
                                                                   float pixels, const char* toolTip, float barWidth)
    : cInterfaceScrollBarVertical(parentObject, totalItems, visibleItems, initialValue, pixels, toolTip)
{
    width = barWidth;
    thumbColour = g_ColourLCD;
    trackColour = g_DarkColourLCD;
}

void cInterfaceScrollBarVerticalSolid::Render(float atX, float atY)
{
    x = atX;
    FillRect(atX, atY, width, length, trackColour);
    float thumbTop = atY;
    float thumbLength = 0.0f;
    GetThumbExtent(atY, &thumbTop, &thumbLength);
    FillRect(atX, thumbTop, width, thumbLength, thumbColour);
    // From here y and height describe the thumb and not the track, so the mouse tests and the
    // paging areas follow what was just drawn. Input runs last for that reason, and a value it
    // changes shows in the next Render.
    y = thumbTop;
    height = thumbLength;
    hitMarginX = CrossMargin(width, true);
    HandleInputVertical(atX, atY);
}

cInterfaceScrollBarHorizontalSolid::cInterfaceScrollBarHorizontalSolid(cInterfaceObject* parentObject,
                                                                       float totalItems, float visibleItems,
                                                                       float initialValue, float pixels,
                                                                       const char* toolTip, float barHeight)
    : cInterfaceScrollBarHorizontal(parentObject, totalItems, visibleItems, initialValue, pixels, toolTip)
{
    height = barHeight;
    thumbColour = g_ColourLCD;
    trackColour = g_DarkColourLCD;
}

void cInterfaceScrollBarHorizontalSolid::Render(float atX, float atY)
{
    y = atY;
    FillRect(atX, atY, length, height, trackColour);
    float thumbLeft = atX;
    float thumbLength = 0.0f;
    GetThumbExtent(atX, &thumbLeft, &thumbLength);
    FillRect(thumbLeft, atY, thumbLength, height, thumbColour);
    // x and width take the thumb's extent, while y and height stay the bar's own.
    x = thumbLeft;
    width = thumbLength;
    hitMarginY = CrossMargin(height, false);
    HandleInputHorizontal(atX, atY);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Textured forms
// ---------------------------------------------------------------------------------------------------------------

cInterfaceScrollBarVerticalTextured::cInterfaceScrollBarVerticalTextured(cInterfaceObject* parentObject,
                                                                         float totalItems, float visibleItems,
                                                                         float initialValue, float pixels,
                                                                         const char* toolTip)
    : cInterfaceScrollBarVertical(parentObject, totalItems, visibleItems, initialValue, pixels, toolTip)
{
    topSprite = FindInterfaceSprite("ScrollBarVertTop");
    middleSprite = FindInterfaceSprite("ScrollBarVertMiddle");
    bottomSprite = FindInterfaceSprite("ScrollBarVertBottom");
    width = WidthOf(topSprite);
}

void cInterfaceScrollBarVerticalTextured::SetSprites(const char* topName, const char* middleName,
                                                     const char* bottomName)
{
    topSprite = FindInterfaceSprite(topName);
    middleSprite = FindInterfaceSprite(middleName);
    bottomSprite = FindInterfaceSprite(bottomName);
    width = WidthOf(middleSprite);
}

float cInterfaceScrollBarVerticalTextured::GetMinThumbLength() const
{
    // The thumb must hold both end caps. height is left out because Render stores the drawn
    // thumb's length there.
    return std::max(width, HeightOf(topSprite) + HeightOf(bottomSprite));
}

void cInterfaceScrollBarVerticalTextured::Render(float atX, float atY)
{
    atX += drawOffsetX;
    atY += drawOffsetY;
    x = atX;
    y = atY;
    // If the block below is skipped, a height of 0 leaves no thumb to hit, and the whole track
    // counts as lying after it.
    height = 0.0f;
    // Without a total or without its sprites the bar has no thumb to draw or to drag.
    if (topSprite && middleSprite && bottomSprite && total > 0.0f) {
        float thumbTop = atY;
        float thumbLength = 0.0f;
        GetThumbExtent(atY, &thumbTop, &thumbLength);
        const float ends = HeightOf(topSprite) + HeightOf(bottomSprite);
        const float middle = std::max(0.0f, thumbLength - ends);
        // On a track shorter than the two caps the drawn thumb is longer than GetThumbExtent
        // allowed. With caps of 12 each, a length of 20 and atY 100 it would end at 124, so it
        // moves up by 4 to 96 and ends with the track.
        const float excess = thumbTop + middle + ends - (atY + length);
        if (excess > 0.0f)
            thumbTop -= excess;
        // Only the drawing moves to an even pixel; x keeps the unrounded place for the mouse
        // tests.
        const float drawX = EvenPixel(atX);
        // The pieces are drawn one pixel below thumbTop, and middleTop carries that pixel on so
        // they still join; the stored y leaves it out.
        const float middleTop = thumbTop + 1.0f + HeightOf(topSprite);
        topSprite->Draw(drawX, thumbTop + 1.0f, thumbColour);
        middleSprite->DrawSized(drawX, middleTop, WidthOf(middleSprite), middle, thumbColour);
        bottomSprite->Draw(drawX, middleTop + middle, thumbColour);
        y = thumbTop;
        height = middle + ends;
    }
    hitMarginX = CrossMargin(width, true);
    HandleInputVertical(atX, atY);
}

cInterfaceScrollBarHorizontalTextured::cInterfaceScrollBarHorizontalTextured(cInterfaceObject* parentObject,
                                                                             float totalItems, float visibleItems,
                                                                             float initialValue, float pixels,
                                                                             const char* toolTip)
    : cInterfaceScrollBarHorizontal(parentObject, totalItems, visibleItems, initialValue, pixels, toolTip)
{
    leftSprite = FindInterfaceSprite("ScrollBarHorizTop");
    middleSprite = FindInterfaceSprite("ScrollBarHorizMiddle");
    rightSprite = FindInterfaceSprite("ScrollBarHorizBottom");
    height = HeightOf(leftSprite);
}

float cInterfaceScrollBarHorizontalTextured::GetMinThumbLength() const
{
    return std::max(height, WidthOf(leftSprite) + WidthOf(rightSprite));
}

void cInterfaceScrollBarHorizontalTextured::Render(float atX, float atY)
{
    atX += drawOffsetX;
    atY += drawOffsetY;
    x = atX;
    y = atY;
    width = 0.0f;
    if (leftSprite && middleSprite && rightSprite && total > 0.0f) {
        float thumbLeft = atX;
        float thumbLength = 0.0f;
        GetThumbExtent(atX, &thumbLeft, &thumbLength);
        const float ends = WidthOf(leftSprite) + WidthOf(rightSprite);
        const float middle = std::max(0.0f, thumbLength - ends);
        const float excess = thumbLeft + middle + ends - (atX + length);
        if (excess > 0.0f)
            thumbLeft -= excess;
        const float middleLeft = thumbLeft + WidthOf(leftSprite);
        leftSprite->Draw(thumbLeft, atY, thumbColour);
        // The middle runs one pixel past its share, and the right cap is drawn afterwards over
        // that pixel. The stored width does not count it.
        middleSprite->DrawSized(middleLeft, atY, middle + 1.0f, HeightOf(middleSprite), thumbColour);
        rightSprite->Draw(middleLeft + middle, atY, thumbColour);
        x = thumbLeft;
        width = middle + ends;
    }
    hitMarginY = CrossMargin(height, false);
    HandleInputHorizontal(atX, atY);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Backed forms
// ---------------------------------------------------------------------------------------------------------------

cInterfaceScrollBarHorizBack::cInterfaceScrollBarHorizBack(cInterfaceObject* parentObject, float totalItems,
                                                           float visibleItems, float initialValue, float pixels,
                                                           const char* toolTip, float insetXPixels,
                                                           float insetYPixels)
    : cInterfaceScrollBarHorizontalTextured(parentObject, totalItems, visibleItems, initialValue,
                                            pixels - 2.0f * insetXPixels, toolTip),
      insetX(insetXPixels), insetY(insetYPixels)
{
    backLeft = FindInterfaceSprite("TrackScrollHorizLeft");
    backMiddle = FindInterfaceSprite("TrackScrollHorizMiddle");
    backRight = FindInterfaceSprite("TrackScrollHorizRight");
}

void cInterfaceScrollBarHorizBack::Render(float atX, float atY)
{
    if (backLeft && backMiddle && backRight) {
        // Adding the insets back to the inner length gives the full length passed to the
        // constructor: 200 pixels with an inset of 4 leave a 192 pixel track, and 10 pixel caps
        // leave 180 for the middle.
        const float middleWidth = 2.0f * insetX + length - WidthOf(backLeft) - WidthOf(backRight);
        backLeft->Draw(atX, atY, kWhiteColour);
        backMiddle->DrawSized(atX + WidthOf(backLeft), atY, std::max(0.0f, middleWidth), HeightOf(backMiddle),
                              kWhiteColour);
        backRight->Draw(atX + WidthOf(backLeft) + std::max(0.0f, middleWidth), atY, kWhiteColour);
    }
    // Comes after the backing so the thumb lies over it. The paging areas start from this inset
    // origin too.
    cInterfaceScrollBarHorizontalTextured::Render(atX + insetX, atY + insetY);
}

cInterfaceScrollBarVertBack::cInterfaceScrollBarVertBack(cInterfaceObject* parentObject, float totalItems,
                                                         float visibleItems, float initialValue, float pixels,
                                                         const char* toolTip, float insetXPixels, float endCapPixels,
                                                         const char* topName, const char* middleName,
                                                         const char* bottomName)
    : cInterfaceScrollBarVerticalTextured(parentObject, totalItems, visibleItems, initialValue,
                                          pixels - 2.0f * endCapPixels, toolTip),
      insetX(insetXPixels), endCap(endCapPixels)
{
    backTop = FindInterfaceSprite(topName ? topName : "TrackScrollVertTop");
    backMiddle = FindInterfaceSprite(middleName ? middleName : "TrackScrollVertMiddle");
    backBottom = FindInterfaceSprite(bottomName ? bottomName : "TrackScrollVertBottom");
}

void cInterfaceScrollBarVertBack::SetLength(float pixels)
{
    // Takes the outer length, as the constructor does, while the length member holds the inner
    // track. Passing that member back in would take off both end caps again.
    cInterfaceScrollBarVerticalTextured::SetLength(pixels - 2.0f * endCap);
}

void cInterfaceScrollBarVertBack::Render(float atX, float atY)
{
    if (backTop && backMiddle && backBottom) {
        const float backX = EvenPixel(atX);
        const float middleHeight =
            std::max(0.0f, 2.0f * endCap + length - HeightOf(backTop) - HeightOf(backBottom));
        backTop->Draw(backX, atY, kWhiteColour);
        backMiddle->DrawSized(backX, atY + HeightOf(backTop), WidthOf(backMiddle), middleHeight, kWhiteColour);
        backBottom->Draw(backX, atY + HeightOf(backTop) + middleHeight, kWhiteColour);
    }
    cInterfaceScrollBarVerticalTextured::Render(BarX(atX), atY + endCap);
}

float cInterfaceScrollBarVertBack::BarX(float atX) const
{
    // Rounds down to an even number, to which EvenPixel in the textured Render then adds 2: atX
    // 101 with an inset of 4 gives 104, and with no draw offset the thumb is drawn at 106, 4 right
    // of the backing at 102.
    return 2.0f * std::floor((atX + insetX) / 2.0f);
}

void cInterfaceScrollBarVertBack::HandleInputAt(float atX, float atY)
{
    // Runs the input without drawing. The origin must be built just as the two Render methods
    // build it, draw offsets included, and the thumb's y and height are those the last Render
    // left.
    HandleInputVertical(BarX(atX) + drawOffsetX, atY + endCap + drawOffsetY);
}
