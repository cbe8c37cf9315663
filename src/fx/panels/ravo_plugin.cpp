// cRavoPlugin: the base of every plug-in's panel object. Compiled into the host and into every plug-in with a
// panel; each copy runs on the host's objects through the global scope.
#include "ravo_plugin.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/global_scope.h"
#include "core/preferences.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "platform/log/debug_log.h"
#include "platform/time/timer.h"
#include "song/sound_clip.h"
#include "ui/interface_control.h"
#include "ui/interface_global.h"

namespace {

// Keeps a plug-in panel in step with the riff of the clip it edits: attaching a clip takes over
// the riff's collapsed flag and preset, while storing a preset or starting a slide writes them
// back. BeginSlide sets a target height and a start time, and DrawTitleAndPanel moves the height
// on through UpdateSlide before it draws. The PANEL_COLLAPSED flag changes as soon as a slide
// begins, but the child controls switch over when the height reaches its target.
constexpr const char* kAssertSource = "RavoPlugin";
constexpr int kAssertStoreNoClip = 139;
constexpr int kAssertSetNoClip = 615;
// The setting "Plug-in Default Appearance" by its place in the settings list.
constexpr size_t kAppearanceSetting = 10;

// Answers 0 for a missing scope, a null entry or a short list: the list needs at least 11 entries,
// since the setting has index 10.
int32_t AppearanceSetting(const GlobalScope* scope)
{
    if (!scope || scope->settings.size() <= kAppearanceSetting)
        return 0;
    const auto* setting = static_cast<const Preferences::cPrefVal*>(scope->settings[kAppearanceSetting]);
    return setting ? setting->value : 0;
}

void EnableAll(const std::vector<cInterfaceObject*>& group, cInterfaceObject* sender, bool enabled)
{
    for (cInterfaceObject* child : group)
        SendMessage(sender, child, MSG_SET_DISABLED, enabled ? 0 : 1);
}

// The file-name part of a clip's path, without folder and extension.
std::string FileNamePart(const char* path)
{
    std::string name = path ? path : "";
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    // The folder has to be gone by now, or a dot in its name could cut the text: "a.b/kick" would
    // end as "a" instead of "kick". The last dot counts, so "kick.01.wav" gives "kick.01".
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

void cRavoPlugin::AttachClip(SoundClip* newClip)
{
    ASSERT_AT(newClip != nullptr, kAssertSource, kAssertSetNoClip);
    // A null clip would leave the panel on a riff that may be freed: the panel keeps what it had.
    if (!newClip)
        return;
    clip = newClip;
    riff = newClip->riff;
    UpdateCollapsedState();
    // Runs after UpdateCollapsedState, so entry 0 has the last word when the riff is missing or
    // names no preset.
    if ((!riff || !riff->presetName[0]) && presetControl)
        presetControl->SetValue(0.0f, 0);
}

// The two groups are opposites: one is enabled exactly when the other is disabled, so a change of
// PANEL_COLLAPSED needs this call to reach the children.
void cRavoPlugin::ApplyGroupStates()
{
    const bool collapsed = HasFlags(PANEL_COLLAPSED);
    EnableAll(collapsedChildren, this, collapsed);
    EnableAll(openChildren, this, !collapsed);
}

// Jumps to the end state without a slide. While hold is set the call does nothing unless forced,
// and the riff's own collapsed field is not written here.
void cRavoPlugin::SetCollapsed(bool collapsed, bool force, bool notify)
{
    if (!force && hold)
        return;
    SetFlags(PANEL_COLLAPSED, collapsed);
    const Sprite* sprite = GetPanelSprite();
    // Equal heights also end a slide in progress, because UpdateSlide moves the panel only while
    // they differ.
    currentHeight = targetHeight = collapsed || !sprite ? 0.0f : static_cast<float>(sprite->GetHeight());
    if (notify)
        SendMessage(this, this, collapsed ? MSG_PANEL_COLLAPSED : MSG_PANEL_EXPANDED, 0);
    ApplyGroupStates();
}

void cRavoPlugin::UpdateCollapsedState()
{
    if (!riff)
        return;
    // Forced, so that the riff's state wins even under hold, and without a notification.
    SetCollapsed(riff->collapsed != 0, true, false);
    if (riff->presetStored == 0 && presetControl) {
        // The preset named in the riff is chosen again when the control lists it.
        if (const std::vector<std::string*>* names = presetControl->GetOptionNames()) {
            for (size_t i = 0; i < names->size(); ++i) {
                // The comparison stops at the size of the riff's field. The first match wins, and
                // without a match the control keeps its value.
                if ((*names)[i] && strncmp((*names)[i]->c_str(), riff->presetName, sizeof(riff->presetName)) == 0) {
                    presetControl->SetValue(static_cast<float>(i), VALUE_SILENT);
                    break;
                }
            }
        }
    }
}

void cRavoPlugin::StorePresetName(SoundClip* target)
{
    ASSERT_AT(target != nullptr, kAssertSource, kAssertStoreNoClip);
    if (!target || !target->riff || !presetControl)
        return;
    const std::vector<std::string*>* names = presetControl->GetOptionNames();
    // A negative value is raised to 0 first, as converting it to an unsigned type would be
    // undefined. Fractions are cut: 2.7 picks entry 2.
    const auto index = static_cast<size_t>(presetControl->value < 0.0f ? 0.0f : presetControl->value);
    if (!names || index >= names->size() || !(*names)[index])
        return;
    ClipRiffHeader* header = target->riff;
    std::memset(header->presetName, 0, sizeof(header->presetName));
    std::snprintf(header->presetName, sizeof(header->presetName), "%s", (*names)[index]->c_str());
    // Zero makes UpdateCollapsedState look the name up again at the next attach.
    header->presetStored = 0;
}

void cRavoPlugin::BeginSlide(bool collapse)
{
    const Sprite* sprite = GetPanelSprite();
    const float full = sprite ? static_cast<float>(sprite->GetHeight()) : 0.0f;
    targetHeight = collapse ? 0.0f : full;
    slideStart = timeGetTime();
    SetFlags(PANEL_COLLAPSED, collapse);
    // Kept in the riff so that a later AttachClip brings the panel back in the same state.
    if (riff)
        riff->collapsed = collapse ? 1 : 0;
}

void cRavoPlugin::UpdateSlide()
{
    // Without a riff there is nothing whose state the slide keeps.
    if (!riff)
        return;
    const Sprite* sprite = GetPanelSprite();
    const float full = sprite ? static_cast<float>(sprite->GetHeight()) : 0.0f;
    // Progress follows elapsed time, not the number of frames. With a full height of 200 and 0.25
    // done, an opening panel stands at 50 and a closing one at 150.
    const float done = static_cast<float>(timeGetTime() - slideStart) * kPanelSlidePerMs;
    if (currentHeight < targetHeight) {
        currentHeight = full * done;
        if (currentHeight >= targetHeight) {
            // Landing exactly on the target ends the slide: the next call finds both heights
            // equal.
            currentHeight = targetHeight;
            ApplyGroupStates();
        }
    } else if (currentHeight > targetHeight) {
        currentHeight = full * (1.0f - done);
        if (currentHeight <= targetHeight) {
            currentHeight = targetHeight;
            ApplyGroupStates();
        }
    } else if (AppearanceSetting(GlobalScopeOrNull()) != 0 && !HasFlags(PANEL_COLLAPSED)) {
        riff->presetStored = 1;
    }
}

void cRavoPlugin::DrawTitleAndPanel(float atX, float atY)
{
    GlobalScope* host = GlobalScopeOrNull();
    std::string title = GetName();
    if (clip)
        title += " - " + FileNamePart(clip->path);
    if (host && host->interfaceRoot) {
        if (Font* font = host->interfaceRoot->fonts[IFONT_GOTH_BOLD_PLUGIN])
            font->DrawText(atX + host->resolution.ScaledX(45.0f), atY - host->resolution.ScaledY(20.0f),
                           title.c_str(), kWhiteColour, 0);
    }
    // Comes before the ground is drawn, so that the height used below belongs to this frame.
    UpdateSlide();
    // The ground shows as far as the slide has opened it.
    if (const Sprite* sprite = GetPanelSprite(); sprite && currentHeight >= static_cast<float>(sprite->GetHeight()))
        sprite->Draw(atX, atY, kWhiteColour);
    else if (sprite && currentHeight > 0.0f)
        sprite->DrawSized(atX, atY, static_cast<float>(sprite->GetWidth()), currentHeight, kWhiteColour);
}
