// cInterfaceScrollBar: a control whose value is the first visible item of a longer sequence. It knows the total,
// how many items show at once and its own length in pixels, draws a track and a thumb whose length shows the
// visible share, and moves by thumb drags, by paging clicks on the track and by its owner's calls. Owners install
// a value listener. Vertical and horizontal bars come solid (two rectangles) or textured (thumb sprites), and the
// textured forms may sit on a sprite back.
//
// A thumb shorter than its minimum is drawn at the minimum; the value still runs over the whole range, 0 to
// total - visible, and the thumb's travel is the track less the drawn thumb, so the last value puts the thumb at
// the track's end and every item can be brought into view.
#pragma once
#include <cstdint>

#include "ui/interface_control.h"

class Sprite;

class cInterfaceScrollBar : public cInterfaceControl
{
public:
    // The start value is clamped at once, silently: the parent may still be under construction.
    cInterfaceScrollBar(cInterfaceObject* parentObject, float totalItems, float visibleItems, float initialValue,
                        float pixels, const char* toolTip);

    // Clamped to 0 .. total - visible, then the control's.
    void SetValue(float newValue, uint32_t valueFlags) override;
    // Scroll moves are not undoable and show no tool tip.
    void OnRelease() override {}
    void OnHover() override {}
    bool ReadScript(const char*, Script&) override { return false; }
    // Re-clamps the value.
    virtual void SetLength(float pixels);
    // The larger of width and height here; the cross size in the vertical and horizontal forms.
    virtual float GetMinThumbLength() const;

    // -1 keeps a part; only a new value is clamped.
    void SetRange(float totalItems, float newValue, float visibleItems);
    // f of the total; f outside 0 .. 1 is reported and then clamped like any value.
    void SetFraction(float f);
    // Moves the value back so the last page is full; true when it moved.
    bool ClampToEnd();
    void ScrollBy(float delta);
    // Along the track from origin: the thumb's start and length.
    void GetThumbExtent(float origin, float* position, float* thumbLength) const;
    // The enlargement of a thumb drawn at its minimum length, and its inverse; v unchanged for a total of 0.
    float ScaleForMinThumb(float v) const;
    float UnscaleForMinThumb(float v) const;
    // The largest value.
    float UpperLimit() const;

    float drawOffsetX = 0.0f;
    float drawOffsetY = 0.0f;
    uint32_t thumbColour = kWhiteColour;
    uint32_t trackColour = kGreyColour;
    float length;
    float total;
    float visible;

protected:
    // The thumb's travel from a press: a pixel moves (total - visible) / (length - thumb) items.
    void DragAlong(float distance, float thumbLength);
    // Paging on the track beyond the thumb (a pulse of the left button), then the press machine.
    void HandlePaging(const float* backArea, const float* forwardArea);
    // The press test widened across the bar to at least 16 scaled pixels.
    float CrossMargin(float crossSize, bool vertical) const;
};

class cInterfaceScrollBarVertical : public cInterfaceScrollBar
{
public:
    using cInterfaceScrollBar::cInterfaceScrollBar;
    float GetMinThumbLength() const override { return width; }
    void Drag(float mouseX, float mouseY) override;
    // With the thumb's place as the last Render left it.
    void HandleInputVertical(float atX, float atY);
};

class cInterfaceScrollBarHorizontal : public cInterfaceScrollBar
{
public:
    using cInterfaceScrollBar::cInterfaceScrollBar;
    float GetMinThumbLength() const override { return height; }
    void Drag(float mouseX, float mouseY) override;
    void HandleInputHorizontal(float atX, float atY);
};

class cInterfaceScrollBarVerticalSolid : public cInterfaceScrollBarVertical
{
public:
    // In the light and dark LCD colours.
    cInterfaceScrollBarVerticalSolid(cInterfaceObject* parentObject, float totalItems, float visibleItems,
                                     float initialValue, float pixels, const char* toolTip, float barWidth);
    void Render(float atX, float atY) override;
};

class cInterfaceScrollBarHorizontalSolid : public cInterfaceScrollBarHorizontal
{
public:
    cInterfaceScrollBarHorizontalSolid(cInterfaceObject* parentObject, float totalItems, float visibleItems,
                                       float initialValue, float pixels, const char* toolTip, float barHeight);
    void Render(float atX, float atY) override;
};

class cInterfaceScrollBarVerticalTextured : public cInterfaceScrollBarVertical
{
public:
    // "ScrollBarVertTop", "ScrollBarVertMiddle" and "ScrollBarVertBottom"; the width is the top sprite's.
    cInterfaceScrollBarVerticalTextured(cInterfaceObject* parentObject, float totalItems, float visibleItems,
                                        float initialValue, float pixels, const char* toolTip);
    void Render(float atX, float atY) override;
    // The end sprites together are the shortest the thumb can be drawn.
    float GetMinThumbLength() const override;
    // The width becomes the middle sprite's.
    void SetSprites(const char* topName, const char* middleName, const char* bottomName);

    Sprite* topSprite = nullptr;
    Sprite* middleSprite = nullptr;
    Sprite* bottomSprite = nullptr;
};

class cInterfaceScrollBarHorizontalTextured : public cInterfaceScrollBarHorizontal
{
public:
    // "ScrollBarHorizTop" (left end), "ScrollBarHorizMiddle" and "ScrollBarHorizBottom" (right end).
    cInterfaceScrollBarHorizontalTextured(cInterfaceObject* parentObject, float totalItems, float visibleItems,
                                          float initialValue, float pixels, const char* toolTip);
    void Render(float atX, float atY) override;
    float GetMinThumbLength() const override;

    Sprite* leftSprite = nullptr;
    Sprite* middleSprite = nullptr;
    Sprite* rightSprite = nullptr;
};

// On a back of "TrackScrollHorizLeft", "TrackScrollHorizMiddle" and "TrackScrollHorizRight"; the bar itself is
// the given length less the inset at both ends.
class cInterfaceScrollBarHorizBack : public cInterfaceScrollBarHorizontalTextured
{
public:
    cInterfaceScrollBarHorizBack(cInterfaceObject* parentObject, float totalItems, float visibleItems,
                                 float initialValue, float pixels, const char* toolTip, float insetXPixels,
                                 float insetYPixels);
    void Render(float atX, float atY) override;

    float insetX;
    float insetY;
    Sprite* backLeft = nullptr;
    Sprite* backMiddle = nullptr;
    Sprite* backRight = nullptr;
};

// On a back of three sprites (null names: "TrackScrollVertTop", "TrackScrollVertMiddle", "TrackScrollVertBottom");
// the bar itself is the given length less an end cap at both ends.
class cInterfaceScrollBarVertBack : public cInterfaceScrollBarVerticalTextured
{
public:
    cInterfaceScrollBarVertBack(cInterfaceObject* parentObject, float totalItems, float visibleItems,
                                float initialValue, float pixels, const char* toolTip, float insetXPixels,
                                float endCapPixels, const char* topName, const char* middleName,
                                const char* bottomName);
    void Render(float atX, float atY) override;
    void SetLength(float pixels) override;
    // Paging and the press machine for a bar whose back is drawn at (atX, atY), as Render places the thumb.
    void HandleInputAt(float atX, float atY);

    float insetX;
    float endCap;
    Sprite* backTop = nullptr;
    Sprite* backMiddle = nullptr;
    Sprite* backBottom = nullptr;

private:
    // The bar's own x inside a back drawn at atX: on an even pixel.
    float BarX(float atX) const;
};
