// Configuration options: the option box, the list of items and the slider with its arrows.
#include "config/config_options.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/global_scope.h"
#include "core/input_state.h"
#include "core/sound_fx_manager.h"
#include "core/tfunctor.h"
#include "gfx/batch_renderer.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "platform/log/debug_log.h"
#include "ui/interface_fonts.h"
#include "ui/interface_sprite.h"

namespace {

// A unit label is drawn from a copy of at most this many characters.
constexpr size_t kMaxUnitLength = 255;
// Design pixels. The base slider is first built with this unscaled length, since its constructor
// runs before the body of cConfigSlider's; SetPixelLength then puts the scaled length in its
// place.
constexpr float kSliderPixels = 259.0f;

} // namespace

float ConfigScaledX(float v)
{
    return GetGlobalScope().resolution.ScaledX(v);
}

float ConfigScaledY(float v)
{
    return GetGlobalScope().resolution.ScaledY(v);
}

float ConfigSpriteWidth(const Sprite* sprite)
{
    return sprite ? static_cast<float>(sprite->GetWidth()) : 0.0f;
}

float ConfigSpriteHeight(const Sprite* sprite)
{
    return sprite ? static_cast<float>(sprite->GetHeight()) : 0.0f;
}

// Null text gives an empty string. The cut comes before the conversion and counts bytes, so with a
// limit of 3 "beats" becomes "BEA".
std::string UpperCased(const char* text, size_t limit)
{
    std::string out(text ? text : "");
    if (out.size() > limit)
        out.resize(limit);
    // Through unsigned char, because toupper is undefined for the negative values a plain char can
    // have for bytes above 127.
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The option box
// ---------------------------------------------------------------------------------------------------------------

cConfigOption::cConfigOption(const char* labelText, Preferences::cPrefVal* prefSetting, TFunctor* onChange)
    : label(labelText ? labelText : ""), setting(prefSetting), changeFunctor(onChange),
      topBox_(FindInterfaceSprite("TopConfigBox")), middleBox_(FindInterfaceSprite("MiddleConfigBox")),
      bottomBox_(FindInterfaceSprite("BottomConfigBox"))
{
    // Set in the body and not in the initialiser list: optionHeight is declared before the box
    // sprites, so an initialiser would measure them before they are found.
    optionHeight = EmptyFrameHeight();
}

cConfigOption::~cConfigOption()
{
    delete changeFunctor;
}

float cConfigOption::EmptyFrameHeight() const
{
    return ConfigSpriteHeight(topBox_) + ConfigSpriteHeight(bottomBox_);
}

float cConfigOption::BoxWidth() const
{
    return ConfigSpriteWidth(middleBox_);
}

// Top and bottom keep their own heights and the middle fills what lies between. With a top of 30,
// a bottom of 10 and a boxHeight of 100, the middle is 60 high from atY + 30 and the bottom starts
// at atY + 90. A box with no room between them gets no middle.
void cConfigOption::DrawBox(float atX, float atY, float boxHeight) const
{
    ASSERT_AT(topBox_ != nullptr, "ConfigOption", 72);
    ASSERT_AT(bottomBox_ != nullptr, "ConfigOption", 73);
    const float top = ConfigSpriteHeight(topBox_);
    const float bottom = ConfigSpriteHeight(bottomBox_);
    if (topBox_)
        topBox_->Draw(atX, atY, kWhiteColour);
    const float middle = boxHeight - top - bottom;
    if (middleBox_ && middle > 0.0f)
        middleBox_->DrawSized(atX, atY + top, ConfigSpriteWidth(middleBox_), middle, kWhiteColour);
    if (bottomBox_)
        bottomBox_->Draw(atX, atY + boxHeight - bottom, kWhiteColour);
}

void cConfigOption::RenderFrame(float atX, float atY) const
{
    DrawBox(atX, atY, optionHeight);
    if (Font* font = FindInterfaceFont("Goth_bold_plugin"))
        font->DrawText(atX + ConfigScaledX(11), atY + ConfigScaledY(5), label.c_str(), kWhiteColour, 0);
}

void cConfigOption::NotifyChange(int32_t newValue)
{
    if (changeFunctor)
        changeFunctor->Call(nullptr, &newValue);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Lists
// ---------------------------------------------------------------------------------------------------------------

cConfigList::cConfigList(const char* labelText, Preferences::cPrefVal* prefSetting, TFunctor* onChange)
    : cConfigOption(labelText, prefSetting, onChange), cInterfaceObject(nullptr),
      workingValue(prefSetting ? prefSetting->value : 0), selectorBar_(FindInterfaceSprite("ConfigSelectorBar")),
      font_(FindInterfaceFont("Goth_bold_plugin")), rowGap_(ConfigScaledY(2)), itemTextX_(ConfigScaledX(37)),
      selectorX_(ConfigScaledX(13)), outlineInset_(ConfigScaledX(8))
{
    width = BoxWidth();
    height = optionHeight;
}

cConfigList::~cConfigList()
{
    delete itemListener;
}

float cConfigList::RowHeight() const
{
    return rowGap_ + (font_ ? font_->lineHeight : 0.0f);
}

// Each item makes the option one row taller; with a line height of 16 and a gap of 2, three items
// add 54. The page is not told, so items are added before AddOption measures the option, or
// UpdateExtent and Relayout are called afterwards.
void cConfigList::AddItem(const char* text)
{
    items.emplace_back(text ? text : "");
    optionHeight += RowHeight();
    height += RowHeight();
}

// Takes off what the AddItem calls added, which works because the row height stays the same
// between them. The working value is kept, so it may point past the rows until new items are
// added.
void cConfigList::ClearItems()
{
    const float rows = static_cast<float>(items.size()) * RowHeight();
    optionHeight -= rows;
    height -= rows;
    items.clear();
}

void cConfigList::SetItemListener(TFunctor* newListener)
{
    if (itemListener != newListener)
        delete itemListener;
    itemListener = newListener;
}

void cConfigList::ResetToFirst()
{
    PlayInterfaceSound(SFX_CLICK);
    workingValue = 0;
    // The sender goes out as its cInterfaceObject part: the list has two bases, and a void pointer
    // made from the list itself could carry a different address.
    if (itemListener)
        itemListener->Call(static_cast<cInterfaceObject*>(this), &workingValue);
    forceApply = 1;
}

uint8_t cConfigList::Apply()
{
    // A forced apply goes through with an unchanged value too, so the functor runs and the notice
    // flag is returned as for a real change.
    if (workingValue == setting->value && !forceApply)
        return 0;
    NotifyChange(workingValue);
    forceApply = 0;
    setting->value = workingValue;
    return setting->noticeFlag;
}

void cConfigList::Render(float atX, float atY)
{
    cInterfaceObject::Render(atX, atY);
    RenderFrame(atX, atY);
    if (!font_)
        return;
    const float top = atY + ConfigSpriteHeight(topBox_);
    const float rowHeight = RowHeight();
    // Left, top, width and height: the frame reaches one gap above the first row and one below the
    // last. Three rows of 18 with a gap of 2 give a height of 58.
    const float outline[4] = {atX + outlineInset_, top - rowGap_, width - 2.0f * outlineInset_,
                              static_cast<float>(items.size()) * rowHeight + 2.0f * rowGap_};
    if (BatchRenderer* batch = GetGlobalScope().batchRenderer)
        batch->DrawRectOutline(outline, kWhiteColour);

    GlobalScope& scope = GetGlobalScope();
    const MouseRecord& mouse = scope.inputState.GetMouse();
    // A list with nothing to choose from (no capture card) shows its note and takes no clicks.
    const bool enabled = !HasFlags(OBJ_DISABLED);
    // Clicks are handled while drawing, so a list that is not rendered cannot be changed by the
    // mouse. Asking for a fresh press keeps a held button from choosing again each frame.
    const bool pressed = enabled && scope.inputState.GetLeftButton().JustPressed() != 0;
    const float barWidth = ConfigSpriteWidth(selectorBar_);
    const float barHeight = ConfigSpriteHeight(selectorBar_);
    for (size_t i = 0; i < items.size(); ++i) {
        const float rowTop = top + static_cast<float>(i) * rowHeight;
        const bool chosen = enabled && static_cast<int32_t>(i) == workingValue;
        if (chosen && selectorBar_)
            selectorBar_->Draw(atX + selectorX_, rowTop, kWhiteColour);
        font_->DrawText(atX + itemTextX_, rowTop, items[i].c_str(), chosen ? 0xFF000000 : kWhiteColour, 0);
        const float left = atX + itemTextX_;
        if (pressed && mouse.x >= left && mouse.x < left + barWidth && mouse.y >= rowTop &&
            mouse.y < rowTop + barHeight) {
            // The row has been drawn by now, so its bar appears at the next frame. A click on the
            // row already chosen still calls the listener.
            PlayInterfaceSound(SFX_CLICK);
            workingValue = static_cast<int32_t>(i);
            if (itemListener)
                itemListener->Call(static_cast<cInterfaceObject*>(this), &workingValue);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Sliders
// ---------------------------------------------------------------------------------------------------------------

cConfigSlider::cConfigSlider(const char* labelText, const char* unitText, Preferences::cPrefVal* prefSetting,
                             TFunctor* onChange)
    : cConfigOption(labelText, prefSetting, onChange),
      cInterfaceSliderHorizontal(nullptr, static_cast<float>(prefSetting->minimum),
                                 static_cast<float>(prefSetting->maximum), static_cast<float>(prefSetting->value),
                                 kSliderPixels, nullptr, SLIDER_WHOLE_NUMBERS),
      unitLabel(UpperCased(unitText, kMaxUnitLength)), sliderBox_(FindInterfaceSprite("ConfigSliderBox"))
{
    SetFlags(SLIDER_END_AREAS, true);
    SetSprites(FindInterfaceSprite("ScrollBarHorizRight"), FindInterfaceSprite("ScrollBarHorizRightColl"));
    SetPixelLength(ConfigScaledX(kSliderPixels));
    width = BoxWidth();
    // The frame grows by the slider box's height less 12 design pixels. fixedHeight keeps the
    // result so that Render can restore height after the base slider has drawn.
    optionHeight = optionHeight + ConfigSpriteHeight(sliderBox_) - ConfigScaledY(12);
    fixedHeight = optionHeight;
    height = fixedHeight;

    const ButtonDescriptor left = {"ConfigArrowLeftOff", "ConfigArrowLeftOn", "ConfigArrowLeftOver",
                                   "ConfigArrowLeftColl", nullptr, 0, BUTTON_REPEATING};
    const ButtonDescriptor right = {"ConfigArrowRightOff", "ConfigArrowRightOn", "ConfigArrowRightOver",
                                    "ConfigArrowRightColl", nullptr, 0, BUTTON_REPEATING};
    // No parent: the arrows step the value themselves and report to nobody.
    leftArrow = new cInterfaceButton(nullptr, &left);
    rightArrow = new cInterfaceButton(nullptr, &right);
    leftArrow->SetValueListener(new TSpecificFunctor<cConfigSlider>(this, &cConfigSlider::OnLeftArrow));
    rightArrow->SetValueListener(new TSpecificFunctor<cConfigSlider>(this, &cConfigSlider::OnRightArrow));
}

cConfigSlider::~cConfigSlider()
{
    delete leftArrow;
    delete rightArrow;
}

// Works on value directly and not through SetValue, so a step sends no report. From 21 with a
// minimum of 20 one step gives 20, and the next does nothing.
uint32_t cConfigSlider::OnLeftArrow(void*, void*)
{
    if (value > minimum)
        value -= 1.0f;
    return 0;
}

uint32_t cConfigSlider::OnRightArrow(void*, void*)
{
    if (value < maximum)
        value += 1.0f;
    return 0;
}

// The cast drops any fraction just as IsChanged does, so both agree on what counts as a change.
// The functor runs before the setting is written and still finds the old value there.
uint8_t cConfigSlider::Apply()
{
    const auto whole = static_cast<int32_t>(value);
    uint8_t notice = 0;
    if (whole != setting->value) {
        NotifyChange(whole);
        notice = setting->noticeFlag;
    }
    setting->value = whole;
    return notice;
}

void cConfigSlider::Render(float atX, float atY)
{
    RenderFrame(atX, atY);
    if (sliderBox_)
        sliderBox_->Draw(atX + ConfigScaledX(133), atY + ConfigScaledY(24), kWhiteColour);
    char number[32];
    std::snprintf(number, sizeof(number), "%.0f", value);
    if (Font* counter = FindInterfaceFont("Goth_counter"))
        counter->DrawText(atX + ConfigScaledX(485), atY + ConfigScaledY(28), number, kWhiteColour, FONT_CENTRE);
    if (Font* unit = FindInterfaceFont("Goth_bold_plugin_comp"))
        unit->DrawText(atX + ConfigScaledX(485), atY + ConfigScaledY(52), unitLabel.c_str(), kWhiteColour, FONT_CENTRE);
    cInterfaceSliderHorizontal::Render(atX + ConfigScaledX(160), atY + ConfigScaledY(35));
    rightArrow->Render(atX + ConfigScaledX(522), atY + ConfigScaledY(31));
    leftArrow->Render(atX + ConfigScaledX(435), atY + ConfigScaledY(31));
    // The base slider shares this height member; whatever it left there, the widget must report
    // the height of the whole option.
    height = fixedHeight;
}
