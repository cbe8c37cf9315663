// Buttons: sprites by state, the collision mask, the press modes, and the status, LED, check-box, caption and
// blank buttons.
//
// Index:
//   [SECTION] Sprites and the collision mask
//   [SECTION] Drawing
//   [SECTION] Presses
//   [SECTION] The other buttons
#include "ui/interface_button.h"

#include "core/global_scope.h"
#include "core/input_state.h"
#include "core/screen_geometry.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "gfx/sprite_manager.h"
#include "platform/log/debug_log.h"
#include "platform/time/timer.h"
#include "ui/interface_fonts.h"
#include "ui/interface_global.h"
#include "ui/interface_sprite.h"

namespace {

constexpr uint32_t kBlackColour = 0xFF000000;
constexpr uint32_t kHoverTint = 0xFF7F7FFF; // the off sprite under the mouse when there is no over sprite
// Added to the repeat interval so that one flash lasts past the next auto-repeat and the on sprite
// does not flicker while the button is held.
constexpr uint32_t kFlashExtraMs = 50;
// A check box's caption stands this far right of its box and this far up.
constexpr float kCheckCaptionGap = 4.0f;
constexpr float kCheckCaptionRise = 3.0f;
// An aligned caption of a shifted caption button starts this much further left.
constexpr float kShiftedCaptionLeft = 20.0f;

// A missing sprite counts as 0 wide, so callers can measure without a test of their own.
float WidthOf(const Sprite* sprite)
{
    return sprite ? static_cast<float>(sprite->GetWidth()) : 0.0f;
}

float HeightOf(const Sprite* sprite)
{
    return sprite ? static_cast<float>(sprite->GetHeight()) : 0.0f;
}

void DrawSprite(const Sprite* sprite, float atX, float atY, uint32_t colour)
{
    if (sprite)
        sprite->Draw(atX, atY, colour);
}

// Whether the clock has reached a time, across the clock's wrap.
bool Reached(uint32_t now, uint32_t time)
{
    // The unsigned difference survives the wrap: now 0x10 and time 0xFFFFFFF0 give 0x20, so the
    // time is reached, while the reverse gives -0x20. This holds for times less than 2^31 ms
    // apart, about 24 days.
    return static_cast<int32_t>(now - time) >= 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Sprites and the collision mask
// ---------------------------------------------------------------------------------------------------------------

cInterfaceButton::cInterfaceButton(cInterfaceObject* parentObject, const ButtonDescriptor* descriptor)
    : cInterfaceControl(parentObject)
{
    // BUTTON_OFF is 1, not 0, so the inherited state needs setting even when no descriptor
    // follows.
    state = BUTTON_OFF;
    if (descriptor)
        SetFromDescriptor(*descriptor);
}

void cInterfaceButton::SetSprites(const char* offName, const char* onName, const char* overName,
                                  const char* collisionName)
{
    offSprite = FindInterfaceSprite(offName);
    // A null on or over name leaves the present sprite alone, so a later call can replace some
    // sprites and keep the others.
    if (onName)
        onSprite = FindInterfaceSprite(onName);
    if (overName) {
        overSprite = FindInterfaceSprite(overName);
        // Update marks a button as hovered only when this flag is set, so an over sprite assigned
        // without it would not be shown by Update's hover test.
        flags |= BUTTON_HAS_OVER;
    }
    collisionSprite = collisionName ? FindInterfaceSprite(collisionName) : offSprite;
    TakeCollisionSize();
}

// Unlike SetSprites, this replaces the on sprite even with null; Render then shows a lit button as
// its off sprite in grey.
void cInterfaceButton::SetSpriteHandles(Sprite* off, Sprite* on, Sprite* over, Sprite* collision)
{
    offSprite = off;
    onSprite = on;
    if (over) {
        overSprite = over;
        flags |= BUTTON_HAS_OVER;
    } else {
        overSprite = off;
    }
    // Comes after the choice of the over sprite, because the fallback reads it: with neither over
    // nor collision given, the off sprite is tested.
    collisionSprite = collision ? collision : overSprite;
    TakeCollisionSize();
}

void cInterfaceButton::TakeCollisionSize()
{
    if (!collisionSprite)
        WriteDebugLog("Button %d has no collision sprite: it is 0 by 0\n", objectId);
    width = WidthOf(collisionSprite);
    height = HeightOf(collisionSprite);
}

void cInterfaceButton::SetFromDescriptor(const ButtonDescriptor& descriptor)
{
    SetSprites(descriptor.offName, descriptor.onName, descriptor.overName, descriptor.collisionName);
    toolTipText = descriptor.toolTip;
    // Added, not assigned: SetSprites may just have set BUTTON_HAS_OVER, and an assignment would
    // lose it.
    flags |= descriptor.flags;
}

void cInterfaceButton::SetDisabled(bool on)
{
    // The two flags do different work: OBJ_DISABLED makes Update return at once, OBJ_GREYED only
    // gives DrawColour its grey. A button that is grey alone still takes presses.
    SetFlags(OBJ_DISABLED | OBJ_GREYED, on);
}

bool cInterfaceButton::HitTest() const
{
    const GlobalScope* scope = GlobalScopeOrNull();
    if (!scope)
        return false;
    const MouseRecord& mouse = scope->inputState.GetMouse();
    // x and y are those of the last Render, so the test follows where the button was last drawn.
    if (PointInArea(mouse.x, mouse.y, x, y, width, height) != S_OK)
        return false;
    // The mouse is turned into sprite pixels: at (130, 45) over a button drawn at (100, 40), pixel
    // (30, 5) decides, and a colour of 0 there is a hole.
    return !collisionSprite || collisionSprite->GetPixelColour(mouse.x - x, mouse.y - y) != 0;
}

void cInterfaceButton::StartFlash()
{
    const GlobalScope* scope = GlobalScopeOrNull();
    const uint32_t interval = scope ? scope->inputState.repeatInterval : kRepeatIntervalMs;
    // With an interval of 100 ms, a pulse at 1000 sets the end to 1150; the next pulse, at 1100,
    // comes before that and moves it to 1250.
    flashEnd = timeGetTime() + interval + kFlashExtraMs;
}

const char* cInterfaceButton::GetButtonName() const
{
    // A sprite with an empty name counts as having none, so no layout can address the button. The
    // text belongs to the sprite and lasts no longer than it does.
    return offSprite && offSprite->name[0] ? offSprite->name : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Drawing
// ---------------------------------------------------------------------------------------------------------------

uint32_t cInterfaceButton::DrawColour() const
{
    // The order of the tests is the priority: black hides grey, and grey hides the pulse. A
    // pulsing button without an interface root is drawn white.
    if (HasFlags(BUTTON_BLACK))
        return kBlackColour;
    if (HasFlags(OBJ_GREYED))
        return kGreyColour;
    if (HasFlags(BUTTON_PULSING))
        if (const cInterfaceGlobal* root = GetInterfaceRoot())
            return root->pulses[0].AlphaToARGB(0x00FFFFFF);
    return kWhiteColour;
}

void cInterfaceButton::Render(float atX, float atY)
{
    // Position and size are stored before anything else because HitTest, called from Update below,
    // reads them. Taking the size anew each frame also picks up a collision sprite that was
    // assigned directly.
    x = atX;
    y = atY;
    width = WidthOf(collisionSprite);
    height = HeightOf(collisionSprite);
    const uint32_t colour = DrawColour();
    const GlobalScope& scope = GetGlobalScope();

    // A repeating button is on for a single frame per pulse, as the state is put back below; the
    // flash is what keeps its on sprite visible between pulses.
    const bool flashing = HasFlags(BUTTON_REPEATING) && !Reached(timeGetTime(), flashEnd);
    if (state == BUTTON_OFF && !flashing) {
        // During a drag the hover look is held back, so buttons under the dragged object keep
        // their off sprite.
        if (HasFlags(BUTTON_HOVERED) && !scope.inputState.IsDragging()) {
            if (overSprite)
                DrawSprite(overSprite, atX, atY, colour);
            else
                DrawSprite(offSprite, atX, atY, kHoverTint);
        } else {
            DrawSprite(offSprite, atX, atY, colour);
        }
    } else if (onSprite) {
        DrawSprite(onSprite, atX, atY, colour);
    } else {
        // Without an on sprite, the greyed off sprite stands for the on state.
        DrawSprite(offSprite, atX, atY, kGreyColour);
    }
    // A pulsing button changes every frame, a flashing one once more when its flash is over.
    FrameDemand& demand = GetGlobalScope().frameDemand;
    if (HasFlags(BUTTON_PULSING) && !HasFlags(BUTTON_BLACK | OBJ_GREYED))
        demand.RequestFrameIn(RectF{atX, atY, atX + width, atY + height});
    if (flashing)
        demand.RequestFrameAt(flashEnd);

    // Every button but a latching one goes back to off before it looks at this frame's presses, so the on
    // sprite shows in exactly the frames in which Update puts it on again.
    if (!HasFlags(BUTTON_LATCHING) && state == BUTTON_ON) {
        MouseButton& left = GetGlobalScope().inputState.GetLeftButton();
        // NotJustReleased gives 0 in the frame of the release. In the other frames the return to
        // off stays silent; otherwise a held button would report an off for each frame it is
        // drawn.
        const bool notify = HasFlags(BUTTON_NOTIFY_RETURN) && left.NotJustReleased() == 0;
        SetState(BUTTON_OFF, notify ? STATE_NOTIFY : STATE_SILENT);
    }
    // Last, so a press shows one frame later: a momentary button pressed in this frame was drawn
    // off, is drawn on in the next, then goes off and on again here until the release. It also
    // means a button that is not drawn gets no presses from here.
    Update();
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Presses
// ---------------------------------------------------------------------------------------------------------------

void cInterfaceButton::HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter)
{
    // A message without a record changes no state but still goes on to the control's own handling.
    if (message == MSG_SET_VALUE && parameter) {
        const auto* record = reinterpret_cast<const ControlValueMessage*>(parameter);
        // Any value but exactly 0 means on. Only a latching button keeps that state; the others
        // show it in one Render, which then puts them back to off.
        SetState(record->value == 0.0f ? BUTTON_OFF : BUTTON_ON, STATE_NOTIFY);
    }
    cInterfaceControl::HandleMessage(sender, message, parameter);
}

void cInterfaceButton::Update()
{
    // Comes before the hover work, so a disabled button shows no tool tip from here either.
    if (HasFlags(OBJ_DISABLED))
        return;
    if (!HitTest() || !IsMouseInHitShape()) {
        if (HasFlags(BUTTON_HAS_OVER))
            SetFlags(BUTTON_HOVERED, false);
        return;
    }
    // Before the hover-only test, since the tool tip is all that such a button does.
    OnHover();
    if (HasFlags(BUTTON_HOVER_ONLY))
        return;
    if (HasFlags(BUTTON_HAS_OVER))
        SetFlags(BUTTON_HOVERED, true);

    GlobalScope& scope = GetGlobalScope();
    FocusManager& focus = scope.focusManager;
    const uint32_t id = static_cast<uint32_t>(objectId);
    MouseButton& left = scope.inputState.GetLeftButton();

    // Runs beside the press modes: it takes no focus and does not return, so the left button is
    // still looked at in the same frame.
    if (HasFlags(BUTTON_RIGHT_TOGGLE) && scope.inputState.GetRightButton().JustPressed()) {
        ToggleFlags(BUTTON_PULSING);
        // The child id passes through uint32_t so that a negative id is not sign-extended: -1
        // arrives as 0xFFFFFFFF even where uintptr_t has 64 bits.
        SendMessage(this, parent, MSG_BUTTON_PRESSED, static_cast<uintptr_t>(static_cast<uint32_t>(childId)));
    }

    bool pressed = false;
    if (HasFlags(BUTTON_LATCHING)) {
        // The press is tested first, so the focus is asked for only in the frame of a press. A lit
        // button that stays on ignores the press, which then is not consumed either.
        if (left.JustPressed() && focus.TakeFocus(id) && !(HasFlags(BUTTON_STAYS_ON) && state == BUTTON_ON)) {
            // Kept in a local because SetState comes before SetValue: reading state again
            // afterwards would give the new one and turn the value round.
            const int32_t next = state == BUTTON_ON ? BUTTON_OFF : BUTTON_ON;
            SetState(next, STATE_NOTIFY);
            SetValue(next == BUTTON_ON ? 1.0f : 0.0f, VALUE_UNDOABLE);
            pressed = true;
        }
    } else if (HasFlags(BUTTON_MOMENTARY)) {
        if (left.down && focus.TakeFocus(id)) {
            // Only the press frame notifies, as an undoable change; the frames it is held keep it on silently.
            SetState(BUTTON_ON, left.JustPressed() ? STATE_UNDOABLE : STATE_SILENT);
            // Set in each frame in which the hold is seen, not only the first, so a consuming
            // button goes on taking the press from the widgets after it.
            pressed = true;
        }
    } else if (HasFlags(BUTTON_REPEATING)) {
        // pulse comes with the press and with each auto-repeat, so a held button fires repeatedly,
        // where down would fire it in every frame.
        if (left.pulse && focus.TakeFocus(id)) {
            SetState(BUTTON_ON, STATE_NOTIFY);
            StartFlash();
            SetValue(1.0f, 0);
        }
    } else if (left.down && focus.TakeFocus(id)) {
        // The plain mode asks for a notification in every frame the button is held, since Render
        // has put the state back to off just before; momentary is the mode that reports once.
        SetState(BUTTON_ON, STATE_NOTIFY);
        SetValue(1.0f, 0);
    } else if (!left.down && state == BUTTON_ON) {
        SetState(BUTTON_OFF, STATE_NOTIFY);
    }
    if (pressed && HasFlags(BUTTON_CONSUME_PRESS))
        left.Consume();
    // The early returns above all come before the first TakeFocus, so no path leaves the function
    // with the focus still held.
    focus.ReleaseFocus(id);
}

void cInterfaceButton::OnHover()
{
    if (!toolTipText)
        return;
    float area[4];
    ToolTipArea(area);
    GetGlobalScope().toolTip.SetText(toolTipText, area, static_cast<uint32_t>(objectId), TOOLTIP_APPEND_VALUE,
                                     nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The other buttons
// ---------------------------------------------------------------------------------------------------------------

cInterfaceStatusButton::cInterfaceStatusButton(cInterfaceObject* parentObject, const ButtonDescriptor* descriptor,
                                               const char* statusName)
    : cInterfaceButton(parentObject, descriptor), statusSprite(FindInterfaceSprite(statusName))
{
}

void cInterfaceStatusButton::Render(float atX, float atY)
{
    // The base Render also runs Update, so a flag changed by a press in this frame already counts
    // for the status sprite drawn below.
    cInterfaceButton::Render(atX, atY);
    if (HasFlags(BUTTON_STATUS_SHOWN))
        DrawSprite(statusSprite, x, y, kWhiteColour);
}

cInterfaceButtonLED::cInterfaceButtonLED(cInterfaceObject* parentObject, const ButtonDescriptor* descriptor)
    : cInterfaceButton(parentObject, descriptor)
{
    // Each LED keeps its own: a pointer shared by all would outlive a sprite table that is built again.
    if (GlobalScope* scope = GlobalScopeOrNull(); scope && scope->spriteManager)
        ledSprite = scope->spriteManager->FindSprite("BUTTON_LED_ON", true);
}

void cInterfaceButtonLED::Render(float atX, float atY)
{
    cInterfaceButton::Render(atX, atY);
    // The flag that makes the button consume presses is also its light: setting or clearing it
    // changes both. The LED is drawn white, whatever tint the button has.
    if (HasFlags(BUTTON_CONSUME_PRESS))
        DrawSprite(ledSprite, x, y, kWhiteColour);
}

cInterfaceCheckBox::cInterfaceCheckBox(cInterfaceObject* parentObject, const char* checkCaption)
    : cInterfaceButton(parentObject, nullptr), caption(checkCaption ? checkCaption : "")
{
    Sprite* off = nullptr;
    Sprite* on = nullptr;
    if (GlobalScope* scope = GlobalScopeOrNull(); scope && scope->spriteManager) {
        off = scope->spriteManager->FindSprite("RightClickToggleOff", true);
        on = scope->spriteManager->FindSprite("RightClickToggleOn", true);
    }
    // The sprites are set directly, so BUTTON_HAS_OVER stays off and the box has no hover look
    // unless the flag is added later.
    offSprite = off;
    onSprite = on;
    // The on sprite gives the clickable shape here, where SetSprites would fall back to the off
    // sprite.
    collisionSprite = on;
    TakeCollisionSize();
    // Latching also exempts the box from Render's return to off, so a tick lasts from frame to
    // frame.
    flags |= BUTTON_LATCHING;
}

void cInterfaceCheckBox::Render(float atX, float atY)
{
    cInterfaceButton::Render(atX, atY);
    // The caption lies outside the collision sprite, so a click on the text does not toggle the
    // box. A box 16 wide at (100, 50) has its caption at (120, 47).
    if (Font* captionFont = FindInterfaceFont("Goth_15pt"))
        captionFont->DrawText(x + WidthOf(collisionSprite) + kCheckCaptionGap, y - kCheckCaptionRise, caption.c_str(),
                              kWhiteColour, 0);
}

cInterfaceButtonCaption::cInterfaceButtonCaption(cInterfaceObject* parentObject, const ButtonDescriptor* descriptor,
                                                 const char* buttonCaption, const char* iconOffName,
                                                 const char* iconOnName, Font* captionFont)
    : cInterfaceButton(parentObject, descriptor), caption(buttonCaption ? buttonCaption : ""),
      font(captionFont ? captionFont : FindInterfaceFont("Goth_12pt"))
{
    if (iconOffName || iconOnName)
        SetIconSprites(iconOffName, iconOnName);
}

void cInterfaceButtonCaption::SetIconSprites(const char* offName, const char* onName)
{
    if (offName)
        iconOff = FindInterfaceSprite(offName);
    // Reads iconOff after it may have been replaced, so a call with only an off name gives both
    // states the new icon.
    iconOn = onName ? FindInterfaceSprite(onName) : iconOff;
}

void cInterfaceButtonCaption::SetIconOffset(float offsetX, float offsetY)
{
    iconOffsetX = offsetX;
    iconOffsetY = offsetY;
    // The fields hold screen pixels from here on; passing them back into this method would scale
    // them a second time.
    GetGlobalScope().resolution.ScalePoint(&iconOffsetX, &iconOffsetY);
}

void cInterfaceButtonCaption::SetCaptionOffset(float offsetX, float offsetY)
{
    captionOffsetX = offsetX;
    captionOffsetY = offsetY;
    GetGlobalScope().resolution.ScalePoint(&captionOffsetX, &captionOffsetY);
}

void cInterfaceButtonCaption::Render(float atX, float atY)
{
    // An x of 50300 draws the button at 300; exactly 50000 is not shifted. The base Render gets
    // the reduced x, so the mouse is tested where the button is seen.
    const bool shifted = atX > kCaptionShiftX;
    const float buttonX = shifted ? atX - kCaptionShiftX : atX;
    cInterfaceButton::Render(buttonX, atY);

    // The icon goes where an aligned caption starts its count: the shifted position for a large x.
    const float iconX = HasFlags(CAPTION_ALIGNED) && shifted ? buttonX : atX;
    if (!caption.empty() && font) {
        if (HasFlags(CAPTION_ALIGNED)) {
            uint32_t fontFlags = 0;
            if (HasFlags(CAPTION_SHADOW))
                fontFlags |= FONT_SHADOW;
            if (HasFlags(CAPTION_RIGHT))
                fontFlags |= FONT_RIGHT;
            // This bit has the same value as BUTTON_STATUS_SHOWN; it means centring only in this
            // class, so the two uses must not meet in one button.
            if (HasFlags(CAPTION_CENTRE))
                fontFlags |= FONT_CENTRE;
            // With a caption offset of 12, an x of 50300 starts the caption at 300 + 12 - 20 =
            // 292, while a plain x of 300 starts it at 312.
            const float captionX = shifted ? atX - kCaptionShiftX + captionOffsetX - kShiftedCaptionLeft
                                           : atX + captionOffsetX;
            font->DrawText(captionX, atY + captionOffsetY, caption.c_str(), kWhiteColour, fontFlags);
        } else {
            // Counted from the sprite's lower right corner, raised by one line: an 80 by 30 button
            // at (100, 40) with a line height of 12 and no offsets gives (180, 58).
            font->DrawText(atX + WidthOf(collisionSprite) + captionOffsetX,
                           atY + HeightOf(collisionSprite) + captionOffsetY - font->lineHeight, caption.c_str(),
                           kWhiteColour, FONT_RIGHT);
        }
    }
    // The state is read after the base Render has run Update, so on a press the icon changes at
    // once, one frame ahead of the button's sprite. Any state but off and on draws no icon.
    const Sprite* icon = state == BUTTON_OFF ? iconOff : state == BUTTON_ON ? iconOn : nullptr;
    DrawSprite(icon, iconX + iconOffsetX, atY + iconOffsetY, kWhiteColour);
}

cInterfaceButtonBlank::cInterfaceButtonBlank(cInterfaceObject* parentObject) : cInterfaceButton(parentObject, nullptr)
{
    // Without an interface root the button is left with no sprites and no size, so it can be
    // neither seen nor pressed until they are set.
    if (cInterfaceGlobal* root = GetInterfaceRoot())
        root->SetupBlankButton(this, nullptr);
}
