// The options of the configuration screen: each shows one setting in a framed box and edits a working copy of
// its value, which reaches the setting only when applied. cConfigOption is the mix-in every option starts with;
// cConfigList picks one of several items, cConfigSlider a whole number in the setting's range.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/preferences.h"
#include "ui/interface_button.h"
#include "ui/interface_slider.h"
#include "interface_object.h"

class Font;
class Sprite;
class TFunctor;
class cConfigPage;

// Design pixels of the 1024x768 layout on this screen.
float ConfigScaledX(float v);
float ConfigScaledY(float v);
// A sprite's size; 0 for a sprite that was not found.
float ConfigSpriteWidth(const Sprite* sprite);
float ConfigSpriteHeight(const Sprite* sprite);
// At most limit characters of text, upper-cased.
std::string UpperCased(const char* text, size_t limit);

class cConfigOption
{
public:
    // The change functor is called as (0, pointer to the new int value) when Apply writes a changed value; the
    // option owns it.
    cConfigOption(const char* labelText, Preferences::cPrefVal* prefSetting, TFunctor* onChange);
    virtual ~cConfigOption();
    cConfigOption(const cConfigOption&) = delete;
    cConfigOption& operator=(const cConfigOption&) = delete;

    // The setting's restart-notice flag when a changed value was written, else 0.
    virtual uint8_t Apply() { return 0; }
    virtual void SetDefault() {}
    virtual void Revert() {}
    virtual bool IsChanged() const { return false; }

    // The top, the middle stretched to the height, and the bottom of the option box.
    void DrawBox(float atX, float atY, float boxHeight) const;
    // The box at the option's height and the label in it.
    void RenderFrame(float atX, float atY) const;

    // The frame of an option without contents: the top and bottom of the box.
    float EmptyFrameHeight() const;
    // Every option box is as wide as the box's middle.
    float BoxWidth() const;

    std::string label;
    Preferences::cPrefVal* setting;
    TFunctor* changeFunctor; // owned
    cConfigPage* page = nullptr;
    float optionHeight;

protected:
    // Calls the change functor with the value; the setting still holds the old one meanwhile.
    void NotifyChange(int32_t newValue);

    Sprite* topBox_ = nullptr;
    Sprite* middleBox_ = nullptr;
    Sprite* bottomBox_ = nullptr;
};

class cConfigList : public cConfigOption, public cInterfaceObject
{
public:
    cConfigList(const char* labelText, Preferences::cPrefVal* prefSetting, TFunctor* onChange);
    ~cConfigList() override;

    void AddItem(const char* text);
    void ClearItems();
    // Called as (this, pointer to the working value) when the user clicks an item; owned.
    void SetItemListener(TFunctor* newListener);
    // Item 0 chosen with a click sound and applied at the next Apply even when the setting holds 0 already.
    void ResetToFirst();
    void Render(float atX, float atY) override;

    uint8_t Apply() override;
    void SetDefault() override { workingValue = setting->defaultValue; }
    void Revert() override { workingValue = setting->value; }
    bool IsChanged() const override { return workingValue != setting->value; }

    size_t GetItemCount() const { return items.size(); }
    const std::string& GetItem(size_t index) const { return items[index]; }

    std::vector<std::string> items;
    int32_t workingValue;
    TFunctor* itemListener = nullptr;
    uint8_t forceApply = 0;

private:
    float RowHeight() const;

    Sprite* selectorBar_ = nullptr;
    Font* font_ = nullptr;
    float rowGap_;
    float itemTextX_;
    float selectorX_;
    float outlineInset_;
};

class cConfigSlider : public cConfigOption, public cInterfaceSliderHorizontal
{
public:
    cConfigSlider(const char* labelText, const char* unitText, Preferences::cPrefVal* prefSetting, TFunctor* onChange);
    ~cConfigSlider() override;

    void Render(float atX, float atY) override;
    uint32_t OnLeftArrow(void* sender, void* data);
    uint32_t OnRightArrow(void* sender, void* data);

    uint8_t Apply() override;
    void SetDefault() override { SetValue(static_cast<float>(setting->defaultValue), 0); }
    void Revert() override { SetValue(static_cast<float>(setting->value), 0); }
    bool IsChanged() const override { return static_cast<int32_t>(value) != setting->value; }

    std::string unitLabel;
    float fixedHeight;
    cInterfaceButton* leftArrow = nullptr;  // owned
    cInterfaceButton* rightArrow = nullptr; // owned

private:
    Sprite* sliderBox_ = nullptr;
};
