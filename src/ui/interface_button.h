// cInterfaceButton: the clickable sprite of the toolkit. It draws its off, on or over sprite by its state, tests
// the mouse against a collision sprite pixel by pixel (black pixels are holes), and turns presses into state
// changes by its mode: momentary, latching, repeating or plain. A button's value is 1 while it is on, 0 while off.
// Beside it: the status button (a lit-status sprite), the LED button, the caption button (a caption and state
// icons), the blank button (the shared blank face) and the check box.
#pragma once
#include <cstdint>
#include <string>

#include "ui/interface_control.h"

class Font;
class Sprite;

// Button states.
constexpr int32_t BUTTON_OFF = 1;
constexpr int32_t BUTTON_ON = 2;

// Button flags (0x1 disabled, 0x4 grey, 0x8 click sound and 0x80 undoable state are every object's).
constexpr uint32_t BUTTON_HOVER_ONLY = 0x10;      // shows its tool tip but ignores presses
constexpr uint32_t BUTTON_BLACK = 0x100;          // drawn in 0xFF000000
constexpr uint32_t BUTTON_HOVERED = 0x200;        // the mouse is over a button with an over sprite
constexpr uint32_t BUTTON_HAS_OVER = 0x400;
constexpr uint32_t BUTTON_LATCHING = 0x800;       // each press toggles between off and on
constexpr uint32_t BUTTON_STAYS_ON = 0x1000;      // with latching: a press does not switch a lit button off
constexpr uint32_t BUTTON_REPEATING = 0x2000;     // fires on the press and on every auto-repeat, with a flash
constexpr uint32_t BUTTON_NOTIFY_RETURN = 0x4000; // the return to off is notified in the frame of the release
constexpr uint32_t BUTTON_MOMENTARY = 0x8000;     // on while held; only the press frame notifies
constexpr uint32_t BUTTON_RIGHT_TOGGLE = 0x10000; // a right press toggles BUTTON_PULSING and sends MSG_BUTTON_PRESSED
constexpr uint32_t BUTTON_PULSING = 0x20000;      // drawn with the interface root's first pulse as alpha
constexpr uint32_t BUTTON_CONSUME_PRESS = 0x40000; // a latching or momentary press is taken from later widgets;
                                                   // lights a LED button's LED
constexpr uint32_t BUTTON_STATUS_SHOWN = 0x80000; // a status button's status sprite shows
// Caption alignment of a caption button.
constexpr uint32_t CAPTION_CENTRE = 0x80000;
constexpr uint32_t CAPTION_RIGHT = 0x100000;
constexpr uint32_t CAPTION_SHADOW = 0x200000;
constexpr uint32_t CAPTION_ALIGNED = 0x400000;

// A caption button drawn at x beyond this is drawn at x minus it, its caption further left (the dialogs' form).
constexpr float kCaptionShiftX = 50000.0f;

// A button as screens describe it on the stack. Names may be null.
struct ButtonDescriptor
{
    const char* offName;
    const char* onName;
    const char* overName;
    const char* collisionName;
    const char* toolTip;
    uintptr_t unused;
    uint32_t flags; // added to the button's
};

class cInterfaceButton : public cInterfaceControl
{
public:
    // Off, no tool tip; with a descriptor its sprites, tool tip and flags.
    cInterfaceButton(cInterfaceObject* parentObject, const ButtonDescriptor* descriptor);
    // For arrays of buttons: no parent, no descriptor.
    cInterfaceButton() : cInterfaceButton(nullptr, nullptr) {}

    // Off sprite, state sprite and hover, then Update.
    void Render(float atX, float atY) override;
    // MSG_SET_VALUE also sets the state (off for 0, else on), notified; then what controls handle.
    void HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter) override;
    // Presses by the button's mode; the button holds the focus only within the frame.
    void Update() override;
    void OnHover() override;

    // Looked up with reporting; on and over only when named; the collision sprite is the off sprite unless
    // named. The size is the collision sprite's.
    void SetSprites(const char* offName, const char* onName, const char* overName, const char* collisionName);
    // Without an over sprite the off sprite serves; without a collision sprite the over sprite.
    void SetSpriteHandles(Sprite* off, Sprite* on, Sprite* over, Sprite* collision);
    void SetFromDescriptor(const ButtonDescriptor& descriptor);
    // Disabled and grey together.
    void SetDisabled(bool on);
    // The mouse in the rectangle (far edges outside) and on a non-black pixel of the collision sprite.
    bool HitTest() const;
    // The on sprite shows for the auto-repeat interval and 50 ms more.
    void StartFlash();
    // What layouts place the button by: its off sprite's name; null without one.
    const char* GetButtonName() const;

    Sprite* offSprite = nullptr;
    Sprite* onSprite = nullptr;
    Sprite* overSprite = nullptr;
    Sprite* collisionSprite = nullptr;
    uint32_t flashEnd = 0; // milliseconds of the system clock

protected:
    // The colour of this frame, by the flags.
    uint32_t DrawColour() const;
    // The size from the collision sprite; a button without one is 0 by 0, and says so once.
    void TakeCollisionSize();
};

class cInterfaceStatusButton : public cInterfaceButton
{
public:
    cInterfaceStatusButton(cInterfaceObject* parentObject, const ButtonDescriptor* descriptor, const char* statusName);
    void Render(float atX, float atY) override;

    Sprite* statusSprite = nullptr;
};

class cInterfaceButtonLED : public cInterfaceButton
{
public:
    cInterfaceButtonLED(cInterfaceObject* parentObject, const ButtonDescriptor* descriptor);
    cInterfaceButtonLED() : cInterfaceButtonLED(nullptr, nullptr) {}
    // "BUTTON_LED_ON" over the button while BUTTON_CONSUME_PRESS is set.
    void Render(float atX, float atY) override;

    Sprite* ledSprite = nullptr;
};

class cInterfaceCheckBox : public cInterfaceButton
{
public:
    // Latching, with the shared toggle sprites.
    cInterfaceCheckBox(cInterfaceObject* parentObject, const char* checkCaption);
    void Render(float atX, float atY) override;

    std::string caption;
};

class cInterfaceButtonCaption : public cInterfaceButton
{
public:
    // Names and the font may be null; the font then is the interface's "Goth_12pt".
    cInterfaceButtonCaption(cInterfaceObject* parentObject, const ButtonDescriptor* descriptor,
                            const char* buttonCaption, const char* iconOffName, const char* iconOnName,
                            Font* captionFont);
    void Render(float atX, float atY) override;

    // The on icon is the off icon unless named.
    void SetIconSprites(const char* offName, const char* onName);
    // Design pixels, scaled for the screen.
    void SetIconOffset(float offsetX, float offsetY);
    void SetCaptionOffset(float offsetX, float offsetY);

    float iconOffsetX = 0.0f;
    float iconOffsetY = 0.0f;
    float captionOffsetX = 0.0f;
    float captionOffsetY = 0.0f;
    std::string caption;
    Sprite* iconOff = nullptr;
    Sprite* iconOn = nullptr;
    Font* font = nullptr;
};

class cInterfaceButtonBlank : public cInterfaceButton
{
public:
    // The shared blank face, momentary.
    explicit cInterfaceButtonBlank(cInterfaceObject* parentObject);
};
