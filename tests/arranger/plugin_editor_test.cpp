// The plug-in editor on the root screen: a clip of the arranger opens with its chain, an empty cell makes a new
// clip through the select menu, the chain list's edits and the FX slots' edits are undone and redone, and the
// pass-through effect is loaded but never offered.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "arranger/track_bottom_bar.h"
#include "plugin_editor_fixture.h"
#include "common/plugin_folder.h"
#include "common/reference_picture.h"
#include "core/language_table_fixture.h"
#include "common/test_samples.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/text_ids.h"
#include "core/text_manager.h"
#include "core/undo_manager.h"
#include "feedbackdelay/feedback_delay_riff.h"
#include "fx/fx_chain.h"
#include "fx/fx_chain_palette.h"
#include "fx/master_fx.h"
#include "fx/panels/fx_chain_list.h"
#include "fx/panels/fx_slot.h"
#include "fx/plugin_manager.h"
#include "sampleplayer/sample_player_riff.h"
#include "song/palette.h"
#include "song/song_data.h"
#include "song/sound_clip.h"
#include "ui/interface_dialog.h"
#include "ui/interface_global.h"
#include "ui/interface_menu.h"
#include "ui/interface_text.h"

// The editing tests place a clip, open a panel and call the handlers of the menus, the chain list
// and the slots directly; the mouse is simulated only for the slot drags. Edits land in the chain
// and clip objects themselves, so the checks read those and not the panels. The four slots are
// shared: they show the open clip's chain in the plug-in panel and the master chain in the
// master-effects panel. Panels slide in and out, so frames must run after a button before the
// slots are used. Undo steps come back in reverse, which ties the order of the checks to the order
// of the edits.
TEST_F(PluginEditor, OpeningAClipShowsItAndItsChainAndClosingLeavesIt)
{
    SoundClip* clip = SampleClip("Samples\\None.wav", "Clips\\Beat.SCL", true);
    FXChain* chain = Chains().GetAt(0);
    ASSERT_NE(chain, nullptr);
    clip->SetFXChain(chain);
    // PlaceClip answers with the track the clip landed on, so a result of 3 confirms the cell that
    // OpenOn is about to open.
    ASSERT_EQ(GetSongData().PlaceClip(clip, 3, 5, 1), 3);
    OpenOn(3, 5);
    EXPECT_EQ(grid_->GetPanelMode(), PANEL_PLUGINS);
    EXPECT_EQ(Plugins().GetOpenClip(), clip);
    EXPECT_EQ(Slot(0).GetChain(), chain) << "the slots show the clip's chain";
    EXPECT_FALSE(List().HasFlags(OBJ_DISABLED));
    EXPECT_TRUE(arranger_->HasEditorMark()) << "the arranger marks the cell open in the editor";
    // Moved away while the editor is open; with the cursor still on 3,5 the check after closing
    // would pass even if nothing brought it back.
    arranger_->SetCursor(7, 9);
    CloseEditor();
    EXPECT_FALSE(arranger_->HasEditorMark());
    EXPECT_EQ(arranger_->GetCursorTrack(), 3) << "the cursor comes back to the cell the editor had open";
    EXPECT_EQ(arranger_->GetCursorBar(), 5);
    EXPECT_EQ(grid_->GetPanelMode(), PANEL_NONE);
    EXPECT_EQ(Plugins().GetOpenClip(), nullptr);
    EXPECT_EQ(ClipAt(3, 5), clip);
}

TEST_F(PluginEditor, AnEmptyCellOffersTheInstrumentsAndTheChosenOneMakesAClipThatLandsOnExit)
{
    OpenOn(2, 4);
    ASSERT_EQ(holder_->menu, Plugins().GetSelectMenu()) << "the select menu opens for an empty cell";
    // Three plug-ins are loaded, but two of them are effects, so the sample player alone is left.
    ASSERT_EQ(Plugins().GetSelectMenu()->GetEntryCount(), 1u) << "instruments only";
    EXPECT_EQ(Plugins().GetSelectMenu()->GetEntry(0)->text, kSamplePlayerName);
    // Stands in for a click on the menu entry: the plug-in's id itself travels in the pointer
    // argument, not the address of anything.
    Plugins().EnterPlugin(nullptr, reinterpret_cast<void*>(static_cast<uintptr_t>(kSamplePlayerId)));
    SoundClip* clip = Plugins().GetOpenClip();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(ClipAt(2, 4), nullptr) << "placed only when the editor closes";
    CloseEditor();
    EXPECT_EQ(ClipAt(2, 4), clip);
    EXPECT_GE(Scope().clipPalette->IndexOf(clip), 0);
}

TEST_F(PluginEditor, ANewClipWhoseNameIsTakenIsAskedForAndACancelKeepsItUnderAFreeName)
{
    // This clip holds the name a new sample-player clip would get, so the clash arises when the
    // editor closes and not when the clip is made.
    SoundClip* taken = SampleClip("Samples\\None.wav", "Sound Clips\\Samples\\Sample.SCL", true);
    ASSERT_EQ(GetSongData().PlaceClip(taken, 0, 0, 1), 0);
    OpenOn(1, 2);
    Plugins().EnterPlugin(nullptr, reinterpret_cast<void*>(static_cast<uintptr_t>(kSamplePlayerId)));
    SoundClip* clip = Plugins().GetOpenClip();
    ASSERT_NE(clip, nullptr);
    CloseEditor();
    ASSERT_TRUE(root_->IsDialogOpen()) << "the name is asked for";
    // A cancel refuses the name, not the clip: the clip has to stay in both the grid and the
    // palette, under a name that differs from the taken one.
    CancelTheDialog();
    EXPECT_FALSE(root_->IsDialogOpen());
    EXPECT_EQ(ClipAt(1, 2), clip) << "the clip stays in the grid";
    EXPECT_GE(Scope().clipPalette->IndexOf(clip), 0) << "and in the palette";
    EXPECT_NE(clip->GetName(), taken->GetName());
    EXPECT_EQ(Plugins().GetClipWaitingToBeSaved(), nullptr);
}

TEST_F(PluginEditor, ChainListEditsAreUndoneAndRedoneOnTheChainsThemselves)
{
    // The ids must be given in rising order, as LanguageTable only fills forward: here it writes
    // empty rows for 0 to 364, then 365, then empty rows for 366 to 370, then 371 and 372. Text
    // 365 is the name that undoing the rename has to bring back.
    ScopedLanguageTable texts(LanguageTable({{365, "New Chain"}, {371, "None"},
                                             {372, "Delete the chain '%s'? %d clips use it."}}));
    SoundClip* clip = SampleClip("Samples\\None.wav", "Clips\\Beat.SCL", true);
    ASSERT_EQ(GetSongData().PlaceClip(clip, 0, 0, 1), 0);
    OpenOn(0, 0);
    // The palette already holds at least one chain, so places are counted from here: the new chain
    // gets index before, its clone before + 1.
    const uint32_t before = Chains().GetCount();

    List().OnNew(nullptr, nullptr);
    ASSERT_EQ(Chains().GetCount(), before + 1);
    FXChain* made = Chains().GetAt(static_cast<int32_t>(before));
    EXPECT_EQ(clip->fxChain, made) << "the new row is selected, so the open clip takes it";

    // A name a format would read is shown as typed.
    List().contextRow = List().RowOf(made);
    List().renameRow = List().RowOf(made);
    // The message carries the new name as a pointer to its text. Used as a format, %s and %n would
    // make a print function look for arguments that are not there.
    List().HandleMessage(&List(), MSG_ENTRY_RENAMED, reinterpret_cast<uintptr_t>("Echo %s %n"));
    EXPECT_EQ(made->GetName(), "Echo %s %n");

    List().contextRow = List().RowOf(made);
    List().OnClone(nullptr, nullptr);
    ASSERT_EQ(Chains().GetCount(), before + 2);
    FXChain* clone = Chains().GetAt(static_cast<int32_t>(before + 1));
    EXPECT_EQ(clone->GetName(), "Echo %s %n 0000");

    // Deleting the open clip's chain detaches the clip first.
    List().SetSelection(List().RowOf(made), 0);
    // The delete below must hit the chain the clip is using, or the detaching would go untested;
    // selecting the row is what gives the open clip that chain.
    ASSERT_EQ(clip->fxChain, made);
    List().contextRow = List().RowOf(made);
    List().OnAskDelete(nullptr, nullptr);
    ASSERT_TRUE(root_->IsDialogOpen());
    // The chain's name goes in as an argument and its own %s is not expanded again; the count is 1
    // because this clip alone uses the chain.
    EXPECT_EQ(std::string(root_->GetDialog()->GetMessageText()), "Delete the chain 'Echo %s %n'? 1 clips use it.");
    List().OnDeleteConfirmed(nullptr, nullptr);
    EXPECT_LT(Chains().IndexOf(made), 0);
    EXPECT_EQ(clip->fxChain, nullptr);

    // Four steps are recorded: new, rename, clone, delete. The SetSelection between the last two
    // adds none, or the second undo would not remove the clone.
    UndoManager& history = History();
    history.Undo(); // delete
    EXPECT_EQ(Chains().IndexOf(made), static_cast<int32_t>(before)) << "back at its place";
    EXPECT_EQ(clip->fxChain, made) << "the very chain comes back to the clip";
    history.Undo(); // clone
    EXPECT_LT(Chains().IndexOf(clone), 0);
    history.Undo(); // rename
    EXPECT_EQ(made->GetName(), "New Chain");
    history.Undo(); // new
    EXPECT_LT(Chains().IndexOf(made), 0);
    EXPECT_EQ(Chains().GetCount(), before);

    history.Redo();
    EXPECT_EQ(Chains().IndexOf(made), static_cast<int32_t>(before));
    history.Redo();
    EXPECT_EQ(made->GetName(), "Echo %s %n");
    history.Redo();
    EXPECT_GE(Chains().IndexOf(clone), 0);
    history.Redo();
    EXPECT_LT(Chains().IndexOf(made), 0);
    // Only the deleted chain is ruled out here; what the clip holds after the redo is left open,
    // unlike after the first delete, where it must be null.
    EXPECT_NE(clip->fxChain, made) << "no clip points at the deleted chain";
    CloseEditor();
}

TEST_F(PluginEditor, TheSlotMenuOffersTheDelayAndNotThePassThrough)
{
    cInterfaceMenuList* menu = Slot(0).GetMenu();
    ASSERT_EQ(menu->GetEntryCount(), 1u);
    EXPECT_EQ(menu->GetEntry(0)->text, kFeedbackDelayName);
    EXPECT_TRUE(Plugins().IsPluginLoaded(kNeutralFxId)) << "the pass-through is loaded all the same";
    // Below 1 covers zero and a negative answer alike: being loaded does not mean that a plug-in
    // has a settings block.
    EXPECT_LT(Plugins().GetRiffDataSize(kNeutralFxId), 1);
}

TEST_F(PluginEditor, SlotEditsAreUndoneAndRedone)
{
    SoundClip* clip = SampleClip("Samples\\None.wav", "Clips\\Beat.SCL", true);
    FXChain* chain = Chains().GetAt(0);
    clip->SetFXChain(chain);
    ASSERT_EQ(GetSongData().PlaceClip(clip, 0, 0, 1), 0);
    OpenOn(0, 0);
    ASSERT_EQ(Slot(0).GetChain(), chain);
    // The slot handler takes the plug-in's id in its pointer argument, as EnterPlugin does; the
    // calls drop the const only to fit its signature.
    const void* delay = reinterpret_cast<void*>(static_cast<uintptr_t>(kFeedbackDelayId));

    Slot(0).OnMenuSelect(nullptr, const_cast<void*>(delay));
    ASSERT_EQ(chain->GetItemPluginId(0), kFeedbackDelayId);
    // Written straight into the block, so it adds no undo step. It marks this delay: after the
    // drag, 123 in slot 2 shows that the item moved with its settings and was not made anew.
    reinterpret_cast<FeedbackDelayRiff*>(chain->GetItemRiff(0))->delayMs = 123;
    Slot(1).OnMenuSelect(nullptr, const_cast<void*>(delay));
    ASSERT_EQ(chain->GetItemPluginId(1), kFeedbackDelayId);

    // Slot 0's delay dragged onto slot 2.
    GridFrames(2);
    DragSlot(0, 2);
    EXPECT_EQ(chain->GetItem(0), nullptr);
    ASSERT_EQ(chain->GetItemPluginId(2), kFeedbackDelayId);
    EXPECT_EQ(reinterpret_cast<FeedbackDelayRiff*>(chain->GetItemRiff(2))->delayMs, 123u);

    // Slot 1's delay dropped on its own slot stays, and nothing is recorded.
    const int32_t steps = History().position;
    const int x1 = static_cast<int>(Slot(1).x + Slot(1).grab[0] + 5);
    const int y1 = static_cast<int>(Slot(1).y + Slot(1).grab[1] + 5);
    // The pointer goes 20 pixels right and comes back to 10, so this is a real drag that begins
    // and ends over slot 1, not a mere click.
    Play({{InputStep::MOVE, x1, y1}, {InputStep::PRESS_LEFT}, {InputStep::MOVE, x1 + 20, y1 + 5},
          {InputStep::MOVE, x1 + 10, y1 + 5}, {InputStep::RELEASE_LEFT}});
    EXPECT_EQ(chain->GetItemPluginId(1), kFeedbackDelayId);
    EXPECT_EQ(History().position, steps);

    Slot(1).OnClose(nullptr, nullptr);
    EXPECT_EQ(chain->GetItem(1), nullptr);
    Slot(1).OnClose(nullptr, nullptr);
    EXPECT_EQ(History().position, steps + 1) << "closing an empty slot records nothing";

    // The history holds four steps: slot 0 filled, slot 1 filled, the move, the close. The refused
    // drop and the second close left none, so each undo below meets the step named beside it.
    History().Undo(); // close
    EXPECT_EQ(chain->GetItemPluginId(1), kFeedbackDelayId);
    History().Undo(); // move
    EXPECT_EQ(chain->GetItemPluginId(0), kFeedbackDelayId);
    // The 123 was never recorded as an edit, yet it returns, because undoing the move brings back
    // the item with its block.
    EXPECT_EQ(reinterpret_cast<FeedbackDelayRiff*>(chain->GetItemRiff(0))->delayMs, 123u);
    EXPECT_EQ(chain->GetItem(2), nullptr);
    History().Undo(); // slot 1
    History().Undo(); // slot 0
    EXPECT_EQ(chain->GetItemCount(), 0);
    // The same four steps run forwards: both slots are filled, slot 0's delay moves to 2 and slot
    // 1 is closed, which leaves slot 2 alone occupied.
    for (int i = 0; i < 4; ++i)
        History().Redo();
    EXPECT_EQ(chain->GetItem(0), nullptr);
    EXPECT_EQ(chain->GetItemPluginId(2), kFeedbackDelayId);
    EXPECT_EQ(chain->GetItem(1), nullptr);
    CloseEditor();
}

TEST_F(PluginEditor, ThePassThroughLeavesTheSoundBitForBit)
{
    const PluginRecord* record = Plugins().GetPluginRecord(kNeutralFxId);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->type, PLUGIN_TYPE_EFFECT);
    EXPECT_STREQ(record->info->name, "None");
    // Fractions, a zero, a tiny value and both ends of the 16-bit range: scaling, clamping or
    // rounding to whole samples would change at least one of them.
    float first[8] = {1.5f, -2.0f, 3.25f, 0.0f, 1e-30f, -32768.0f, 32767.0f, 7.0f};
    float second[8] = {9.0f, 8.0f, 7.0f, 6.0f, 5.0f, 4.0f, 3.0f, 2.0f};
    float firstBefore[8];
    float secondBefore[8];
    std::memcpy(firstBefore, first, sizeof(first));
    std::memcpy(secondBefore, second, sizeof(second));
    ClipRiffHeader riff{};
    riff.pluginId = kNeutralFxId;
    Plugins().ProcessSoundMix(kNeutralFxId, &riff, first, second, 8);
    // Compared as bytes, since a float comparison would take 0.0 and -0.0 for equal.
    EXPECT_EQ(std::memcmp(first, firstBefore, sizeof(first)), 0);
    EXPECT_EQ(std::memcmp(second, secondBefore, sizeof(second)), 0);
    cRavoPlugin* a = Plugins().GetPluginObject(kNeutralFxId, 0);
    ASSERT_NE(a, nullptr);
    // Indexes 0 and 2 give the same object, so whatever is set on it through one is seen through
    // the other.
    EXPECT_EQ(a, Plugins().GetPluginObject(kNeutralFxId, 2));
    EXPECT_STREQ(a->GetName(), "ALL PASS");
    EXPECT_STREQ(a->GetFileExtension(), "nfx");
    ASSERT_NE(record->GetFocusID, nullptr);
    record->GetFocusID(1);
    EXPECT_NE(Scope().focusManager.focusId, 0u);
    record->GetFocusID(0);
    EXPECT_EQ(Scope().focusManager.focusId, 0u) << "no focus holder is left";
}

TEST_F(PluginEditor, TheMasterEffectsPanelEditsTheMasterChainAndItsInstances)
{
    MasterFX* master = GetMasterFX();
    ASSERT_NE(master, nullptr);
    ASSERT_NE(grid_->GetMasterEffects(), nullptr);
    grid_->PressBottomBarButton(BAR_MASTER_EFFECTS);
    GridFrames(30);
    ASSERT_EQ(grid_->GetPanelMode(), PANEL_MASTER_EFFECTS);
    ASSERT_EQ(Slot(2).GetChain(), master) << "the slots show the master chain";
    const void* delay = reinterpret_cast<void*>(static_cast<uintptr_t>(kFeedbackDelayId));
    Slot(2).OnMenuSelect(nullptr, const_cast<void*>(delay));
    ASSERT_EQ(master->GetItemPluginId(2), kFeedbackDelayId);
    const uint32_t first = master->GetInstance(2);
    // Checked before the number is used as a shift count below. The map has one bit for each
    // instance in use: instance 3, for example, is bit value 8.
    ASSERT_NE(first, MasterFX::kNoInstance);
    const PluginRecord* record = Plugins().GetPluginRecord(kFeedbackDelayId);
    EXPECT_TRUE(record->instanceMap & (uint64_t{1} << first));
    GridFrames(2);

    // Replacing the effect gives the old instance back and takes one for the new effect.
    Slot(2).OnMenuSelect(nullptr, const_cast<void*>(delay));
    // Exactly one bit: two would mean that the replaced effect kept its instance, none that the
    // new one got nothing.
    EXPECT_EQ(__builtin_popcountll(record->instanceMap), 1);
    // This undo swaps the first delay back in, so one instance is still in use; the next empties
    // the slot and must clear the map.
    History().Undo();
    EXPECT_EQ(__builtin_popcountll(record->instanceMap), 1);
    History().Undo();
    EXPECT_EQ(master->GetItem(2), nullptr);
    EXPECT_EQ(record->instanceMap, 0u) << "every instance is given back";
    grid_->PressBottomBarButton(BAR_MASTER_EFFECTS, 0);
    GridFrames(30);
    EXPECT_EQ(grid_->GetPanelMode(), PANEL_NONE);
}

// The editor as a user sees it: a sample-player clip open with a chain of two delays, and the master-effects panel.
TEST_F(PluginEditor, ScreensMatchTheirReferences)
{
    // Fixed texts keep the pictures independent of the language table in use.
    ScopedLanguageTable texts(LanguageTable({{365, "New Chain"}, {371, "None"}}));
    // The panel stands open on a clip whose sample is one of three the song plays (silent ones, so that no meter
    // moves).
    GetPrefVal(SETTING_PLUGIN_APPEARANCE)->value = 1;
    for (const char* name : {"Kick", "Snare", "Bass"})
        WriteTestSample(std::string("Samples\\") + name + ".wav", std::vector<float>(22050, 0.0f), true);
    SoundClip* clip = SampleClip("Samples\\Snare.wav", "Clips\\Beat.SCL", true);
    // Neither this clip nor the next is placed in the grid; they serve to put their samples in the
    // panel's list.
    SampleClip("Samples\\Kick.wav", "Clips\\Kick.SCL", true);
    SampleClip("Samples\\Bass.wav", "Clips\\Bass.SCL", true);
    FXChain* chain = Chains().GetAt(0);
    chain->SetName("Wide Space");
    Chains().Add(new FXChain);
    Chains().GetAt(1)->SetName("Beat Echo");
    // The chains were changed behind the list's back, directly in the palette, so it has to be
    // told to read them again.
    List().Refresh();
    // The first delay's panel open, the second one's collapsed as a new effect's is.
    chain->SetItem(0, new FXChainItem(kFeedbackDelayId), true);
    // Set before OpenOn, so that the panel is already open when the slot first shows it.
    chain->GetItemRiff(0)->collapsed = 0;
    chain->SetItem(3, new FXChainItem(kFeedbackDelayId), true);
    clip->SetFXChain(chain);
    ASSERT_EQ(GetSongData().PlaceClip(clip, 0, 0, 1), 0);
    OpenOn(0, 0);
    GridFrames(2);
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels = Pixels(&width, &height);
    ExpectMatchesReference(std::string(PULSEMILL_SOURCE_DIR) + "/tests/arranger/reference/plugin_editor_1024x768.png",
                           width, height, pixels);
    CloseEditor();

    // Put on the chain directly, so no undo step is recorded and ClearItems has to take it off at
    // the end.
    GetMasterFX()->SetItem(1, new FXChainItem(kFeedbackDelayId), true);
    GetMasterFX()->GetItemRiff(1)->collapsed = 0;
    grid_->PressBottomBarButton(BAR_MASTER_EFFECTS);
    GridFrames(32);
    pixels = Pixels(&width, &height);
    ExpectMatchesReference(std::string(PULSEMILL_SOURCE_DIR) + "/tests/arranger/reference/master_effects_1024x768.png",
                           width, height, pixels);
    GetMasterFX()->ClearItems();
    // The preference is global and outlives the test; at 0 new panels start collapsed again, as
    // other tests expect.
    GetPrefVal(SETTING_PLUGIN_APPEARANCE)->value = 0;
}
