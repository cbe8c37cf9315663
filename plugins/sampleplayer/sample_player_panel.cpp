// The sample player's panel, drawn by the library in the plug-in editor with the host's sprites and fonts
// through the global scope.
//
// Index:
//   [SECTION] Layout and look
//   [SECTION] The samples offered
//   [SECTION] Undo of the panel's edits
//   [SECTION] The panel
//   [SECTION] Entry points of the panel
#include "sample_player_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <strings.h>

#include "audio/wave_obj.h"
#include "core/global_scope.h"
#include "core/input_state.h"
#include "core/screen_scale.h"
#include "core/tfunctor.h"
#include "core/undo_action.h"
#include "core/undo_manager.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "host_sprite.h"
#include "ravo_plugin.h"
#include "song/palette.h"
#include "song/sample_palette.h"
#include "ui/interface_global.h"

namespace {

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Layout and look
// ---------------------------------------------------------------------------------------------------------------

// Design pixels from the editor's top left corner; the panel ground ends above the FX slots.
constexpr float kPanelX = 15.0f;
constexpr float kPanelY = 40.0f;
constexpr float kListX = 16.0f; // from here on from the panel's top left corner
constexpr float kLabelY = 8.0f;
constexpr float kListY = 28.0f;
constexpr float kRowHeight = 17.0f;
// The list ends at 28 + 8 * 17 = 164 design pixels below the panel's top; longer lists are
// scrolled with the wheel.
constexpr int32_t kVisibleRows = 8;
constexpr float kControlX = 280.0f;
constexpr float kControlWidth = 320.0f;
constexpr float kBarOffsetY = 20.0f; // below a control's label
constexpr float kBarHeight = 10.0f;
// Indexed by setting. A press is taken over the label, the bar and 4 pixels more, 34 in all, so
// the first area ends at 62 and leaves the second, at 78, alone.
constexpr float kControlY[SAMPLE_SETTING_COUNT] = {28.0f, 78.0f};
constexpr float kPreviewY = 130.0f;
constexpr float kPreviewLabelX = 56.0f;
constexpr float kInfoX = 660.0f;
constexpr float kButtonGap = 4.0f; // between the ground and the open/close button under it

constexpr uint32_t kTextColour = 0xFFFFFFFF;
constexpr uint32_t kLabelColour = 0xFFE6E6E6;
constexpr uint32_t kChosenTextColour = 0xFF000000; // on the opaque accent of the chosen row
constexpr uint32_t kQuietColour = 0xFFB4B8BF;
constexpr uint32_t kBarBackColour = 0xFF3A3F47;
constexpr uint32_t kBarColour = 0xFFF5A623;

constexpr float kMaxGainPercent = 200.0f;
// Used only to show frames as time, at the rate the player counts a clip's length in: 22050 frames
// read as 500 ms.
constexpr uint32_t kSampleRate = 44100;
// The host's transport record: its third word is the event; 3 plays the open clip alone.
constexpr uint32_t kTransportPlayAlone = 3;

GlobalScope* g_scope = nullptr;
// The blocks the panel has shown and the host has not freed; edits apply only to these.
std::set<const SamplePlayerRiff*> g_liveRiffs;

// Null until a scope with an interface root is bound, so each caller tests the font before it
// draws.
Font* PanelFont(int which)
{
    return g_scope && g_scope->interfaceRoot ? g_scope->interfaceRoot->fonts[which] : nullptr;
}

// The left and top edges count as inside, the right and bottom ones do not, so a point on the
// border of two rows belongs to the lower row.
bool Inside(const MouseRecord& mouse, float left, float top, float width, float height)
{
    return mouse.x >= left && mouse.x < left + width && mouse.y >= top && mouse.y < top + height;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The samples offered
// ---------------------------------------------------------------------------------------------------------------

// The file-name part of a path without its extension, as the song's lists name a sample.
std::string SampleName(const std::string& path)
{
    // Both separators are cut at, since songs store native and foreign spellings:
    // "Kits\Deep.v2.wav" gives "Deep.v2". Only the last dot ends the name.
    std::string name = path;
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.find_last_of('.');
    // A dot in first place is kept, or a file called ".wav" would have an empty name and drop out
    // of the list.
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

// The song's sample palette first, then the samples other clips of the player already play (a song loaded from
// a file names its samples only in its clips); one row a name.
std::vector<SampleChoice> GatherChoices()
{
    std::vector<SampleChoice> choices;
    // Names are compared without regard to case, so "Kick" and "kick" share a row and the first
    // one added wins.
    auto listed = [&](const std::string& name) {
        return std::any_of(choices.begin(), choices.end(),
                           [&](const SampleChoice& c) { return strcasecmp(c.name.c_str(), name.c_str()) == 0; });
    };
    if (const Palette<cSamplePaletteEntry>* palette = g_scope ? g_scope->samplePalette : nullptr) {
        for (const cSamplePaletteEntry* entry : palette->GetEntries()) {
            const cWaveObj& wave = *entry;
            const std::string name = wave.GetName();
            if (name.empty() || listed(name))
                continue;
            // A palette sample with no file gets a path made from its name. PaletteSource later
            // finds the sample by this same string, and the bank copies its data when no such file
            // exists.
            const std::string path = wave.GetFullName().empty() ? name + ".wav" : wave.GetFullName();
            choices.push_back({name, path, &wave});
        }
    }
    // These rows carry no source: the bank either shares the slot already held under that path or
    // reads the file.
    for (std::string& path : GetHeldSamplePaths()) {
        std::string name = SampleName(path);
        if (!name.empty() && !listed(name))
            choices.push_back({std::move(name), std::move(path), nullptr});
    }
    return choices;
}

// The palette's data for a path that names one of its samples, for a sample without a file.
const cWaveObj* PaletteSource(const std::string& path)
{
    // The list is gathered anew at each call, so the pointer comes from the palette as it is now;
    // an undo step stores only the path and asks here when it is applied.
    for (const SampleChoice& choice : GatherChoices()) {
        if (choice.source && choice.path == path)
            return choice.source;
    }
    return nullptr;
}

// Declared ahead, as IsOpenRiff is below, because the undo action calls it while its body needs
// g_panel, whose class comes later.
void PreviewOpenClip();

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Undo of the panel's edits
// ---------------------------------------------------------------------------------------------------------------

// The block's gain in percent, and its start offset in frames.
float GetSetting(const SamplePlayerRiff& riff, int32_t setting)
{
    return setting == SAMPLE_GAIN ? riff.gain * 100.0f : static_cast<float>(riff.startOffset);
}

// Values come in as the panel shows them, and out-of-range ones are clamped: a gain of 150 percent
// is stored as 1.5, one of 250 as 2.0.
void SetSetting(SamplePlayerRiff& riff, int32_t setting, float value)
{
    if (setting == SAMPLE_GAIN) {
        riff.gain = std::clamp(value, 0.0f, kMaxGainPercent) * 0.01f;
        return;
    }
    const LoadedSample* sample = GetRiffSample(riff);
    // The last start allowed is the last frame, so at least one frame is left to play: 44100
    // frames allow 0 to 44099. Without a sample the offset can only be 0.
    const float last = sample && sample->frames > 0 ? static_cast<float>(sample->frames - 1) : 0.0f;
    riff.startOffset = static_cast<uint32_t>(std::clamp(value, 0.0f, last));
}

bool IsOpenRiff(const SamplePlayerRiff* riff);

// One edit of the panel: a drag of gain or start, or the sample chosen. Undone or redone, it is heard at once.
class cSamplePanelAction : public cUndoAction
{
public:
    cSamplePanelAction(SamplePlayerRiff* target, int32_t which, float before, float after)
        : riff_(target), setting_(which), before_(before), after_(after)
    {
        // The drag form leaves both paths empty, so the object alone is counted; the form below
        // adds what its two strings reserve.
        size = static_cast<int32_t>(sizeof(*this));
    }
    // The sample chosen, with the start offset it had and the one it takes (an offset past the new sample's end
    // starts it from its beginning).
    cSamplePanelAction(SamplePlayerRiff* target, std::string before, std::string after, uint32_t startBefore,
                       uint32_t startAfter)
        : riff_(target), before_(static_cast<float>(startBefore)), after_(static_cast<float>(startAfter)),
          pathBefore_(std::move(before)), pathAfter_(std::move(after))
    {
        size = static_cast<int32_t>(sizeof(*this) + pathBefore_.capacity() + pathAfter_.capacity());
    }
    // Both directions run the same code with the other pair of values, so whatever Apply checks
    // holds for undo and redo alike.
    void Redo() override { Apply(after_, pathAfter_); }
    void Undo() override { Apply(before_, pathBefore_); }
    const char* GetName() override { return "cSamplePanelAction"; }

private:
    void Apply(float value, const std::string& path)
    {
        // The history can outlive a block. ForgetSampleRiff takes a freed block out of the set,
        // and its steps then do nothing instead of writing through a dead pointer.
        if (!g_liveRiffs.count(riff_))
            return;
        if (setting_ < 0) {
            // This replaces the path and the sample but leaves the start offset alone, so the
            // offset that goes with this sample is written after it.
            SetRiffSample(*riff_, path.c_str(), PaletteSource(path));
            riff_->startOffset = static_cast<uint32_t>(value);
        } else {
            SetSetting(*riff_, setting_, value);
        }
        // The host previews only the open clip, so a step on another clip's block changes its data
        // without starting playback.
        if (IsOpenRiff(riff_))
            PreviewOpenClip();
    }

    // Not owned: the block is the host's, and the pointer is followed only after the look-up in
    // g_liveRiffs.
    SamplePlayerRiff* riff_;
    int32_t setting_ = -1; // -1: the sample
    // Percent for a gain drag, frames for a start drag or a chosen sample.
    float before_ = 0.0f;
    float after_ = 0.0f;
    std::string pathBefore_;
    std::string pathAfter_;
};

// Takes ownership: the action goes to the undo manager, or is deleted when there is none. Callers
// have already changed the block, so recording does not apply the edit.
void Record(cUndoAction* action)
{
    if (g_scope && g_scope->undoManager)
        g_scope->undoManager->AddAction(action, false);
    else
        delete action;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The panel
// ---------------------------------------------------------------------------------------------------------------

class cSamplePlayerPanel : public cRavoPlugin
{
public:
    void Render(float atX, float atY) override;
    const char* GetName() override { return kSamplePlayerName; }
    const char* GetFileExtension() override { return ""; }
    void SetClip(SoundClip* newClip) override
    {
        FindSprites();
        AttachClip(newClip);
    }

private:
    void FindSprites();
    void DrawOpenCloseButton(float panelX, float panelY);
    void RenderControls(SamplePlayerRiff& riff, float left, float top);
    void RenderList(SamplePlayerRiff& riff, float left, float top);
    void RenderSettings(SamplePlayerRiff& riff, float left, float top);
    void RenderPreview(float left, float top);
    void RenderInfo(const SamplePlayerRiff& riff, float left, float top);
    // A click the panel may take: nobody holds the mouse, and the panel holds it only for this frame.
    bool TakeClick();

    // The sprites stay null until FindSprites has run, and the drawing code tests them, so a
    // missing one costs only its own part of the panel.
    Sprite* rowGround_ = nullptr;
    Sprite* rowChosen_ = nullptr;
    Sprite* valueBar_ = nullptr;
    Sprite* previewSprites_[3] = {};  // off, on, over
    Sprite* collapseSprites_[2] = {}; // off, over
    Sprite* expandSprites_[2] = {};
    // Index of the first choice in view, kept from frame to frame and clamped again in each, as
    // the list may have shrunk.
    int32_t topRow_ = 0;
    // The setting being dragged, or -1. The panel holds the mouse focus for as long as this is not
    // -1, so the two must be set and cleared together.
    int32_t dragging_ = -1;
    // A drag writes the block in every frame; keeping the value from the press lets the whole drag
    // become one undo step.
    float valueAtPress_ = 0.0f;
    // Compared by address only, to notice that another block is shown; it is never followed.
    const SamplePlayerRiff* shownRiff_ = nullptr;
};

// One panel serves every clip, so its scroll and drag state belong to whichever block is shown at
// the moment.
cSamplePlayerPanel g_panel;

bool IsOpenRiff(const SamplePlayerRiff* riff)
{
    // A clip must be attached too: after ForgetOpenClip the panel may still point at the block,
    // yet no clip is open to be previewed.
    return g_panel.clip && g_panel.GetRiff() == &riff->header;
}

void PreviewOpenClip()
{
    // The host plays the open clip alone from its start.
    uint32_t words[5] = {0, 0, kTransportPlayAlone, 0, 0};
    if (g_scope && g_scope->transportCallback)
        g_scope->transportCallback->Call(nullptr, words);
}

void cSamplePlayerPanel::FindSprites()
{
    // The ground sprite doubles as the mark that the search is done: while it is null the search
    // is repeated at the next call, and once it is found none of the others is looked up again.
    if (!g_scope || panelSprites[0])
        return;
    panelSprites[0] = panelSprites[1] = FindHostSprite(g_scope, "SamplePlayerPanel");
    rowGround_ = FindHostSprite(g_scope, "PlugInBG");
    rowChosen_ = FindHostSprite(g_scope, "PlugInSelected");
    valueBar_ = FindHostSprite(g_scope, "PluginValueBar");
    previewSprites_[0] = FindHostSprite(g_scope, "PluginPreviewOff");
    previewSprites_[1] = FindHostSprite(g_scope, "PluginPreviewOn");
    previewSprites_[2] = FindHostSprite(g_scope, "PluginPreviewOver");
    collapseSprites_[0] = FindHostSprite(g_scope, "PluginPanelCollapseOff");
    collapseSprites_[1] = FindHostSprite(g_scope, "PluginPanelCollapseOver");
    expandSprites_[0] = FindHostSprite(g_scope, "PluginPanelExpandOff");
    expandSprites_[1] = FindHostSprite(g_scope, "PluginPanelExpandOver");
}

bool cSamplePlayerPanel::TakeClick()
{
    FocusManager& focus = g_scope->focusManager;
    // The drag is tested first because the release below would otherwise drop the focus that a
    // running drag relies on.
    if (dragging_ >= 0 || !focus.TakeFocus(static_cast<uint32_t>(objectId)))
        return false;
    focus.ReleaseFocus(static_cast<uint32_t>(objectId));
    return true;
}

void cSamplePlayerPanel::DrawOpenCloseButton(float panelX, float panelY)
{
    Sprite* const* sprites = HasFlags(PANEL_COLLAPSED) ? expandSprites_ : collapseSprites_;
    if (!sprites[0])
        return;
    const float w = static_cast<float>(sprites[0]->GetWidth());
    const float h = static_cast<float>(sprites[0]->GetHeight());
    const Sprite* ground = GetPanelSprite();
    const float groundWidth = ground ? static_cast<float>(ground->GetWidth()) : 0.0f;
    // Centred under the ground: a ground 900 wide and a button 60 wide put it 420 from the panel's
    // left edge.
    const float bx = panelX + (groundWidth - w) * 0.5f;
    // Measured from the current height, so the button travels with the edge of the panel while it
    // slides.
    const float by = panelY + currentHeight + ScaledY(kButtonGap);
    const MouseRecord& mouse = g_scope->inputState.GetMouse();
    const bool over = Inside(mouse, bx, by, w, h);
    // A click counts only when no slide is running. TakeClick stands last because it touches the
    // focus, which a frame without a hit must leave alone.
    if (over && g_scope->inputState.GetLeftButton().JustPressed() && currentHeight == targetHeight && TakeClick())
        BeginSlide(!HasFlags(PANEL_COLLAPSED));
    (over && sprites[1] ? sprites[1] : sprites[0])->Draw(bx, by, kTextColour);
}

void cSamplePlayerPanel::RenderList(SamplePlayerRiff& riff, float left, float top)
{
    if (Font* label = PanelFont(IFONT_GOTH_12PT))
        label->DrawText(left, top + ScaledY(kLabelY), "Sample", kLabelColour, 0);
    // Gathered in every frame, so a sample added to the palette or taken by another clip appears
    // at once.
    const std::vector<SampleChoice> choices = GatherChoices();
    Font* font = PanelFont(IFONT_GOTH_15PT);
    const float rowsTop = top + ScaledY(kListY);
    const float rowHeight = ScaledY(kRowHeight);
    const float rowWidth = rowGround_ ? static_cast<float>(rowGround_->GetWidth()) : ScaledX(222.0f);
    const std::string current = SampleName(riff.samplePath);
    // Stays -1 when the block has no sample or its name is not listed; no row is highlighted then,
    // and each can be clicked.
    int32_t chosen = -1;
    for (size_t i = 0; i < choices.size(); ++i) {
        if (strcasecmp(choices[i].name.c_str(), current.c_str()) == 0)
            chosen = static_cast<int32_t>(i);
    }
    const auto count = static_cast<int32_t>(choices.size());
    // With 11 choices the list can start at row 3 at most; with 8 or fewer it does not scroll.
    const int32_t lastTop = std::max(0, count - kVisibleRows);
    // A block newly shown starts with its sample in view.
    if (shownRiff_ != &riff) {
        shownRiff_ = &riff;
        // A choice below the first page is placed on the last visible row: index 10 gives a top
        // row of 3, showing 3 to 10.
        topRow_ = chosen >= kVisibleRows ? chosen - kVisibleRows + 1 : 0;
    }
    const MouseRecord& mouse = g_scope->inputState.GetMouse();
    const bool overList = Inside(mouse, left, rowsTop, rowWidth, rowHeight * kVisibleRows);
    if (overList && g_scope->inputState.GetWheel() == WHEEL_BACK)
        ++topRow_;
    else if (overList && g_scope->inputState.GetWheel() == WHEEL_FORWARD)
        --topRow_;
    // The wheel steps above may leave the range by one at either end; this has to come before the
    // rows index the choices.
    topRow_ = std::clamp(topRow_, 0, lastTop);

    if (choices.empty() && font)
        font->DrawText(left, rowsTop, "No samples in the song", kQuietColour, 0);
    for (int32_t row = 0; row < kVisibleRows && topRow_ + row < count; ++row) {
        const int32_t index = topRow_ + row;
        const float rowY = rowsTop + rowHeight * row;
        Sprite* ground = index == chosen && rowChosen_ ? rowChosen_ : rowGround_;
        if (ground)
            ground->Draw(left, rowY, kTextColour);
        if (font)
            font->DrawText(left + ScaledX(6.0f), rowY - 1.0f, choices[index].name.c_str(),
                           index == chosen ? kChosenTextColour : kTextColour, 0);
        // The chosen row takes no click, so choosing the same sample again leaves no empty undo
        // step.
        if (index != chosen && Inside(mouse, left, rowY, rowWidth, rowHeight) &&
            g_scope->inputState.GetLeftButton().JustPressed() && TakeClick()) {
            // Copied before SetRiffSample overwrites the path in the block; undo needs the old
            // one.
            const std::string before = riff.samplePath;
            const uint32_t startBefore = riff.startOffset;
            SetRiffSample(riff, choices[index].path.c_str(), choices[index].source);
            // The offset belongs to the sample it was set in.
            if (const LoadedSample* sample = GetRiffSample(riff); !sample || riff.startOffset >= sample->frames)
                riff.startOffset = 0;
            // Recorded after the offset is settled: with a start of 50000 and a new sample of
            // 44100 frames the step holds 50000 and 0, and undo brings back both the old sample
            // and its 50000.
            Record(new cSamplePanelAction(&riff, before, choices[index].path, startBefore, riff.startOffset));
            PreviewOpenClip();
        }
    }
}

void cSamplePlayerPanel::RenderSettings(SamplePlayerRiff& riff, float left, float top)
{
    InputState& input = g_scope->inputState;
    const MouseRecord& mouse = input.GetMouse();
    MouseButton& button = input.GetLeftButton();
    FocusManager& focus = g_scope->focusManager;
    const float width = ScaledX(kControlWidth);
    const LoadedSample* sample = GetRiffSample(riff);
    const float frames = sample ? static_cast<float>(sample->frames) : 0.0f;
    // The upper end of each range; the lower is 0. Without a sample, or with one of a single
    // frame, the start has a range of 0, which greys its label and refuses presses.
    const float ranges[SAMPLE_SETTING_COUNT] = {kMaxGainPercent, std::max(0.0f, frames - 1.0f)};

    if (dragging_ < 0 && button.JustPressed()) {
        for (int32_t setting = 0; setting < SAMPLE_SETTING_COUNT; ++setting) {
            const float areaTop = top + ScaledY(kControlY[setting]);
            // The focus is asked for last, once the press is known to hit a usable control; if
            // another object holds it, no drag begins.
            if (ranges[setting] > 0.0f && Inside(mouse, left, areaTop, width, ScaledY(kBarOffsetY + kBarHeight + 4.0f)) &&
                focus.TakeFocus(static_cast<uint32_t>(objectId))) {
                dragging_ = setting;
                // Read before the drag code below runs, as that already writes the block in the
                // frame of the press.
                valueAtPress_ = GetSetting(riff, setting);
                break;
            }
        }
    }
    if (dragging_ >= 0) {
        // The mouse may leave the bar during a drag, and the share then rests at an end. On a bar
        // 320 wide, 80 from the left is 0.25, a gain of 50 percent.
        const float share = std::clamp((mouse.x - left) / width, 0.0f, 1.0f);
        SetSetting(riff, dragging_, std::round(share * ranges[dragging_]));
        // The release is handled after the last position has been written, so the recorded value
        // is the one the block keeps.
        if (!button.down) {
            const float after = GetSetting(riff, dragging_);
            // A press that ends on the value it started from records nothing and plays nothing.
            if (after != valueAtPress_) {
                Record(new cSamplePanelAction(&riff, dragging_, valueAtPress_, after));
                PreviewOpenClip();
            }
            focus.ReleaseFocus(static_cast<uint32_t>(objectId));
            dragging_ = -1;
        }
    }

    Font* font = PanelFont(IFONT_GOTH_12PT);
    for (int32_t setting = 0; setting < SAMPLE_SETTING_COUNT; ++setting) {
        const float labelY = top + ScaledY(kControlY[setting]);
        const float value = GetSetting(riff, setting);
        char text[64];
        if (setting == SAMPLE_GAIN)
            std::snprintf(text, sizeof(text), "Gain %.0f%%", static_cast<double>(value));
        else
            std::snprintf(text, sizeof(text), "Start %.0f ms", static_cast<double>(value) * 1000.0 / kSampleRate);
        if (font)
            font->DrawText(left, labelY, text, ranges[setting] > 0.0f ? kLabelColour : kQuietColour, 0);
        if (!valueBar_)
            continue;
        const float barY = labelY + ScaledY(kBarOffsetY);
        const float height = ScaledY(kBarHeight);
        // The test keeps a range of 0 from being divided by; such a control shows an empty bar.
        const float share = ranges[setting] > 0.0f ? std::clamp(value / ranges[setting], 0.0f, 1.0f) : 0.0f;
        valueBar_->DrawSized(left, barY, width, height, kBarBackColour);
        // Drawn over the full-width back, and at least one pixel wide so that a value of 0 still
        // leaves a mark.
        valueBar_->DrawSized(left, barY, std::max(1.0f, width * share), height, kBarColour);
    }
}

void cSamplePlayerPanel::RenderPreview(float left, float top)
{
    if (!previewSprites_[0])
        return;
    const float w = static_cast<float>(previewSprites_[0]->GetWidth());
    const float h = static_cast<float>(previewSprites_[0]->GetHeight());
    const MouseRecord& mouse = g_scope->inputState.GetMouse();
    MouseButton& button = g_scope->inputState.GetLeftButton();
    const bool over = Inside(mouse, left, top, w, h);
    if (over && button.JustPressed() && TakeClick())
        PreviewOpenClip();
    // The pressed face shows while the button is down over it, even if the press began elsewhere;
    // a missing sprite falls through to the next face.
    Sprite* face = over && button.down && previewSprites_[1] ? previewSprites_[1]
                   : over && previewSprites_[2]               ? previewSprites_[2]
                                                              : previewSprites_[0];
    face->Draw(left, top, kTextColour);
    if (Font* font = PanelFont(IFONT_GOTH_12PT))
        font->DrawText(left + ScaledX(kPreviewLabelX), top + (h - font->lineHeight) * 0.5f, "Preview", kLabelColour, 0);
}

void cSamplePlayerPanel::RenderInfo(const SamplePlayerRiff& riff, float left, float top)
{
    Font* font = PanelFont(IFONT_GOTH_12PT);
    if (!font)
        return;
    const LoadedSample* sample = GetRiffSample(riff);
    const std::string name = SampleName(riff.samplePath);
    font->DrawText(left, top + ScaledY(kLabelY), name.empty() ? "No sample" : name.c_str(), kTextColour, 0);
    char text[64];
    // 66150 frames read as "1.50 s". Without a sample, a path that is set means that loading
    // failed, and an empty path means that nothing was chosen.
    if (sample)
        std::snprintf(text, sizeof(text), "%.2f s, %s", static_cast<double>(sample->frames) / kSampleRate,
                      sample->channels == 2 ? "stereo" : "mono");
    else
        std::snprintf(text, sizeof(text), "%s", riff.samplePath[0] ? "The file does not load" : "Silent");
    font->DrawText(left, top + ScaledY(kListY), text, kLabelColour, 0);
}

void cSamplePlayerPanel::RenderControls(SamplePlayerRiff& riff, float left, float top)
{
    // The list comes first: a sample chosen in it changes the block at once, and the settings and
    // the info drawn after it already show the new sample's range and length.
    RenderList(riff, left + ScaledX(kListX), top);
    RenderSettings(riff, left + ScaledX(kControlX), top);
    RenderPreview(left + ScaledX(kControlX), top + ScaledY(kPreviewY));
    RenderInfo(riff, left + ScaledX(kInfoX), top);
}

void cSamplePlayerPanel::Render(float atX, float atY)
{
    cInterfaceObject::Render(atX, atY);
    auto* player = reinterpret_cast<SamplePlayerRiff*>(riff);
    // The size is checked before any field past the header is read, since a shorter block ends
    // before the player's data.
    if (!g_scope || !player || player->header.size < sizeof(SamplePlayerRiff))
        return;
    FindSprites();
    // Entered before the controls run, so an edit made in this frame is on a block that its undo
    // step will find.
    g_liveRiffs.insert(player);
    const float panelX = atX + ScaledX(kPanelX);
    const float panelY = atY + ScaledY(kPanelY);
    DrawTitle(panelX, panelY);
    // The controls take input only while the panel stands fully open.
    const Sprite* ground = GetPanelSprite();
    if (!HasFlags(PANEL_COLLAPSED) && ground && currentHeight >= static_cast<float>(ground->GetHeight()))
        RenderControls(*player, panelX, panelY);
    else if (dragging_ >= 0) {
        // A drag cut short by the panel closing must give the focus back here, because
        // RenderSettings, which normally does so, is not called in this state.
        g_scope->focusManager.ReleaseFocus(static_cast<uint32_t>(objectId));
        dragging_ = -1;
    }
    // Drawn in every state, as a collapsed panel could not be opened again without it.
    DrawOpenCloseButton(panelX, panelY);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Entry points of the panel
// ---------------------------------------------------------------------------------------------------------------

void BindSamplePanel(GlobalScope* scope)
{
    // A null scope is accepted: the panel then keeps its old id, and Render stops before it draws
    // any controls.
    g_scope = scope;
    BindGlobalScope(scope);
    g_panel.scope = scope;
    if (scope)
        g_panel.objectId = static_cast<int32_t>(scope->focusManager.NewID());
}

cRavoPlugin* GetSamplePanel()
{
    return &g_panel;
}

void RenderSamplePanel(SamplePlayerRiff* riff, float x, float y)
{
    if (!riff)
        return;
    // The editor draws the open clip's block, which the panel was given with the clip.
    if (g_panel.GetRiff() != &riff->header)
        g_panel.SetRiff(&riff->header);
    g_panel.Render(x, y);
}

void ForgetSampleRiff(const SamplePlayerRiff* riff)
{
    if (!riff)
        return;
    // From here on the undo steps of this block do nothing. The host's free message calls this
    // before the block's sample is let go.
    g_liveRiffs.erase(riff);
    if (g_panel.GetRiff() == &riff->header) {
        // Both pointers go, so that neither the next frame nor a preview test works with the freed
        // block.
        g_panel.SetRiff(nullptr);
        g_panel.clip = nullptr;
    }
}

void ForgetOpenClip()
{
    // The block stays in the live set, so its undo steps still apply after the editor closes; they
    // only no longer start a preview.
    g_panel.clip = nullptr;
}
