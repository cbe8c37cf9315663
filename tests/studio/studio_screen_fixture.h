// The sample studio on the root screen with the shipped texts: a stereo tone for the palette, the studio opened
// from the bottom bar as a user opens it, the history list, the panel and the command buttons.
#pragma once
#include <cmath>
#include <vector>

#include "arranger/arranger_fixture.h"
#include "arranger/track_bottom_bar.h"
#include "core/global_scope.h"
#include "song/sample_palette.h"
#include "studio/sample_studio.h"
#include "studio/ss_list_control.h"
#include "studio/wave_draw.h"
#include "ui/interface_global.h"
#include "ui/load_save_list.h"

constexpr uint32_t kToneFrames = 44100;

// A stereo tone of a second, loud enough to fill the panel: left and right at different pitches.
inline cSamplePaletteEntry* Tone(const char* path)
{
    std::vector<float> data(size_t{kToneFrames} * 2);
    for (uint32_t f = 0; f < kToneFrames; ++f) {
        data[size_t{f} * 2] = 20000.0f * std::sin(static_cast<float>(f) * 0.02f);
        data[size_t{f} * 2 + 1] = 12000.0f * std::sin(static_cast<float>(f) * 0.005f);
    }
    auto* entry = new cSamplePaletteEntry;
    entry->SetSamples(kToneFrames, data.data(), false);
    entry->markers.Reset(kToneFrames);
    entry->SetName(path);
    return entry;
}

class StudioScreenTest : public ArrangerTest
{
protected:
    void BeforeBuild() override { UseShippedTexts(); }
    void TearDown() override
    {
        // The studio goes first: its history list points at palette samples.
        if (Scope().samplePalette)
            Scope().samplePalette->Clear();
        ArrangerTest::TearDown();
    }

    cSampleStudio& Studio() const { return *grid_->GetSampleStudio(); }
    cWaveDraw& Panel() const { return *Studio().GetWavePanel(); }
    cInterfaceObject* Command(int32_t id) const { return Studio().children.FindChild(id); }
    Palette<cSamplePaletteEntry>& Samples() const { return *Scope().samplePalette; }

    // The studio's button on the arranger's bottom bar, and the frames of the slide.
    void OpenStudio()
    {
        ClickOn(grid_->GetArrangerBottomBar()->GetButton(BAR_SAMPLE_STUDIO));
        for (int i = 0; i < 80 && grid_->IsAnimating(); ++i)
            GridFrames(1);
        GridFrames(2);
        ASSERT_EQ(grid_->GetPanelMode(), PANEL_SAMPLE_STUDIO);
    }
    // The history list's Load button, then the drop-down's row.
    void LoadFromHistory(size_t row)
    {
        cSSListControl* list = Studio().GetHistoryList();
        ClickOn(list->loadButton);
        GridFrames(1);
        ASSERT_NE(list->dropDown->GetEntry(row), nullptr);
        ClickOn(list->dropDown->GetEntry(row));
        GridFrames(2);
    }
    // A left drag across the wave panel between two fractions of its width.
    void SelectAcross(float from, float to)
    {
        const cWaveDraw& panel = Panel();
        const int y = static_cast<int>(panel.y + panel.height / 2);
        const int x0 = static_cast<int>(panel.x + panel.width * from);
        const int x1 = static_cast<int>(panel.x + panel.width * to);
        Play({{InputStep::MOVE, x0, y},
              {InputStep::PRESS_LEFT},
              {InputStep::MOVE, (x0 + x1) / 2, y},
              {InputStep::MOVE, x1, y},
              {InputStep::RELEASE_LEFT},
              {InputStep::FRAMES, 2}});
    }
    void Press(int32_t id)
    {
        ClickOn(Command(id));
        GridFrames(1);
    }
    bool DialogOpen() const { return root_->IsDialogOpen(); }
    void CloseDialog()
    {
        if (DialogOpen())
            CancelTheDialog();
        GridFrames(2);
    }
};

