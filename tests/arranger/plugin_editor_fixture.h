// The plug-in editor on the root screen with the shipped plug-ins loaded: the sample player, the feedback delay and
// the pass-through effect, and the editor's menus built on them.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "arranger_fixture.h"
#include "common/plugin_folder.h"
#include "feedbackdelay/feedback_delay_riff.h"
#include "fx/fx_chain_palette.h"
#include "fx/panels/fx_chain_list.h"
#include "fx/panels/fx_slot.h"
#include "fx/plugin_manager.h"
#include "sampleplayer/sample_player_riff.h"

constexpr uint32_t kNeutralFxId = 4;

// A language table with a row for every id up to the last one given; the rest are empty.
inline std::string LanguageTable(const std::vector<std::pair<int, const char*>>& texts)
{
    std::string table = "English,English Verbose,Id\n";
    int next = 0;
    for (const auto& [id, text] : texts) {
        for (; next < id; ++next)
            table += ",," + std::to_string(next) + "\n";
        table += "\"" + std::string(text) + "\",," + std::to_string(id) + "\n";
        next = id + 1;
    }
    return table;
}

class PluginEditor : public ArrangerTest
{
protected:
    void SetUp() override
    {
        ArrangerTest::SetUp();
        if (HasFatalFailure())
            return;
        const std::string folder = MakePluginFolder(
            "editor-plugins", {ShippedPluginLibrary("sampleplayer.so"), ShippedPluginLibrary("feedbackdelay.so"),
                               ShippedPluginLibrary("neutralfx.so")});
        ASSERT_EQ(Plugins().Init(nullptr, folder.c_str()), S_OK);
        ASSERT_TRUE(Plugins().IsPluginLoaded(kSamplePlayerId));
        ASSERT_TRUE(Plugins().IsPluginLoaded(kFeedbackDelayId));
        // The editor's menus list what is loaded now.
        Plugins().BuildEditor(grid_);
        ASSERT_NE(Plugins().GetChainList(), nullptr);
    }
    static PluginManager& Plugins() { return GetPluginManager(); }
    static FXChainPalette& Chains() { return *GetFXChainPalette(); }
    // The plug-in panel opened on the cell, and the slide waited out.
    void OpenOn(int track, int bar)
    {
        arranger_->SetCursor(track, bar);
        grid_->LightPluginButton();
        GridFrames(30);
    }
    void CloseEditor()
    {
        grid_->UnlightPluginButton();
        GridFrames(30);
    }
    cFXChainList& List() { return *Plugins().GetChainList(); }
    cFXSlot& Slot(int n) { return *Plugins().GetSlot(n); }
    // The effect of one slot dragged by its grab area and dropped on the middle of another.
    void DragSlot(int from, int to)
    {
        const int x = static_cast<int>(Slot(from).x + Slot(from).grab[0] + 5);
        const int y = static_cast<int>(Slot(from).y + Slot(from).grab[1] + 5);
        const int toX = static_cast<int>(Slot(to).x + Slot(to).width / 2);
        const int toY = static_cast<int>(Slot(to).y + Slot(to).height / 2);
        Play({{InputStep::MOVE, x, y}, {InputStep::PRESS_LEFT}, {InputStep::MOVE, x + 20, y + 5},
              {InputStep::MOVE, toX, toY}, {InputStep::MOVE, toX + 1, toY}, {InputStep::RELEASE_LEFT}});
    }
};

