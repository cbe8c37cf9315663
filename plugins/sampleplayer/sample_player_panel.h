// The sample player's panel in the plug-in editor: the clip's sample chosen from the song's samples, its gain
// and start offset dragged, and a preview; each change heard at once and undoable through the host's undo
// manager. The panel opens and collapses with the slide of its base.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sample_bank.h"
#include "sample_player_riff.h"

class GlobalScope;
class cRavoPlugin;
class cWaveObj;

void BindSamplePanel(GlobalScope* scope);
cRavoPlugin* GetSamplePanel();
void RenderSamplePanel(SamplePlayerRiff* riff, float x, float y);
// A block the host frees: edits recorded on it no longer apply.
void ForgetSampleRiff(const SamplePlayerRiff* riff);
// The editor closes: undoing an edit later is no longer previewed, which would stop the song's voices.
void ForgetOpenClip();

// The settings the panel drags, in the order they are shown.
enum SampleSetting : int32_t { SAMPLE_GAIN, SAMPLE_START, SAMPLE_SETTING_COUNT };

// One sample the panel offers: its name as lists show it and the path a block names it by. A sample of the
// song's palette that has no file of its own is copied from the palette's data (source), for this run only.
struct SampleChoice
{
    std::string name;
    std::string path;
    const cWaveObj* source = nullptr;
};

// ---- Defined with the player (sample_player.cpp), which owns the blocks' samples.

// The block names the sample at path and takes it, from its file or else from source; "" names none.
void SetRiffSample(SamplePlayerRiff& riff, const char* path, const cWaveObj* source);
// The sample the block plays; null when none.
const LoadedSample* GetRiffSample(const SamplePlayerRiff& riff);
// The paths of the samples the player's blocks hold now, in slot order.
std::vector<std::string> GetHeldSamplePaths();
