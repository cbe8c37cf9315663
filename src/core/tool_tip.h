// cToolTipBodge: the one hint of the interface, a translucent box with white text near the mouse that fades in
// after the mouse has rested on a widget and fades out when it leaves. Widgets ask for their hint every frame
// while the mouse is over them; the frame updates and draws it after the screens.
//
// The global scope embeds the hint, so its state lives here with the scope: the requests, hiding, the mode and
// the reset callback. Placing and drawing the box need the fonts and the batch renderer above this layer:
// LoadSprite, Update, Render and DrawBox are defined in ui/tool_tip_drawing.cpp.
#pragma once
#include <cstdint>
#include <string>

class Sprite;

// The "Tool Tips" setting, of which the hint keeps a copy.
constexpr uint32_t TOOLTIP_MODE_OFF = 0;      // no hints
constexpr uint32_t TOOLTIP_MODE_INLINE = 1;   // a shortcut after a blank
constexpr uint32_t TOOLTIP_MODE_OWN_LINE = 2; // a shortcut on a line of its own, "[ S ]"

// What a caller of SetText appends to its text: a value (a control's, after a blank whatever the setting), or a
// key shortcut (shown as the setting says).
constexpr uint32_t TOOLTIP_APPEND_VALUE = 1;
constexpr uint32_t TOOLTIP_APPEND_SHORTCUT = 2;

// How the hint moves between its states.
constexpr uint32_t TOOLTIP_NONE = 0;
constexpr uint32_t TOOLTIP_WAITING = 1;
constexpr uint32_t TOOLTIP_SHOWING = 2;
constexpr uint32_t kToolTipDelayMs = 300; // the mouse rests this long before the hint shows
constexpr uint32_t kToolTipFadeMs = 300;  // fading in and fading out

// Bits of layoutPending.
constexpr uint32_t TOOLTIP_PLACE_BOX = 0x1;
constexpr uint32_t TOOLTIP_PINNED = 0x2;

class cToolTipBodge
{
public:
    cToolTipBodge();
    cToolTipBodge(const cToolTipBodge&) = delete;
    cToolTipBodge& operator=(const cToolTipBodge&) = delete;

    // "SelectBackground": the box is drawn only when it is found. Once the sprites are loaded.
    void LoadSprite();
    // A device reset hides the hint.
    void RegisterResetCallback();
    // From a widget, every frame while the mouse is over it: its text, its mouse area {x0, y0, x1, y1} (edges
    // inside), its object id and, when appended is given, what appendMode says it is.
    void SetText(const char* newText, const float* area, uint32_t requesterId, uint32_t appendMode,
                 const char* appended);
    // A hint that showed fades out; one still waiting is dropped.
    void Hide();
    // Once a frame, after the screens: waits, fades, draws, and hides when the mouse has left.
    void Update();
    // Places the box at the mouse, sized for the text.
    void Render();
    void DrawBox(const std::string& boxText, uint32_t isCentred, uint32_t alpha);
    uint32_t OnDeviceReset(void* sender, void* data);

    std::string text;
    std::string fadingText;
    uint32_t centred = 0;
    uint32_t fadingCentred = 0;
    uint32_t fadeStart = 0;
    float boxX = 0.0f;
    float boxY = 0.0f;
    float boxWidth = 0.0f;
    float boxHeight = 0.0f;
    float textX = 0.0f;
    uint32_t startTime = 0;
    uint32_t layoutPending = 0;
    uint32_t state = TOOLTIP_NONE;
    float rect[4] = {};
    uint32_t id = 0;
    uint8_t enabled = 1;
    uint32_t mode = TOOLTIP_MODE_OWN_LINE;
    Sprite* background = nullptr;
};
