// The feedback delay's panel: the delay time, the feedback and the mix of the effect shown in an FX slot, each
// dragged with the mouse, heard at once and undoable through the host's undo manager.
#pragma once
#include <cstdint>

#include "feedback_delay_riff.h"

class GlobalScope;
class cRavoPlugin;

// The settings of a block that was never set.
void SetDefaults(FeedbackDelayRiff& riff);
void BindDelayPanels(GlobalScope* scope);
// The panel object of an FX slot (0..3); slots outside share the first.
cRavoPlugin* GetDelayPanel(int32_t slot);
void RenderDelayPanel(FeedbackDelayRiff* riff, float x, float y, int32_t slot);
// A block the host frees: edits recorded on it no longer apply.
void ForgetDelayRiff(const FeedbackDelayRiff* riff);

// The three settings a panel edits, in the order they are shown.
enum DelaySetting : int32_t { DELAY_TIME, DELAY_FEEDBACK, DELAY_MIX, DELAY_SETTING_COUNT };
// A setting's value as shown and dragged: the time in ms, the feedback and mix in percent.
float GetDelaySetting(const FeedbackDelayRiff& riff, int32_t setting);
void SetDelaySetting(FeedbackDelayRiff& riff, int32_t setting, float value);
