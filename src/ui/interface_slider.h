// cInterfaceSlider: a control whose value lies between a minimum and a maximum, set by dragging a thumb along a
// track, by clicks on the track beyond the thumb and by the wheel. The vertical and horizontal forms draw and move
// the thumb; the angled horizontal forms write a label and a zero-padded number beside the track, the pan form
// also "L" or "R" in a colour that grows with the value. A completed drag is one undoable change.
#pragma once
#include <cstddef>
#include <cstdint>

#include "ui/interface_control.h"

class Script;
class Sprite;

// Slider flags (beside the object's and the control's).
constexpr uint32_t SLIDER_WHOLE_NUMBERS = 0x400; // a dragged value is truncated toward zero
constexpr uint32_t SLIDER_END_AREAS = 0x800;     // a click on the track beyond the thumb steps the value

class cInterfaceSlider : public cInterfaceControl
{
public:
    // The flag word is replaced by flags; the step is 1. The value starts clamped to the range.
    cInterfaceSlider(cInterfaceObject* parentObject, float min, float max, float initialValue, float pixels,
                     const char* toolTip, uint32_t sliderFlags);

    // A press reported as a state of 2 is refused with an assertion; everything else is the control's.
    void HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter) override;
    // Clamped to the range, then the control's.
    void SetValue(float newValue, uint32_t valueFlags) override;
    // One undo record for every press, restoring the value at the press.
    void OnRelease() override;
    // "PixelLength" of the named block, scaled unless the script is made for this resolution.
    bool ReadScript(const char* blockName, Script& script) override;
    virtual void SetPixelLength(float pixels);

    void StepUp(int32_t n) { SetValue(value + static_cast<float>(n) * step, 0); }
    void StepDown(int32_t n) { SetValue(value - static_cast<float>(n) * step, 0); }
    // Null arguments keep the sprite.
    void SetSprites(Sprite* thumb, Sprite* collision);

    Sprite* thumbSprite = nullptr;
    Sprite* collisionSprite = nullptr;
    float pixelLength;
    float minimum;
    float maximum;
    float range;
    float step = 1.0f;

protected:
    // Where the value lies along the travel, 0 to 1; 0 for an empty range.
    float Position() const;
    // The value a drag of distance pixels along the travel gives, from the value at the press.
    void DragBy(float distance);
    // The end areas' steps and the wheel, then the press machine; nothing while disabled.
    void HandleSteps(const float* backArea, const float* forwardArea, const float* wheelArea);
};

class cInterfaceSliderVertical : public cInterfaceSlider
{
public:
    // Upward is larger; the size is the collision sprite's at once.
    cInterfaceSliderVertical(cInterfaceObject* parentObject, float min, float max, float initialValue, float pixels,
                             const char* toolTip, uint32_t sliderFlags);
    void Render(float atX, float atY) override;
    void Drag(float mouseX, float mouseY) override;
    // The travel: pixels less the collision sprite's height.
    void SetPixelLength(float pixels) override;
    virtual void HandleInput(float atX, float atY);
};

class cInterfaceSliderHorizontal : public cInterfaceSlider
{
public:
    // Rightward is larger; y of Render is the track's centre line.
    cInterfaceSliderHorizontal(cInterfaceObject* parentObject, float min, float max, float initialValue,
                               float pixels, const char* toolTip, uint32_t sliderFlags);
    void Render(float atX, float atY) override;
    void Drag(float mouseX, float mouseY) override;
    // The travel: pixels less the collision sprite's width.
    void SetPixelLength(float pixels) override;
    virtual void HandleInput(float atX, float atY);

protected:
    // The given sprite is both thumb and collision sprite.
    cInterfaceSliderHorizontal(cInterfaceObject* parentObject, float min, float max, float initialValue,
                               float pixels, const char* toolTip, uint32_t sliderFlags, const char* thumbName);
};

// A horizontal slider with its label and number beside the track; right of it in the left form.
class cInterfaceSliderHorizontalAngledLeft : public cInterfaceSliderHorizontal
{
public:
    // The label is not owned; digits is the width of the zero-padded number.
    cInterfaceSliderHorizontalAngledLeft(cInterfaceObject* parentObject, float min, float max, float initialValue,
                                         float pixels, const char* toolTip, const char* labelText,
                                         uint32_t sliderFlags, uint32_t digitCount);
    void Render(float atX, float atY) override;
    // No tool tip.
    void OnHover() override {}
    // "TextOffX" first, then the slider's reading.
    bool ReadScript(const char* blockName, Script& script) override;
    virtual uint32_t GetValueColour() const { return kWhiteColour; }

    const char* label;
    uint32_t digits;
    float textOffsetX = 0.0f;

protected:
    cInterfaceSliderHorizontalAngledLeft(cInterfaceObject* parentObject, float min, float max, float initialValue,
                                         float pixels, const char* toolTip, const char* labelText,
                                         uint32_t sliderFlags, uint32_t digitCount, const char* thumbName);
    // The label and the number from cursor, rightward (or leftward, right-aligned); the cursor after them.
    float DrawTexts(float cursor, bool leftward);
    // The y of a text line drawn rise pixels above the track's middle.
    float TextY(float rise, float lineHeight) const;
    // The number as printed: the magnitude's whole part, zero-padded to digits.
    void FormatNumber(char* text, size_t size) const;

    float trackY_ = 0.0f; // the track's centre line of this frame's Render
};

// The label and number left of the track.
class cInterfaceSliderHorizontalAngledRight : public cInterfaceSliderHorizontalAngledLeft
{
public:
    cInterfaceSliderHorizontalAngledRight(cInterfaceObject* parentObject, float min, float max, float initialValue,
                                          float pixels, const char* toolTip, const char* labelText,
                                          uint32_t sliderFlags, uint32_t digitCount);
    void Render(float atX, float atY) override;
};

// The left form for pan: "L" or "R" after the number, which turns blue to the left and red to the right.
class cInterfaceSliderHorizontalAngledLeftPan : public cInterfaceSliderHorizontalAngledLeft
{
public:
    using cInterfaceSliderHorizontalAngledLeft::cInterfaceSliderHorizontalAngledLeft;
    void Render(float atX, float atY) override;
    uint32_t GetValueColour() const override;
};
