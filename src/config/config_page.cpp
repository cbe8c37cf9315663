// Configuration pages: stacking, scrolling and clipping the options, the four operations over all of them, and
// the tab buttons.
#include "config/config_page.h"

#include <cmath>

#include "config/config_options.h"
#include "core/device_viewports.h"
#include "core/global_scope.h"
#include "core/input_state.h"
#include "core/layout_scripts.h"
#include "core/script.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "platform/log/debug_log.h"
#include "ui/interface_fonts.h"
#include "ui/interface_sprite.h"

namespace {

constexpr float kPageWidth = 680.0f;
constexpr float kPageHeight = 522.0f;
constexpr float kOptionGap = 2.0f;
constexpr float kOptionIndent = 5.0f;

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Pages
// ---------------------------------------------------------------------------------------------------------------

cConfigPage::cConfigPage(const char* pageTitle) : cInterfaceObject(nullptr), title(pageTitle ? pageTitle : "")
{
    // Read first, as the three scroll values are design pixels until the lines below scale them in
    // place. Calling ReadLayout again later could leave unscaled numbers in them.
    ReadLayout();
    height = ConfigScaledY(kPageHeight);
    width = ConfigScaledX(kPageWidth);
    const cResolution& resolution = GetGlobalScope().resolution;
    scrollHeight = resolution.ScaledY(scrollHeight);
    scrollOffsetX = resolution.ScaledX(scrollOffsetX);
    scrollOffsetY = resolution.ScaledY(scrollOffsetY);
    scrollBar = new cInterfaceScrollBarVerticalTextured(this, scrollHeight, scrollHeight, 0.0f, scrollHeight, nullptr);
}

cConfigPage::~cConfigPage()
{
    children.Destroy();
    delete header;
    delete scrollBar;
}

void cConfigPage::ReadLayout()
{
    Script layout;
    if (!LoadLayoutScript("ConfigPage", layout, false) || !layout.EnterNode("Layout"))
        return;
    layout.GetFloat("ScrollOffX", scrollOffsetX);
    layout.GetFloat("ScrollOffY", scrollOffsetY);
    layout.GetFloat("ScrollH", scrollHeight);
    layout.LeaveNode();
}

// A gap is counted after each option, the last one too, so the sum is also the place of the next
// option. Heights of 100 and 60 with a gap of 2 give 164.
float cConfigPage::StackedHeight() const
{
    float sum = 0.0f;
    for (size_t i = 0; i < children.GetCount(); ++i)
        if (const cConfigOption* option = GetOption(i))
            sum += option->optionHeight + ConfigScaledY(kOptionGap);
    return sum;
}

void cConfigPage::AddOption(cInterfaceObject* optionWidget, int32_t optionChildId)
{
    // A cross-cast, since the widget and the option are separate bases of the same object. A
    // widget that is no option is turned away and stays the caller's.
    auto* option = dynamic_cast<cConfigOption*>(optionWidget);
    ASSERT(option != nullptr);
    if (!option)
        return;
    option->page = this;
    // Taken before the widget joins the children, or its own height would push it down.
    const float atY = StackedHeight();
    children.AddChild(optionWidget, 0.0f, atY, optionChildId, this, CHILD_OWNED);
    contentHeight = atY + option->optionHeight;
    scrollBar->SetRange(contentHeight, -1.0f, -1.0f);
}

void cConfigPage::UpdateExtent()
{
    contentHeight = StackedHeight();
    scrollBar->SetRange(contentHeight, -1.0f, -1.0f);
    // Set again after the range, because shorter content can leave the old position beyond the new
    // end. The options themselves stay where they are until Relayout.
    scrollBar->SetValue(scrollBar->value, VALUE_SILENT);
}

// Adds up heights and gaps as StackedHeight does, so a relaid page matches one built by AddOption.
// The records must be in the order of the stack.
void cConfigPage::Relayout()
{
    float atY = 0.0f;
    for (ChildRecord& record : children.records) {
        record.y = atY;
        if (const auto* option = dynamic_cast<const cConfigOption*>(record.object))
            atY += option->optionHeight + ConfigScaledY(kOptionGap);
    }
}

// The header's height must be set before this call, as it is taken off both the page and the
// visible part of the scroll bar. A second header trips the assert and is deleted, and the first
// stays.
void cConfigPage::SetHeader(cConfigHeader* newHeader)
{
    ASSERT_AT(header == nullptr, "ConfigPage", 36);
    if (header) {
        delete newHeader;
        return;
    }
    header = newHeader;
    height -= header->height;
    scrollBar->SetRange(-1.0f, -1.0f, scrollBar->visible - header->height);
}

cConfigOption* cConfigPage::GetOption(size_t index) const
{
    return index < children.GetCount() ? dynamic_cast<cConfigOption*>(children.records[index].object) : nullptr;
}

cInterfaceObject* cConfigPage::GetOptionWidget(size_t index) const
{
    return index < children.GetCount() ? children.records[index].object : nullptr;
}

// Goes through all the options even after one has asked for a notice, so no change is left behind.
uint8_t cConfigPage::ApplyAll()
{
    uint8_t notice = 0;
    for (size_t i = 0; i < children.GetCount(); ++i)
        if (cConfigOption* option = GetOption(i))
            notice |= option->Apply();
    return notice;
}

void cConfigPage::SetDefaultsAll()
{
    for (size_t i = 0; i < children.GetCount(); ++i)
        if (cConfigOption* option = GetOption(i))
            option->SetDefault();
}

void cConfigPage::RevertAll()
{
    for (size_t i = 0; i < children.GetCount(); ++i)
        if (cConfigOption* option = GetOption(i))
            option->Revert();
}

bool cConfigPage::AnyChanged() const
{
    for (size_t i = 0; i < children.GetCount(); ++i)
        if (const cConfigOption* option = GetOption(i); option && option->IsChanged())
            return true;
    return false;
}

void cConfigPage::Render(float atX, float atY)
{
    cInterfaceObject::Render(atX, atY);
    if (Font* font = FindInterfaceFont("Goth_config"))
        font->DrawText(atX + ConfigScaledX(643), atY + ConfigScaledY(3), title.c_str(), kWhiteColour, FONT_RIGHT);
    // The strip of 35 design pixels holds the title. The scroll bar is placed from here, before
    // the header moves top down, so a header does not shift it.
    float top = atY + ConfigScaledY(3) + ConfigScaledY(32);
    scrollBar->Render(atX + scrollOffsetX, top + scrollOffsetY);
    if (header)
        top += header->Render(atX + ConfigScaledX(kOptionIndent), top);

    // Only what shows reacts: an option scrolled out of view under the mouse never sees it.
    GlobalScope& scope = GetGlobalScope();
    const MouseRecord& mouse = scope.inputState.GetMouse();
    const bool mouseInside = mouse.x >= atX && mouse.x < atX + width && mouse.y >= top && mouse.y < top + height;
    // Kept and put back at the end, so a page drawn while input was already off does not turn it
    // on. The header and the scroll bar are drawn before this and still see the mouse.
    const bool wasLive = scope.inputState.IsLive();
    if (!mouseInside)
        scope.inputState.SetLive(false);
    SetClipViewport(atX, top, width, height);
    // The scroll position is rounded down to whole pixels, so 37.6 moves the options up by 37.
    children.RenderAll(atX + ConfigScaledX(kOptionIndent), top + ConfigScaledY(3) - std::floor(scrollBar->value));
    ResetViewport();
    scope.inputState.SetLive(wasLive);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Tab buttons
// ---------------------------------------------------------------------------------------------------------------

cConfigButton::cConfigButton(cInterfaceObject* parentObject, const char* captionText, const char* toolTip)
    : cInterfaceButton(parentObject, nullptr), caption(captionText ? captionText : ""),
      areaBox_(FindInterfaceSprite("ConfigAreaBox"))
{
    SetSprites(nullptr, nullptr, "ConfigAreaSelector", "ConfigAreaColl");
    SetFlags(BUTTON_HAS_OVER, true);
    toolTipText = toolTip;
}

// Drawn from back to front: the area box, the lit face of the current tab, the button itself and
// its caption. The screen sets current before each frame.
void cConfigButton::Render(float atX, float atY)
{
    if (areaBox_)
        areaBox_->Draw(atX - ConfigScaledX(5), atY - ConfigScaledY(4), kWhiteColour);
    // The tab of the page on show keeps the lit face the mouse gives the others.
    if (current && overSprite)
        overSprite->Draw(atX, atY, kWhiteColour);
    cInterfaceButton::Render(atX, atY);
    if (Font* font = FindInterfaceFont("Goth_bold_plugin"))
        font->DrawText(atX + ConfigScaledX(10) + 20.0f, atY + ConfigScaledY(5) + 3.0f, caption.c_str(), kWhiteColour, 0);
}
