// Configuration options on their own: revert, defaults, apply with the change functor, ranges and the restart
// notice, for every kind of option.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "config/config_options.h"
#include "config/config_page.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/tfunctor.h"
#include "config_screen_fixture.h"

namespace {

// Keeps what a change functor heard: the new value, and the setting's value while it ran.
struct ChangeSpy
{
    // Has to be set before an option built on this spy applies a change, because OnChange reads
    // through it. MakeOption does this before it asks for the functor.
    Preferences::cPrefVal* setting = nullptr;
    int calls = 0;
    int32_t heard = -1;
    int32_t storedDuringCall = -1;

    // Takes the new value through data as an int32_t, then copies what the setting holds at that
    // very moment. That copy shows whether an option calls its functor before or after it writes
    // the setting.
    uint32_t OnChange(void*, void* data)
    {
        ++calls;
        heard = *static_cast<int32_t*>(data);
        storedDuringCall = setting->value;
        return 0;
    }
    // The functor keeps a pointer to this spy, so the spy must outlive any option that may still
    // call it. A new one is made at each call and the spy keeps no hold on it.
    TFunctor* Functor() { return new TSpecificFunctor<ChangeSpy>(this, &ChangeSpy::OnChange); }
};

using ConfigOptions = ConfigScreenTest;

struct OptionCase
{
    const char* name;
    size_t setting;
    bool slider;
    // Must differ from the value stored when the case starts, or IsChanged would stay false after
    // the edit. For a list it is an item index and has to stay below the four items MakeOption
    // adds.
    int32_t edited; // the working value a user gives it
    // Three cases answer 1: tool tips, resolution and colour depth. The others answer 0, the same
    // as an Apply that had nothing to do, so the test also counts functor calls.
    uint8_t notice; // what applying a change answers
};

const OptionCase kOptionCases[] = {
    {"sound card list", SETTING_SOUND_CARD, false, 1, 0},
    {"tool tips list", SETTING_TOOL_TIPS, false, 0, 1},
    {"resolution list", SETTING_RESOLUTION, false, 1, 1},
    {"colour depth list", SETTING_BPP, false, 1, 1},
    {"auto archive list", SETTING_AUTO_ARCHIVE, false, 0, 0},
    {"tempo slider", SETTING_DEFAULT_BPM, true, 140, 0},
    {"zoom slider", SETTING_DEFAULT_ZOOM, true, 60, 0},
    {"effect volume slider", SETTING_SFX_VOLUME, true, 35, 0},
};

// Builds the kind the case names over the real setting, without changing the setting. Four items
// give a list something to show for working values 0 to 3.
std::unique_ptr<cConfigOption> MakeOption(const OptionCase& c, ChangeSpy& spy)
{
    spy.setting = GetPrefVal(c.setting);
    if (c.slider)
        return std::make_unique<cConfigSlider>("Label", "unit", spy.setting, spy.Functor());
    auto list = std::make_unique<cConfigList>("Label", spy.setting, spy.Functor());
    for (int i = 0; i < 4; ++i)
        list->AddItem("item");
    return list;
}

// The two kinds keep an edit differently: a list's index is written straight to workingValue,
// while a slider goes through SetValue and so through its range check. An option of neither kind
// is left as it was.
void SetWorking(cConfigOption& option, int32_t value)
{
    if (auto* list = dynamic_cast<cConfigList*>(&option))
        list->workingValue = value;
    else if (auto* slider = dynamic_cast<cConfigSlider*>(&option))
        slider->SetValue(static_cast<float>(value), 0);
}

TEST_F(ConfigOptions, EveryKindRevertsTakesDefaultsAndAppliesThroughItsFunctor)
{
    for (const OptionCase& c : kOptionCases) {
        SCOPED_TRACE(c.name);
        // Declared before the option, so it is destroyed after it and the functor's pointer stays
        // good for the option's whole life.
        ChangeSpy spy;
        std::unique_ptr<cConfigOption> option = MakeOption(c, spy);
        Preferences::cPrefVal& setting = *spy.setting;
        // Settings are shared beyond this case, so the value is kept here and written back at the
        // end of the loop body.
        const int32_t stored = setting.value;

        EXPECT_FALSE(option->IsChanged());
        EXPECT_EQ(option->Apply(), 0) << "an unchanged value applies nothing";
        EXPECT_EQ(spy.calls, 0);

        SetWorking(*option, c.edited);
        EXPECT_TRUE(option->IsChanged());
        EXPECT_EQ(setting.value, stored) << "the working value stays the option's until applied";
        option->Revert();
        EXPECT_FALSE(option->IsChanged());

        SetWorking(*option, c.edited);
        EXPECT_EQ(option->Apply(), c.notice);
        // One call in total: neither the earlier Apply without a change nor the edit that was
        // reverted may reach the functor.
        EXPECT_EQ(spy.calls, 1);
        EXPECT_EQ(spy.heard, c.edited);
        EXPECT_EQ(spy.storedDuringCall, stored) << "the functor sees the old value in the setting";
        EXPECT_EQ(setting.value, c.edited);

        option->SetDefault();
        // A default can happen to equal the value just applied, and then SetDefault leaves nothing
        // changed. Comparing the two covers both outcomes.
        EXPECT_EQ(option->IsChanged(), setting.defaultValue != c.edited);
        // Revert goes back to what the setting holds now, which is the applied value and not the
        // one from the start of the case. For the tempo slider that is 140.
        option->Revert();
        EXPECT_FALSE(option->IsChanged()) << "Defaults then Revert gives the stored value back";
        setting.value = stored;
    }
}

TEST_F(ConfigOptions, SlidersKeepToTheSettingsRangeAndTheArrowsStopAtItsEnds)
{
    const struct
    {
        const char* name;
        size_t setting;
        // Lies outside the setting's range in each case, so the slider has to pull it to the
        // nearest end before Apply writes it: 900 becomes 600 and 3 becomes 40.
        float asked;
        int32_t applied;
    } cases[] = {
        {"tempo above 600", SETTING_DEFAULT_BPM, 900.0f, 600},
        {"tempo below 40", SETTING_DEFAULT_BPM, 3.0f, 40},
        {"zoom above 200", SETTING_DEFAULT_ZOOM, 250.0f, 200},
        {"volume below 0", SETTING_SFX_VOLUME, -8.0f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Preferences::cPrefVal& setting = *GetPrefVal(c.setting);
        const int32_t stored = setting.value;
        // Built without a functor, so Apply has to write the setting with no one to tell.
        cConfigSlider slider("Label", "unit", &setting, nullptr);
        slider.SetValue(c.asked, 0);
        slider.Apply();
        EXPECT_EQ(setting.value, c.applied);
        // At its end an arrow steps no further.
        const bool atTop = c.applied == setting.maximum;
        (atTop ? slider.OnRightArrow(nullptr, nullptr) : slider.OnLeftArrow(nullptr, nullptr));
        EXPECT_EQ(static_cast<int32_t>(slider.value), c.applied);
        (atTop ? slider.OnLeftArrow(nullptr, nullptr) : slider.OnRightArrow(nullptr, nullptr));
        // The opposite arrow moves by exactly one: tempo goes from 600 to 599 or from 40 to 41,
        // and volume from 0 to 1.
        EXPECT_EQ(static_cast<int32_t>(slider.value), c.applied + (atTop ? -1 : 1));
        setting.value = stored;
    }
}

TEST_F(ConfigOptions, AListResetToItsFirstItemAppliesEvenWhenTheSettingHoldsIt)
{
    ChangeSpy spy;
    spy.setting = GetPrefVal(SETTING_CAPTURE_STEREO);
    spy.setting->value = 0;
    cConfigList list("Label", spy.setting, spy.Functor());
    list.AddItem("Auto");
    // The working value becomes 0, which the setting already holds, so IsChanged cannot see the
    // reset. Apply still calls the functor because the reset leaves a force behind.
    list.ResetToFirst();
    EXPECT_FALSE(list.IsChanged());
    list.Apply();
    EXPECT_EQ(spy.calls, 1);
    list.Apply();
    EXPECT_EQ(spy.calls, 1) << "the force lasts one apply";
}

TEST_F(ConfigOptions, AddingAndClearingItemsChangesTheHeightAndThePageRestacks)
{
    cConfigPage page("Page");
    auto* first = new cConfigList("First", GetPrefVal(SETTING_CAPTURE_CD), nullptr);
    auto* second = new cConfigList("Second", GetPrefVal(SETTING_CAPTURE_MIC), nullptr);
    first->AddItem("Auto");
    page.AddOption(first, -1);
    page.AddOption(second, -1);
    // Read before the first list grows, as the base that the later position is measured from.
    const float secondY = page.children.records[1].y;
    const float oneItem = first->optionHeight;
    first->ClearItems();
    first->AddItem("Auto");
    first->AddItem("Line");
    first->AddItem("Mic");
    EXPECT_GT(first->optionHeight, oneItem);
    // The page does not have to follow a height change by itself: the extent is worked out again
    // first, then the options are restacked. The second list should move down by just what the
    // first gained between one item and three.
    page.UpdateExtent();
    page.Relayout();
    EXPECT_FLOAT_EQ(page.children.records[1].y, secondY + (first->optionHeight - oneItem));
    EXPECT_FLOAT_EQ(page.scrollBar->total, page.contentHeight);
}

TEST_F(ConfigOptions, AnyChangedStopsAtTheFirstChangedOption)
{
    cConfigPage page("Page");
    auto* first = new cConfigList("First", GetPrefVal(SETTING_AUTO_REWIND_SONG), nullptr);
    auto* second = new cConfigList("Second", GetPrefVal(SETTING_AUTO_REWIND_PATTERN), nullptr);
    page.AddOption(first, -1);
    page.AddOption(second, -1);
    EXPECT_FALSE(page.AnyChanged());
    // One minus a whole number never equals that number, so this is a change whatever is stored: 0
    // gives 1 and 1 gives 0. Editing the second list makes the search pass an unchanged option
    // first.
    second->workingValue = 1 - second->setting->value;
    EXPECT_TRUE(page.AnyChanged());
    page.RevertAll();
    EXPECT_FALSE(page.AnyChanged());
}

} // namespace
