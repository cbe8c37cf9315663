// The hint's frame: its delay and fades, the box placed at the mouse and drawn in the dialog text font.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/global_scope.h"
#include "core/screen_geometry.h"
#include "core/tool_tip.h"
#include "gfx/batch_renderer.h"
#include "gfx/font.h"
#include "gfx/sprite_manager.h"
#include "platform/time/timer.h"
#include "ui/interface_fonts.h"

namespace {

// The box sits this far below the mouse, and this much above the bottom when it would pass it.
constexpr float kBelowMouse = 24.0f;
constexpr float kAboveBottom = 48.0f;
// The box around the text: 9 pixels left and right, 3 above and below.
constexpr float kPaddingX = 18.0f;
constexpr float kPaddingY = 6.0f;
constexpr float kLineSpacing = 2.0f;

// The interface root's dialog text font.
Font* HintFont()
{
    return FindInterfaceFont("Goth_15pt");
}

// 255 scaled by part / whole, limited to 0..255; negative parts give 0 rather than wrapping.
uint32_t Alpha(int64_t part, int64_t whole)
{
    return static_cast<uint32_t>(std::clamp<int64_t>(255 * part / whole, 0, 255));
}

bool OnMainMenu(const GlobalScope& scope)
{
    return scope.mainMenuShows && scope.mainMenuShows();
}

} // namespace

void cToolTipBodge::LoadSprite()
{
    GlobalScope& scope = GetGlobalScope();
    background = scope.spriteManager ? scope.spriteManager->FindSprite("SelectBackground", true) : nullptr;
}

void cToolTipBodge::Update()
{
    GlobalScope& scope = GetGlobalScope();
    // Widgets ask for their hint every frame the mouse is on them; what asked this frame is known only here.
    const bool requested = (layoutPending & TOOLTIP_PINNED) != 0;
    layoutPending &= ~TOOLTIP_PINNED;
    if (!enabled || OnMainMenu(scope))
        return;
    const uint32_t now = timeGetTime();
    const int64_t elapsed = static_cast<int64_t>(now) - static_cast<int64_t>(startTime);

    // The hint's delay and its fades go on without input.
    FrameDemand& demand = scope.frameDemand;
    if (state == TOOLTIP_NONE && !fadingText.empty()) {
        const int64_t left = static_cast<int64_t>(fadeStart) + kToolTipFadeMs - static_cast<int64_t>(now);
        if (left >= 0) {
            DrawBox(fadingText, fadingCentred, Alpha(left, kToolTipFadeMs));
            demand.RequestFrame();
        } else {
            fadingText.clear();
        }
    }
    if (state == TOOLTIP_WAITING && elapsed > kToolTipDelayMs)
        state = TOOLTIP_SHOWING;
    if (state == TOOLTIP_WAITING)
        demand.RequestFrameAt(startTime + kToolTipDelayMs + 1);
    if (state == TOOLTIP_SHOWING) {
        if (layoutPending & TOOLTIP_PLACE_BOX) {
            Render();
            layoutPending &= ~TOOLTIP_PLACE_BOX;
        }
        DrawBox(text, centred, Alpha(elapsed - kToolTipDelayMs, kToolTipFadeMs));
        if (elapsed - kToolTipDelayMs < kToolTipFadeMs)
            demand.RequestFrame();
    }
    if (state != TOOLTIP_NONE) {
        const MouseRecord& mouse = scope.inputState.GetMouse();
        const RectF area{rect[0], rect[1], rect[2], rect[3]};
        const bool inside = PointInRect(mouse.x, mouse.y, area) == S_OK;
        if (!inside && !scope.inputState.GetLeftButton().down)
            Hide();
        // The mouse is still where the widget was, but the widget no longer asks: it was deleted, moved away or
        // is no longer drawn.
        else if (inside && !requested)
            Hide();
    }
}

void cToolTipBodge::Render()
{
    GlobalScope& scope = GetGlobalScope();
    Font* font = HintFont();
    if (!font)
        return;
    float anchorX = boxX;
    float anchorY = boxY;
    if (scope.inputState.IsLive()) {
        anchorX = scope.inputState.GetMouse().x;
        anchorY = scope.inputState.GetMouse().y + kBelowMouse;
    }

    font->widestWord = 0.0f;
    font->widestLine = 0.0f;
    font->measureOnly = 1;
    const int32_t lines = font->DrawTextWrapped(anchorX, anchorY, scope.screenWidth * 0.25f, text.c_str(),
                                                0xFFFFFFFF, 0, 0, INT32_MAX);
    font->measureOnly = 0;

    float width = 0.0f;
    float height = 0.0f;
    if (lines <= 1) {
        width = font->GetTextWidth(text.c_str(), 0);
        height = font->lineHeight;
        centred = 0;
    } else {
        width = font->widestLine;
        height = (font->lineHeight + kLineSpacing) * static_cast<float>(lines);
        centred = 1;
    }
    boxWidth = width + kPaddingX;
    boxHeight = height + kPaddingY;
    boxX = anchorX;
    if (boxX + boxWidth > scope.screenWidth)
        boxX = scope.screenWidth - boxWidth;
    boxY = anchorY;
    if (boxY + boxHeight > scope.screenHeight)
        boxY = scope.screenHeight - boxHeight - kAboveBottom;
    textX = centred ? boxX + std::floor((boxWidth - kPaddingX) * 0.5f) : boxX;
}

void cToolTipBodge::DrawBox(const std::string& boxText, uint32_t isCentred, uint32_t alpha)
{
    GlobalScope& scope = GetGlobalScope();
    Font* font = HintFont();
    if (!font)
        return;
    const uint32_t alphaBits = alpha << 24;
    if (!font->measureOnly && background && scope.batchRenderer) {
        const float box[4] = {boxX, boxY, boxWidth, boxHeight};
        scope.batchRenderer->FillRect(box, alphaBits);
        scope.batchRenderer->DrawRectOutline(box, alphaBits | 0x00FFFFFF);
    }
    font->DrawTextWrapped(std::floor(textX + kPaddingX * 0.5f), std::floor(boxY + kPaddingY * 0.5f),
                          scope.screenWidth * 0.25f, boxText.c_str(), alphaBits | 0x00FFFFFF,
                          isCentred ? FONT_CENTRE : 0, 0, INT32_MAX);
}
