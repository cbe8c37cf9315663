// The feedback delay's panels, one for each FX slot, drawn in the slot by the library with the host's sprites and
// fonts through the global scope.
#include "feedback_delay_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "core/global_scope.h"
#include "core/input_state.h"
#include "core/undo_action.h"
#include "core/undo_manager.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "host_sprite.h"
#include "ravo_plugin.h"
#include "ui/interface_global.h"

namespace {

// Shows the delay's three settings as sliders in an FX slot, writing mouse drags into the slot's
// block and recording them in the host's undo history. BindDelayPanels has to run first, since
// input, focus, sprites and fonts are reached through g_scope. RenderDelayPanel then notes the
// block as live, hands it to the slot's panel and renders it, and mouse input is read within that
// same call. The drag, the bars and the undo steps share the units shown on screen, which
// GetDelaySetting and SetDelaySetting convert from and to the stored ones. ForgetDelayRiff ends a
// block's time in the live set.
constexpr int32_t kSlots = 4;
// Design pixels inside the 367 by 56 slot.
constexpr float kFirstControlX = 12.0f;
// The controls start at 12, 130 and 248, so the last one ends at 352, inside the slot's 367.
constexpr float kControlStep = 118.0f;
constexpr float kControlWidth = 104.0f;
constexpr float kLabelY = 18.0f;
constexpr float kBarY = 38.0f;
constexpr float kBarHeight = 8.0f;
constexpr float kTitleX = 60.0f;
// The open/close button on the side of the title the slot's own buttons leave free: left in slots 0 and 1, right
// of the grab area in the mirrored slots 2 and 3 (short of where the master-effects screen has its close button).
constexpr float kOpenCloseX[2] = {6.0f, 303.0f};
constexpr float kControlsTop = 14.0f; // below the title row
constexpr uint32_t kBarBackColour = 0xFF3A3F47;
constexpr uint32_t kBarColour = 0xFFF5A623;
constexpr uint32_t kTitleColour = 0xFFFFFFFF;
constexpr uint32_t kLabelColour = 0xFFE6E6E6;

// The bounds are in the units shown, not those stored: 95 here is 0.95 in the block, the most
// feedback that Process lets through. The format takes the label first and then the value as a
// double.
struct SettingRange
{
    const char* label;
    float min;
    float max;
    const char* format;
};
// Indexed by the number of the setting, so the rows must keep the order of the DELAY_ constants.
constexpr SettingRange kRanges[DELAY_SETTING_COUNT] = {
    {"Time", 1.0f, static_cast<float>(kMaxDelayMs), "%s %.0f ms"},
    {"Feedback", 0.0f, 95.0f, "%s %.0f%%"},
    {"Mix", 0.0f, 100.0f, "%s %.0f%%"},
};

GlobalScope* g_scope = nullptr;
// The blocks the panels have shown and the host has not freed; edits apply only to these.
std::set<const FeedbackDelayRiff*> g_liveRiffs;

// Turns design pixels into screen pixels by the host's resolution; with no scope bound the value
// comes back unscaled.
float Scaled(float v, bool horizontal)
{
    if (!g_scope)
        return v;
    return horizontal ? g_scope->resolution.ScaledX(v) : g_scope->resolution.ScaledY(v);
}

// Null until the host has an interface root; Render then leaves out the text and still draws the
// rest.
Font* PanelFont(int which)
{
    if (!g_scope || !g_scope->interfaceRoot)
        return nullptr;
    return g_scope->interfaceRoot->fonts[which];
}

// One drag of a setting, recorded in the host's history once the button is let go.
class cDelaySettingAction : public cUndoAction
{
public:
    // Both values are in shown units, as Apply passes them to SetDelaySetting.
    cDelaySettingAction(FeedbackDelayRiff* target, int32_t which, float before, float after)
        : riff_(target), setting_(which), before_(before), after_(after)
    {
        size = static_cast<int32_t>(sizeof(*this));
    }
    void Redo() override { Apply(after_); }
    void Undo() override { Apply(before_); }
    const char* GetName() override { return "cDelaySettingAction"; }

private:
    void Apply(float value)
    {
        // Only the address is compared, so a step whose block has been freed does nothing instead
        // of writing through a dangling pointer.
        if (g_liveRiffs.count(riff_))
            SetDelaySetting(*riff_, setting_, value);
    }
    FeedbackDelayRiff* riff_;
    int32_t setting_;
    float before_;
    float after_;
};

class cFeedbackDelayPanel : public cRavoPlugin
{
public:
    void Render(float atX, float atY) override;
    const char* GetName() override { return kFeedbackDelayName; }
    const char* GetFileExtension() override { return ""; }

    int32_t slotNumber = 0; // the FX slot the panel is drawn in

    // The slot shows the item's block: the panel finds its sprites first, so the item's collapsed state sets the
    // heights the slide works with.
    void SetRiff(ClipRiffHeader* newRiff) override
    {
        FindSprites();
        cRavoPlugin::SetRiff(newRiff);
    }

private:
    void FindSprites();
    void HandleInput(FeedbackDelayRiff& riff);
    void RenderOpenCloseButton(float atX, float atY);
    float ControlX(int32_t setting) const { return x + Scaled(kFirstControlX + kControlStep * setting, true); }

    // The setting being dragged, or -1 for none. The panel holds the mouse focus for as long as
    // this is not -1, so the two must be changed together.
    int32_t dragging_ = -1;
    // In shown units, kept as the undo value for the drag.
    float valueAtPress_ = 0.0f;
    Sprite* valueBar_ = nullptr;
    Sprite* collapseSprites_[2] = {}; // off, over
    Sprite* expandSprites_[2] = {};
};

cFeedbackDelayPanel g_panels[kSlots];

// Runs a drag over several frames: a press picks the setting, the frames that follow write the
// mouse position into the block, and the release records one undo step for the whole drag.
void cFeedbackDelayPanel::HandleInput(FeedbackDelayRiff& riff)
{
    if (!g_scope)
        return;
    InputState& input = g_scope->inputState;
    FocusManager& focus = g_scope->focusManager;
    const MouseRecord& mouse = input.GetMouse();
    MouseButton& left = input.GetLeftButton();
    // The area that takes a press runs from the label's top at 18 to 50, four design pixels below
    // the bar, so that the thin bar is easier to hit.
    const float barTop = y + Scaled(kLabelY, false);
    const float barBottom = y + Scaled(kBarY + kBarHeight + 4.0f, false);
    const float width = Scaled(kControlWidth, true);
    if (dragging_ < 0 && left.JustPressed() && mouse.y >= barTop && mouse.y < barBottom) {
        for (int32_t setting = 0; setting < DELAY_SETTING_COUNT; ++setting) {
            const float left0 = ControlX(setting);
            // TakeFocus comes last so that the focus is asked for only when the mouse is on a
            // control; if it is refused, no drag starts.
            if (mouse.x >= left0 && mouse.x < left0 + width && focus.TakeFocus(static_cast<uint32_t>(objectId))) {
                dragging_ = setting;
                valueAtPress_ = GetDelaySetting(riff, setting);
                break;
            }
        }
    }
    if (dragging_ < 0)
        return;
    const SettingRange& range = kRanges[dragging_];
    // Once started, a drag follows the mouse outside the control too, and the clamp holds it at
    // the nearer end. Halfway along Feedback gives 0.5 x 95 = 47.5, which SetDelaySetting rounds
    // to 48 and stores as 0.48.
    const float share = std::clamp((mouse.x - ControlX(dragging_)) / width, 0.0f, 1.0f);
    SetDelaySetting(riff, dragging_, range.min + share * (range.max - range.min));
    if (left.down)
        return;
    const float after = GetDelaySetting(riff, dragging_);
    // The block already has the new value by now. A drag that ends on the value it began with
    // leaves no step in the history.
    if (after != valueAtPress_ && g_scope->undoManager)
        g_scope->undoManager->AddAction(new cDelaySettingAction(&riff, dragging_, valueAtPress_, after), false);
    focus.ReleaseFocus(static_cast<uint32_t>(objectId));
    dragging_ = -1;
}

void cFeedbackDelayPanel::FindSprites()
{
    // The panel sprite stands for the whole set: while it is missing the search is repeated on the
    // next call, and once it is there none of the six is looked up again.
    if (!g_scope || panelSprites[0])
        return;
    panelSprites[0] = panelSprites[1] = FindHostSprite(g_scope, "FeedbackDelayPanel");
    valueBar_ = FindHostSprite(g_scope, "PluginValueBar");
    collapseSprites_[0] = FindHostSprite(g_scope, "PluginPanelCollapseOff");
    collapseSprites_[1] = FindHostSprite(g_scope, "PluginPanelCollapseOver");
    expandSprites_[0] = FindHostSprite(g_scope, "PluginPanelExpandOff");
    expandSprites_[1] = FindHostSprite(g_scope, "PluginPanelExpandOver");
    // An open panel shown before its sprites were found had no height to stand at.
    if (!HasFlags(PANEL_COLLAPSED) && currentHeight == 0.0f && targetHeight == 0.0f && panelSprites[0])
        currentHeight = targetHeight = static_cast<float>(panelSprites[0]->GetHeight());
}

// Draws the button and handles its click, with the sprite's own unscaled size as the area that
// takes the mouse.
void cFeedbackDelayPanel::RenderOpenCloseButton(float atX, float atY)
{
    Sprite* const* sprites = HasFlags(PANEL_COLLAPSED) ? expandSprites_ : collapseSprites_;
    if (!sprites[0] || !g_scope)
        return;
    const float bx = atX + Scaled(kOpenCloseX[slotNumber < 2 ? 0 : 1], true);
    const float by = atY + 1.0f;
    const float w = static_cast<float>(sprites[0]->GetWidth());
    const float h = static_cast<float>(sprites[0]->GetHeight());
    const MouseRecord& mouse = g_scope->inputState.GetMouse();
    const bool over = mouse.x >= bx && mouse.x < bx + w && mouse.y >= by && mouse.y < by + h;
    FocusManager& focus = g_scope->focusManager;
    // A click counts only while no setting is dragged and the panel is not mid-slide. Taking the
    // focus and giving it straight back tests that nothing else holds it.
    if (over && dragging_ < 0 && g_scope->inputState.GetLeftButton().JustPressed() && currentHeight == targetHeight &&
        focus.TakeFocus(static_cast<uint32_t>(objectId))) {
        focus.ReleaseFocus(static_cast<uint32_t>(objectId));
        BeginSlide(!HasFlags(PANEL_COLLAPSED));
    }
    (over && sprites[1] ? sprites[1] : sprites[0])->Draw(bx, by, kTitleColour);
}

void cFeedbackDelayPanel::Render(float atX, float atY)
{
    cInterfaceObject::Render(atX, atY);
    auto* delay = reinterpret_cast<FeedbackDelayRiff*>(riff);
    if (!delay || delay->header.size < sizeof(FeedbackDelayRiff))
        return;
    // A delay of 0 marks a block never set, as in Process, so the panel shows the defaults even
    // before any sound has gone through.
    if (delay->delayMs == 0)
        SetDefaults(*delay);
    FindSprites();
    UpdateSlide();
    if (Font* title = PanelFont(IFONT_GOTH_BOLD_PLUGIN_COMP))
        title->DrawText(atX + Scaled(kTitleX, true), atY + 1.0f, GetName(), kTitleColour, 0);
    // The title and this button come before the early return below, so a collapsed panel can still
    // be opened.
    RenderOpenCloseButton(atX, atY);
    // The controls stand, and take input, only while the panel is fully open; the slide shows their ground.
    const Sprite* ground = GetPanelSprite();
    const float full = ground ? static_cast<float>(ground->GetHeight()) : 0.0f;
    if (HasFlags(PANEL_COLLAPSED) || currentHeight < full) {
        if (ground && currentHeight > 0.0f)
            ground->DrawSized(atX, atY + Scaled(kControlsTop, false), static_cast<float>(ground->GetWidth()),
                              currentHeight, kTitleColour);
        // HandleInput is not reached while the panel is closed or sliding, so a drag still under
        // way has to give back the focus here.
        if (dragging_ >= 0 && g_scope) {
            g_scope->focusManager.ReleaseFocus(static_cast<uint32_t>(objectId));
            dragging_ = -1;
        }
        return;
    }
    HandleInput(*delay);
    // HandleInput has already run, so the numbers and bars below show this frame's drag.
    Sprite* bar = valueBar_;
    Font* font = PanelFont(IFONT_GOTH_12PT);
    const float width = Scaled(kControlWidth, true);
    for (int32_t setting = 0; setting < DELAY_SETTING_COUNT; ++setting) {
        const SettingRange& range = kRanges[setting];
        const float value = GetDelaySetting(*delay, setting);
        const float left = ControlX(setting);
        if (font) {
            char text[48];
            std::snprintf(text, sizeof(text), range.format, range.label, static_cast<double>(value));
            font->DrawText(left, atY + Scaled(kLabelY, false), text, kLabelColour, 0);
        }
        if (bar) {
            const float top = atY + Scaled(kBarY, false);
            const float height = Scaled(kBarHeight, false);
            const float share = (value - range.min) / (range.max - range.min);
            bar->DrawSized(left, top, width, height, kBarBackColour);
            // A stored value may lie outside the range, as GetDelaySetting does not clamp, so the
            // share is held to 0..1 here. At least one pixel is drawn, so the bar stays visible at
            // the minimum.
            bar->DrawSized(left, top, std::max(1.0f, width * std::clamp(share, 0.0f, 1.0f)), height, kBarColour);
        }
    }
}

} // namespace

// The shares are rounded to whole per cents, so a float stored as 0.48 reads back as exactly 48
// and can be compared with an earlier reading.
float GetDelaySetting(const FeedbackDelayRiff& riff, int32_t setting)
{
    switch (setting) {
    case DELAY_TIME:
        return static_cast<float>(riff.delayMs);
    case DELAY_FEEDBACK:
        return std::round(riff.feedback * 100.0f);
    default:
        return std::round(riff.mix * 100.0f);
    }
}

void SetDelaySetting(FeedbackDelayRiff& riff, int32_t setting, float value)
{
    const SettingRange& range = kRanges[std::clamp(setting, 0, DELAY_SETTING_COUNT - 1)];
    // Clamping to a minimum of 1 keeps the time from being stored as 0, which Render and Process
    // would take for an unset block.
    const float v = std::round(std::clamp(value, range.min, range.max));
    switch (setting) {
    case DELAY_TIME:
        riff.delayMs = static_cast<uint32_t>(v);
        break;
    case DELAY_FEEDBACK:
        riff.feedback = v * 0.01f;
        break;
    default:
        riff.mix = v * 0.01f;
        break;
    }
}

// Asks the focus manager for an id for each panel, under which it takes and releases the mouse
// focus. A null scope unbinds the drawing and input code and leaves the ids as they were.
void BindDelayPanels(GlobalScope* scope)
{
    g_scope = scope;
    BindGlobalScope(scope);
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        cFeedbackDelayPanel& panel = g_panels[slot];
        panel.slotNumber = slot;
        panel.scope = scope;
        if (scope)
            panel.objectId = static_cast<int32_t>(scope->focusManager.NewID());
    }
}

// A slot out of range gets the first panel, so the result is never null.
cRavoPlugin* GetDelayPanel(int32_t slot)
{
    return &g_panels[slot >= 0 && slot < kSlots ? slot : 0];
}

void RenderDelayPanel(FeedbackDelayRiff* riff, float x, float y, int32_t slot)
{
    if (!riff)
        return;
    // Noted before the panel runs, because a drag finished during this very call may record a step
    // that needs the block to be live.
    g_liveRiffs.insert(riff);
    cRavoPlugin* panel = GetDelayPanel(slot);
    panel->SetRiff(&riff->header);
    panel->Render(x, y);
}

// Has to be called when the host frees the block; a block that was never shown, or null, is simply
// not found.
void ForgetDelayRiff(const FeedbackDelayRiff* riff)
{
    g_liveRiffs.erase(riff);
}
