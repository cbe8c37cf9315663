// Pop-up menus: rows and their toggles, the menu's frame and input, the scrolling list menu, and the holder of
// the open menu with the frame's input order.
//
// Index:
//   [SECTION] Rows
//   [SECTION] The menu
//   [SECTION] The list menu
//   [SECTION] The open menu
#include "ui/interface_menu.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/app_settings.h"
#include "core/global_scope.h"
#include "core/input_state.h"
#include "core/screen_geometry.h"
#include "core/screen_scale.h"
#include "core/sound_fx_manager.h"
#include "core/tfunctor.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "platform/log/debug_log.h"
#include "platform/window/messages.h"
#include "ui/interface_fonts.h"
#include "ui/interface_scroll_bar.h"
#include "ui/interface_sprite.h"

namespace {

// A missing sprite counts as zero wide, so the frame sums and toggle checks below need no null
// test of their own.
float WidthOf(const Sprite* sprite)
{
    return sprite ? static_cast<float>(sprite->GetWidth()) : 0.0f;
}

float HeightOf(const Sprite* sprite)
{
    return sprite ? static_cast<float>(sprite->GetHeight()) : 0.0f;
}

// Where a row's toggle sits inside it, in design pixels.
constexpr float kToggleX = 183.0f;
// Both toggle offsets are scaled in ToggleX and ToggleY, which the drawing and the mouse test
// share, so the two cannot drift apart.
constexpr float kToggleY = 1.9f;
// The first row stands this much lower in its frame, under the top edge.
constexpr float kFirstRowDrop = 3.0f;
// The highlight starts this far left of the row's own x, before the row's highlightOffsetX is
// added.
constexpr float kHighlightLeft = 2.0f;
// The list menu's scroll bar inside its frame, and the bar's end caps.
constexpr float kListBarX = 4.0f;
constexpr float kListBarY = 9.0f;
constexpr float kListBarEndCap = 5.0f;

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Rows
// ---------------------------------------------------------------------------------------------------------------

cMenuEntry::cMenuEntry(cInterfaceMenu* menu, const MenuEntryDescriptor& descriptor)
    : cInterfaceEntry(menu), text(descriptor.text ? descriptor.text : ""), userData(descriptor.userData),
      toggleOn(descriptor.toggleOn), hasToggle(descriptor.hasToggle), textOffsetX(descriptor.textOffsetX),
      textOffsetY(ScaledY(descriptor.textOffsetY)), highlightOffsetX(descriptor.highlightOffsetX)
{
    ASSERT_AT(menu != nullptr, "InterfaceMenu", 38);
    // The callback pointer is taken over as it is, not cloned. Once the row is in a menu,
    // cInterfaceMenu::Clear deletes it.
    listener = descriptor.callback;
    listenerData = descriptor.callbackData;
    selectedSprite_ = FindInterfaceSprite("RightClickSelected");
    backgroundSprite_ = FindInterfaceSprite("FileBoxBG");
    toggleOnSprite_ = FindInterfaceSprite("RightClickToggleOn");
    toggleOffSprite_ = FindInterfaceSprite("RightClickToggleOff");
    if (hasToggle)
        toggleCollision_ = FindInterfaceSprite("RightClickToggleColl");
    // The size comes from the selected sprite, so the lookups above must run first. A sprite 20
    // high gives a row height of 21; with no sprite the row is 1 wide and 2 high.
    width = GetWidth();
    height = GetHeight() + 1.0f;
    state = MENU_ENTRY_NORMAL;
}

// The cast holds because the constructor accepts only a cInterfaceMenu as parent.
cInterfaceMenu* cMenuEntry::Menu() const
{
    return static_cast<cInterfaceMenu*>(parent);
}

float cMenuEntry::GetHeight() const
{
    return selectedSprite_ ? HeightOf(selectedSprite_) : 1.0f;
}

float cMenuEntry::GetWidth() const
{
    return selectedSprite_ ? WidthOf(selectedSprite_) : 1.0f;
}

float cMenuEntry::ToggleX(float atX) const
{
    return atX + ScaledX(kToggleX);
}

float cMenuEntry::ToggleY(float atY) const
{
    return atY + ScaledY(kToggleY);
}

void cMenuEntry::Render(float atX, float atY)
{
    // A row learns its place only by being drawn. The position is stored first because
    // cMultiClickMenuEntry::Render asks IsMouseOver, which takes no position, right after this
    // method.
    x = atX;
    y = atY;
    Font* menuFont = Menu() ? Menu()->font : nullptr;
    ASSERT_AT(menuFont != nullptr, "InterfaceMenu", 75);
    const bool enabled = !HasFlags(OBJ_DISABLED);
    const uint32_t colour = enabled ? kWhiteColour : kGreyColour;
    if (enabled && state == MENU_ENTRY_HIGHLIGHTED && selectedSprite_)
        selectedSprite_->Draw(atX - ScaledX(kHighlightLeft) + highlightOffsetX, atY, kWhiteColour);
    if (menuFont)
        menuFont->DrawText(atX + textOffsetX, atY + textOffsetY, text.c_str(), colour, 0);
    // toggleOn alone is enough to show the "on" sprite; the "off" sprite also needs hasToggle. A
    // row with neither draws no toggle.
    const Sprite* toggle = toggleOn ? toggleOnSprite_ : hasToggle ? toggleOffSprite_ : nullptr;
    if (toggle)
        toggle->Draw(ToggleX(atX), ToggleY(atY), kWhiteColour);
    // The highlight lasts for one drawing: HandleInput must set it again before the next, so a row
    // the mouse has left goes back to normal by itself.
    SetState(MENU_ENTRY_NORMAL, STATE_SILENT);
}

void cMenuEntry::RenderBackground(float atX, float atY)
{
    if (backgroundSprite_)
        backgroundSprite_->Draw(atX, atY, kWhiteColour);
}

// False tells HandleInput that the press is still free, so a left press on a plain row's toggle
// chooses the row.
bool cMenuEntry::TakeTogglePress(bool)
{
    return false;
}

cMultiClickMenuEntry::cMultiClickMenuEntry(cInterfaceMenu* menu, const MenuEntryDescriptor& descriptor)
    : cMenuEntry(menu, descriptor)
{
    // The base constructor looks this sprite up only when the descriptor has hasToggle set; this
    // kind of row needs it either way for its mouse test.
    if (!toggleCollision_)
        toggleCollision_ = FindInterfaceSprite("RightClickToggleColl");
}

cMultiClickMenuEntry::~cMultiClickMenuEntry()
{
    // After Clear this is already null, because the menu released the callback first; a callback
    // shared by several rows is therefore not deleted here again.
    delete toggleCallback_;
}

void cMultiClickMenuEntry::SetToggleCallback(TFunctor* callback)
{
    // The row owns the callback from here on. Setting the same pointer again keeps it; a different
    // one deletes the old at once, so no other row may still be using that one.
    if (callback != toggleCallback_)
        delete toggleCallback_;
    toggleCallback_ = callback;
}

// Ownership passes to the caller, and the row's destructor then has nothing to delete.
TFunctor* cMultiClickMenuEntry::ReleaseToggleCallback()
{
    TFunctor* released = toggleCallback_;
    toggleCallback_ = nullptr;
    return released;
}

void cMultiClickMenuEntry::Render(float atX, float atY)
{
    cMenuEntry::Render(atX, atY);
    // Cleared before the early returns, so a row that cannot be tested or is not under the mouse
    // never keeps an old hit.
    SetFlags(MENU_ENTRY_OVER_TOGGLE, false);
    const GlobalScope* scope = GlobalScopeOrNull();
    if (!scope || !toggleCollision_ || !IsMouseOver())
        return;
    const MouseRecord& mouse = scope->inputState.GetMouse();
    // The mouse is measured from the toggle's corner. At a scale of 1, a row drawn at x 100 has
    // its toggle at 283, so a mouse at 290 gives dx 7.
    const float dx = mouse.x - ToggleX(atX);
    const float dy = mouse.y - ToggleY(atY);
    // The bounds come first so that a pixel is read only inside the sprite. A pixel of value 0
    // counts as outside, which lets the toggle have any shape.
    if (dx >= 0.0f && dy >= 0.0f && dx < WidthOf(toggleCollision_) && dy < HeightOf(toggleCollision_) &&
        toggleCollision_->GetPixelColour(dx, dy) != 0)
        SetFlags(MENU_ENTRY_OVER_TOGGLE, true);
}

bool cMultiClickMenuEntry::TakeTogglePress(bool rightButton)
{
    // Whether the mouse is over the toggle was found when the row was last drawn.
    if (!HasFlags(MENU_ENTRY_OVER_TOGGLE))
        return false;
    // A disabled row, or one without a callback, still takes the press: true is returned below, so
    // the row is not chosen and the menu stays open.
    if (!HasFlags(OBJ_DISABLED) && toggleCallback_) {
        // The callback receives a pointer to this member: 0 for the left button, 1 for the right.
        toggleButton_ = rightButton ? 1 : 0;
        toggleCallback_->Call(this, &toggleButton_);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The menu
// ---------------------------------------------------------------------------------------------------------------

cInterfaceMenu::cInterfaceMenu(const char* menuTitle, Font* menuFont)
    : cInterfaceEntryContainer(nullptr), font(menuFont), entryOffsetX(0.0f), entryOffsetY(0.0f),
      title(menuTitle ? menuTitle : "")
{
    // Without a scope or settings the offsets stay at zero and the rows start at the frame's
    // corner.
    if (const GlobalScope* scope = GlobalScopeOrNull(); scope && scope->appSettings) {
        entryOffsetX = ScaledX(scope->appSettings->GetMenuEntryOffsetX());
        entryOffsetY = ScaledY(scope->appSettings->GetMenuEntryOffsetY());
    }
    topSprite = FindInterfaceSprite("RightClick_Left1");
    bottomSprite = FindInterfaceSprite("RightClick_Left3");
    middleSprite = FindInterfaceSprite("RightClick_Left2");
}

cInterfaceMenu::~cInterfaceMenu()
{
    // The holder keeps a bare pointer to the open menu. It must drop it here, or its next Update
    // or Render would use a deleted menu.
    if (GlobalScope* scope = GlobalScopeOrNull(); scope && scope->popupMenuHolder)
        scope->popupMenuHolder->Forget(this);
    Clear();
}

cMenuEntry* cInterfaceMenu::AddEntry(const MenuEntryDescriptor* descriptor)
{
    if (!descriptor)
        return nullptr;
    return AddEntry(new cMenuEntry(this, *descriptor));
}

// The menu owns the row from here on and Clear deletes it, so a row may be added only once. Null
// is passed back without being added.
cMenuEntry* cInterfaceMenu::AddEntry(cMenuEntry* entry)
{
    if (entry)
        entries.push_back(entry);
    return entry;
}

void cInterfaceMenu::Clear()
{
    // Rows may share one callback: each is taken from its rows and deleted once.
    std::set<TFunctor*> callbacks;
    // Listeners are detached before any row is deleted, so no row's destructor can reach a shared
    // one. Three rows with one callback leave a single pointer in the set and cause one delete; a
    // null in the set is harmless.
    for (cMenuEntry* entry : entries) {
        callbacks.insert(entry->listener);
        entry->listener = nullptr;
        if (auto* multi = dynamic_cast<cMultiClickMenuEntry*>(entry))
            callbacks.insert(multi->ReleaseToggleCallback());
    }
    for (cMenuEntry* entry : entries)
        delete entry;
    entries.clear();
    for (TFunctor* callback : callbacks)
        delete callback;
}

void cInterfaceMenu::UpdateSize()
{
    width = WidthOf(middleSprite);
    // Rows can be added or removed at any time, so the height is worked out from the current count
    // at each drawing and when the menu is opened.
    height = FrameHeight(entries.size());
}

float cInterfaceMenu::FrameHeight(size_t rows) const
{
    // All that is drawn counts as inside, so a press on the last row's lower edge or on the frame keeps the
    // menu open.
    if (rows == 0)
        return HeightOf(bottomSprite);
    // The top sprite carries the first row, and each further row adds a middle one. With sprites
    // 30, 20 and 10 high, four rows give 30 + 3 * 20 + 10 = 100. The check for zero rows also
    // keeps the unsigned rows - 1 from wrapping.
    return HeightOf(topSprite) + HeightOf(middleSprite) * static_cast<float>(rows - 1) + HeightOf(bottomSprite);
}

// The arguments are ignored: the menu stands where cPopupMenuHolder::Open put it.
void cInterfaceMenu::Render(float, float)
{
    UpdateSize();
    RenderEntries(x, y, 0, entries.size());
}

void cInterfaceMenu::RenderEntries(float atX, float atY, size_t first, size_t last)
{
    // Rows scrolled out of view keep the position of their last drawing, yet HandleInput searches
    // all rows. Each is marked here, and only those drawn below lose the mark.
    for (cMenuEntry* entry : entries)
        entry->SetFlags(OBJ_NO_ENTRY_HIT, true);
    // last may lie past the end of the rows: a list menu showing five rows but holding three draws
    // five frames and fills three.
    for (size_t i = first; i < last; ++i) {
        Sprite* frame = i == first ? topSprite : middleSprite;
        if (frame)
            frame->Draw(atX + frameOffsetX, atY + frameOffsetY, kWhiteColour);
        if (i < entries.size()) {
            // The drop moves only the first row's contents; atY is left alone, so the frames below
            // do not shift.
            const float drop = i == first ? ScaledY(kFirstRowDrop) : 0.0f;
            entries[i]->Render(atX + entryOffsetX, atY + entryOffsetY + drop);
            entries[i]->SetFlags(OBJ_NO_ENTRY_HIT, false);
        }
        atY += HeightOf(frame);
    }
    if (bottomSprite)
        bottomSprite->Draw(atX, atY, kWhiteColour);
}

void cInterfaceMenu::HandleInput(uint8_t* done)
{
    *done = 1;
    // Reset on each call, because the holder reads it after a closing press to decide whether to
    // call OnCancel.
    chosen = 0;
    // done stays 1 outside the menu, but the holder acts on it only when a button was pressed, so
    // merely moving the mouse away closes nothing.
    if (!IsMouseOver())
        return;
    *done = 0;
    const std::vector<cInterfaceObject*> rows(entries.begin(), entries.end());
    auto* entry = static_cast<cMenuEntry*>(FindObjectAtMouse(rows));
    // On the frame but on no row: done is already 0, so a press here leaves the menu open.
    if (!entry)
        return;
    entry->SetState(MENU_ENTRY_HIGHLIGHTED, STATE_SILENT);
    InputState& input = GetGlobalScope().inputState;
    const bool left = input.GetLeftButton().JustPressed() != 0;
    const bool right = input.GetRightButton().JustPressed() != 0;
    // The toggle takes its presses before the row could be chosen, and the menu stays open.
    if ((left || right) && entry->TakeTogglePress(right))
        return;
    // A right press off the toggle, or a left press on a disabled row, chooses nothing and leaves
    // the menu open.
    if (!left || HasFlags(OBJ_DISABLED) || entry->HasFlags(OBJ_DISABLED))
        return;
    *done = 1;
    entry->SetState(MENU_ENTRY_CHOSEN, STATE_NOTIFY);
    OnSelect(entry);
    chosen = 1;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The list menu
// ---------------------------------------------------------------------------------------------------------------

cInterfaceMenuList::cInterfaceMenuList(cInterfaceObject* parentObject, int32_t visibleRows)
    : cInterfaceMenu(nullptr, FindInterfaceFont("Goth_15pt")), visibleRowCount(std::max(1, visibleRows))
{
    parent = parentObject;
    // Needed before the bar is made, because its length is taken from height. A frame 218 high at
    // a scale of 1 gives a bar length of 200.
    UpdateSize();
    const auto rows = static_cast<float>(visibleRowCount);
    // The bar's back stands as far inside the frame's bottom as its top stands below the frame's top.
    scrollBar = std::make_unique<cInterfaceScrollBarVertBack>(this, rows, rows, 0.0f, height - 2.0f * ScaledY(kListBarY),
                                                              "", 0.0f,
                                                              kListBarEndCap, "RightClickScroll_Left1",
                                                              "RightClickScroll_Left2", "RightClickScroll_Left3");
    scrollBar->SetSprites("ScrollBarVertTop2", "ScrollBarVertMiddle2", "ScrollBarVertBottom2");
}

// Defined here, where the scroll bar's class is complete, as the unique_ptr needs to delete it.
cInterfaceMenuList::~cInterfaceMenuList() = default;

// The height follows the number of visible rows, not the rows held, so the frame keeps its size as
// the list grows or shrinks.
void cInterfaceMenuList::UpdateSize()
{
    width = WidthOf(middleSprite);
    height = FrameHeight(static_cast<size_t>(visibleRowCount));
}

void cInterfaceMenuList::Render(float, float)
{
    UpdateSize();
    scrollBar->SetRange(static_cast<float>(entries.size()), -1.0f, -1.0f);
    // Rows removed since the bar last moved must not leave it past the end.
    scrollBar->SetValue(scrollBar->value, VALUE_SILENT);
    // Both ends are cut to whole rows, so a bar between two rows still shows the full count: value
    // 2.7 with five visible gives 2 and 7, which is rows 2 to 6.
    const auto first = static_cast<size_t>(std::trunc(scrollBar->value));
    const auto last = static_cast<size_t>(std::trunc(scrollBar->value + static_cast<float>(visibleRowCount)));
    RenderEntries(x, y, first, last);
    scrollBar->Render(x + ScaledX(kListBarX), y + ScaledY(kListBarY));
}

void cInterfaceMenuList::HandleInput(uint8_t* done)
{
    // The same origin as in Render; the two must change together, or presses would miss the drawn
    // bar.
    const float barX = x + ScaledX(kListBarX);
    const float barY = y + ScaledY(kListBarY);
    // The bar lies over the rows' left edge: a press on it scrolls and chooses nothing.
    const RectF bar{barX, barY, barX + scrollBar->width + 2.0f * scrollBar->hitMarginX,
                    barY + scrollBar->length + 2.0f * scrollBar->endCap};
    // The drag state keeps a drag that slid off the bar onto the rows from highlighting or
    // choosing one.
    if (IsMouseOver() && (PointInRect(-1.0f, -1.0f, bar) == S_OK || scrollBar->GetDragState() != PRESS_IDLE)) {
        *done = 0;
        chosen = 0;
    } else {
        cInterfaceMenu::HandleInput(done);
    }
    // The bar gets its input in both cases, even with the mouse outside the menu, so a drag can go
    // on or end there.
    scrollBar->HandleInputAt(barX, barY);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The open menu
// ---------------------------------------------------------------------------------------------------------------

cInterfaceMenu* cPopupMenuHolder::Open(cInterfaceObject* parentObject, cInterfaceMenu* opened, float atX, float atY)
{
    // Null opens nothing and leaves a menu that is already open in place.
    if (!opened)
        return nullptr;
    GlobalScope& scope = GetGlobalScope();
    const MouseRecord& mouse = scope.inputState.GetMouse();
    // -1 stands for the mouse position, separately for each axis.
    if (atX == -1.0f)
        atX = mouse.x;
    if (atY == -1.0f)
        atY = mouse.y;
    // The menu may never have been drawn, so its size must be brought up to date before it is
    // fitted to the screen.
    opened->UpdateSize();
    // The menu is pushed back by what would stick out: 200 wide at x 900 on a screen 1024 wide
    // moves to 824.
    if (atX + opened->width > scope.screenWidth)
        atX = scope.screenWidth - opened->width;
    if (atY + opened->height > scope.screenHeight)
        atY = scope.screenHeight - opened->height;
    // A menu larger than the screen keeps its top left corner on it.
    atX = std::max(0.0f, atX);
    atY = std::max(0.0f, atY);
    // A menu that was open is simply replaced: it gets no OnCancel and is not deleted, since the
    // holder does not own menus.
    menu = opened;
    opened->parent = parentObject;
    opened->x = atX;
    opened->y = atY;
    return opened;
}

void cPopupMenuHolder::Update()
{
    if (!menu)
        return;
    GlobalScope& scope = GetGlobalScope();
    InputState& input = scope.inputState;
    done = 1;
    input.SetLive(true);
    // Remembered because HandleInput can run callbacks that change the holder's menu.
    cInterfaceMenu* handled = menu;
    handled->HandleInput(&done);
    // Without a press this frame the call only served to highlight a row or move the scroll bar,
    // and done is ignored.
    if (!input.GetLeftButton().JustPressed() && !input.GetRightButton().JustPressed()) {
        input.SetLive(false);
        return;
    }
    // A row's callback may have opened another menu, or let this one go: only the menu that took the press closes.
    if (done && menu == handled) {
        // A closing press that chose no row, such as one outside the menu, counts as cancelling.
        if (!handled->chosen)
            handled->OnCancel();
        PlayInterfaceSound(SFX_CLICK);
        menu = nullptr;
        scope.focusManager.HandleWindowMessage(WM_KILLFOCUS, 0, 0);
    }
    // Reached on every press while a menu was open, including those that leave it open, such as a
    // toggle press.
    input.ConsumeClicks();
}

void cPopupMenuHolder::Render()
{
    if (!menu)
        return;
    InputState& input = GetGlobalScope().inputState;
    // Rows read the mouse while drawing, to find whether it is over their toggle, so the input is
    // live for the drawing too.
    input.SetLive(true);
    menu->Render(menu->x, menu->y);
    input.SetLive(false);
}

void cPopupMenuHolder::Forget(const cInterfaceMenu* gone)
{
    // Another menu may have taken this one's place since; it must stay open when the old one is
    // deleted.
    if (menu == gone)
        menu = nullptr;
}
