// A page of the configuration screen: its options stacked in a scrolling, clipped area under a title and an
// optional column header; and cConfigButton, the tab that shows a page.
#pragma once
#include <cstdint>
#include <string>

#include "ui/child_list.h"
#include "ui/interface_button.h"
#include "ui/interface_scroll_bar.h"
#include "interface_object.h"

class cConfigOption;
class Sprite;

// A header drawn above a page's options; Render answers the height it took.
class cConfigHeader
{
public:
    virtual ~cConfigHeader() = default;
    virtual float Render(float atX, float atY) = 0;

    float height = 0.0f;
};

class cConfigPage : public cInterfaceObject
{
public:
    explicit cConfigPage(const char* pageTitle);
    // The options, the header and the scroll bar go with the page.
    ~cConfigPage() override;

    // The layout script "ConfigPage": the scroll bar's offset and height; what is missing keeps its default.
    void ReadLayout();
    // Stacks the option's widget below those on the page; the page owns it.
    void AddOption(cInterfaceObject* optionWidget, int32_t optionChildId);
    // After an option changed its height: the scroll range, and every option moved to its stacked place.
    void UpdateExtent();
    void Relayout();
    // Once; the page's visible height shrinks by the header's. The page owns it.
    void SetHeader(cConfigHeader* newHeader);

    // The OR of every option's Apply.
    uint8_t ApplyAll();
    void SetDefaultsAll();
    void RevertAll();
    bool AnyChanged() const;

    void Render(float atX, float atY) override;

    size_t GetOptionCount() const { return children.GetCount(); }
    cConfigOption* GetOption(size_t index) const;
    cInterfaceObject* GetOptionWidget(size_t index) const;

    cInterfaceChildList children;
    std::string title;
    float scrollOffsetX = 689.0f;
    float scrollOffsetY = 15.0f;
    float scrollHeight = 518.0f;
    cConfigHeader* header = nullptr;
    float contentHeight = 0.0f;
    cInterfaceScrollBarVerticalTextured* scrollBar = nullptr;

private:
    // The running sum of option heights and their gaps.
    float StackedHeight() const;
};

class cConfigButton : public cInterfaceButton
{
public:
    cConfigButton(cInterfaceObject* parentObject, const char* captionText, const char* toolTip);
    void Render(float atX, float atY) override;

    std::string caption;
    // The tab of the page on show: drawn lit.
    bool current = false;

private:
    Sprite* areaBox_ = nullptr;
};
