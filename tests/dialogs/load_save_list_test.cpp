// The preset load/save bar with a store of its own, driven by clicks and typing: saving under a new or a taken
// name, the drop-down's place and choice, the name field's limits, and a bar without a save callback.
#include <gtest/gtest.h>

#include <SDL.h>

#include <map>
#include <string>

#include "common/case_names.h"
#include "common/debug_log_text.h"
#include "core/global_scope.h"
#include "core/tfunctor.h"
#include "dialog_fixture.h"
#include "ui/interface_dialog.h"
#include "ui/interface_global.h"
#include "ui/interface_text.h"
#include "ui/load_save_list.h"

namespace {

// A bar and its drop-down work on one map of names to numbers, so a test reads the outcome of a
// save from the map and of a load from loaded. Saving goes from the button through NameExists
// either straight to the Store callback or to a yes/no dialog first. Loading goes from the button
// to the filled drop-down, and the clicked row comes back to Load. Clicks aim at the positions the
// widgets hold, so each test draws a frame before its first click.
class PresetBar;

class PresetDropDown : public cLoadSaveMenuList
{
public:
    PresetDropDown(PresetBar* bar, const std::map<std::string, int>& store);
    void FillEntries() override
    {
        // Without clearing, filling again would append the same rows a second time.
        Clear();
        // A std::map iterates in key order, so rows come sorted by name whatever the order of
        // saving.
        for (const auto& [name, value] : store_) {
            // The number travels in the row and comes back as the entry's userData, which Load
            // reads.
            const MenuEntryDescriptor row{name.c_str(), nullptr, 0, 0, 0, static_cast<uint32_t>(value), 0, 0, 0};
            AddEntry(&row);
        }
    }

private:
    // Refers to the bar's own map, so rows follow later saves; the map must outlive any call to
    // FillEntries.
    const std::map<std::string, int>& store_;
};

// Stores the current value under the typed name.
class PresetBar : public cLoadSaveList
{
public:
    explicit PresetBar(bool withSaveCallback) : cLoadSaveList(nullptr)
    {
        // Members are built before the constructor's body runs, so store already exists when the
        // drop-down binds to it.
        SetDropDown(new PresetDropDown(this, store));
        if (withSaveCallback)
            SetSaveCallback(new TSpecificFunctor<PresetBar>(this, &PresetBar::Store));
    }
    void Load(cMenuEntry* entry) override { loaded = static_cast<int>(entry->userData); }
    bool NameExists() override { return store.count(nameField->GetName()) != 0; }
    uint32_t Store(void*, void*)
    {
        store[nameField->GetName()] = current;
        return 0;
    }

    std::map<std::string, int> store;
    int current = 0;
    // Stays -1 until a row is chosen; the stored numbers used here are positive.
    int loaded = -1;
};

// Defined after PresetBar because turning its pointer into a base pointer needs the complete
// class.
PresetDropDown::PresetDropDown(PresetBar* bar, const std::map<std::string, int>& store)
    : cLoadSaveMenuList(bar, 4), store_(store)
{
}

class LoadSaveTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be asked for
        // here.
        if (HasFatalFailure())
            return;
        bar_ = std::make_unique<PresetBar>(true);
    }
    void TearDown() override
    {
        // The bar is destroyed while the interface of the base fixture still stands.
        bar_.reset();
        DialogTest::TearDown();
    }
    void Draw() { RootFrame([&] { bar_->Render(barX_, barY_); }); }
    void Click(const cInterfaceObject* object)
    {
        ClickAt(static_cast<int>(object->x + object->width * 0.5f), static_cast<int>(object->y + object->height * 0.5f),
                [&] { bar_->Render(barX_, barY_); });
    }
    void TypeName(const char* name)
    {
        Click(bar_->nameField);
        // Delete removes what follows the cursor, so the cursor must be at the start or the loop
        // below would never empty the field.
        HoldKey(SDL_SCANCODE_HOME, true);
        Draw();
        HoldKey(SDL_SCANCODE_HOME, false);
        while (bar_->nameField->editField->GetText()[0]) {
            KeyDown(SDLK_DELETE);
            Draw();
        }
        for (const char* c = name; *c; ++c) {
            const char one[2] = {*c, 0};
            TypeText(one);
            Draw();
        }
        KeyDown(SDLK_RETURN);
        Draw();
    }

    std::unique_ptr<PresetBar> bar_;
    float barX_ = 40.0f;
    float barY_ = 300.0f;
};

TEST_F(LoadSaveTest, SavingUnderANewNameStoresAtOnce)
{
    Draw();
    TypeName("Bright");
    EXPECT_FALSE(bar_->nameField->editField->IsEditing()) << "Enter ends editing";
    // Store reads current when it runs, so the value is set before the click on save.
    bar_->current = 7;
    Click(bar_->saveButton);
    // Counting comes first because operator[] would insert a missing name.
    ASSERT_EQ(bar_->store.count("Bright"), 1u);
    EXPECT_EQ(bar_->store["Bright"], 7);
    EXPECT_FALSE(root_->IsDialogOpen());
}

TEST_F(LoadSaveTest, SavingUnderATakenNameAsksAndStoresOnlyWhenConfirmed)
{
    bar_->store["Bright"] = 1;
    Draw();
    TypeName("Bright");
    bar_->current = 2;
    Click(bar_->saveButton);
    ASSERT_TRUE(root_->IsDialogOpen());
    EXPECT_EQ(dialog_->GetButtonCount(), 2);
    ClickButton(1, [&] { bar_->Render(barX_, barY_); }); // No
    EXPECT_EQ(bar_->store["Bright"], 1) << "answering no stores nothing";

    // The field still holds the name, so the same question comes up again.
    Click(bar_->saveButton);
    ASSERT_TRUE(root_->IsDialogOpen());
    ClickButton(0, [&] { bar_->Render(barX_, barY_); }); // Yes
    EXPECT_EQ(bar_->store["Bright"], 2);
}

TEST_F(LoadSaveTest, ABarWithoutASaveCallbackSaysSoAndStoresNothing)
{
    bar_ = std::make_unique<PresetBar>(false);
    Draw();
    Click(bar_->saveButton);
    EXPECT_TRUE(AssertionLogged("SnapshotControl", 51));
    EXPECT_TRUE(bar_->store.empty());
    EXPECT_FALSE(root_->IsDialogOpen());
}

struct PlaceCase
{
    const char* name;
    float barY;
    bool above;
};
PRINT_CASE_NAME(PlaceCase)

class DropDownPlace : public LoadSaveTest, public ::testing::WithParamInterface<PlaceCase>
{
};

TEST_P(DropDownPlace, OpensAboveTheBarOrBelowItWithoutRoom)
{
    const PlaceCase& c = GetParam();
    barY_ = c.barY;
    bar_->store = {{"One", 1}, {"Two", 2}};
    Draw();
    Click(bar_->loadButton);
    ASSERT_EQ(holder_.menu, bar_->dropDown);
    const float menuY = bar_->dropDown->y;
    // A bar at 300 has the menu end 25 above it; at 0 that place would be off the screen, so the
    // menu starts at 25.
    if (c.above)
        EXPECT_FLOAT_EQ(menuY, c.barY - bar_->dropDown->height - 25.0f);
    else
        EXPECT_FLOAT_EQ(menuY, c.barY + 25.0f);
    EXPECT_EQ(bar_->dropDown->GetEntryCount(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Places, DropDownPlace,
                         ::testing::Values(PlaceCase{"WithRoomAbove", 300.0f, true},
                                           PlaceCase{"AtTheTopOfTheScreen", 0.0f, false}),
                         CaseName<PlaceCase>);

TEST_F(LoadSaveTest, ChoosingADropDownRowLoadsIt)
{
    bar_->store = {{"One", 1}, {"Two", 2}};
    Draw();
    Click(bar_->loadButton);
    ASSERT_EQ(holder_.menu, bar_->dropDown);
    // One more frame draws the open menu, so its rows have places before one is clicked.
    RootFrame([&] { bar_->Render(barX_, barY_); });
    const cMenuEntry* second = bar_->dropDown->GetEntry(1);
    ASSERT_NE(second, nullptr);
    Click(second);
    EXPECT_EQ(bar_->loaded, 2);
    EXPECT_EQ(holder_.menu, nullptr);
}

TEST_F(LoadSaveTest, TheNameFieldTakesSixteenFileNameCharacters)
{
    Draw();
    TypeName("a.b?c:d-e_f12345678901234");
    // The characters . ? : are dropped, leaving abcd-e_f (8) and then 12345678 (8), which makes
    // 16; the remaining digits are refused.
    EXPECT_EQ(std::string(bar_->nameField->GetName()), "abcd-e_f12345678");
}

} // namespace
