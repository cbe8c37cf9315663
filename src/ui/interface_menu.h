// Pop-up menus: cInterfaceMenu, a column of cMenuEntry rows on three frame sprites, opened at the mouse and kept
// on the screen; cInterfaceMenuList, a menu of a fixed number of rows with a scroll bar; cMultiClickMenuEntry, a
// row with a separately clickable toggle; and cPopupMenuHolder, the global scope's one open menu. While a menu is
// open it owns the input: the frame gives it the live input first, the screens then draw with the neutral set,
// and the menu is drawn over them. A press inside chooses the row under the mouse, a press outside closes it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/interface_entry.h"

class Font;
class Sprite;
class TFunctor;
class cInterfaceScrollBarVertBack;

// A row as the caller describes it.
struct MenuEntryDescriptor
{
    const char* text;
    TFunctor* callback; // becomes the row's listener, owned by it: Call(row, callback data) when chosen
    uint8_t toggleOn;
    uint8_t hasToggle;
    uint32_t callbackData;
    uint32_t userData;
    float textOffsetX;
    float textOffsetY; // scaled for the screen
    float highlightOffsetX;
};

// Row flag: the mouse is over the toggle of a toggle row.
constexpr uint32_t MENU_ENTRY_OVER_TOGGLE = 0x200;
// The row states.
constexpr int32_t MENU_ENTRY_HIGHLIGHTED = 0;
constexpr int32_t MENU_ENTRY_NORMAL = 1;
constexpr int32_t MENU_ENTRY_CHOSEN = 2;

class cInterfaceMenu;

class cMenuEntry : public cInterfaceEntry
{
public:
    // The menu must not be null. The text is copied.
    cMenuEntry(cInterfaceMenu* menu, const MenuEntryDescriptor& descriptor);

    // The highlight while the menu marks the row, the text in the menu's font (grey while disabled), the toggle.
    void Render(float atX, float atY) override;
    void RenderItem(float atX, float atY, bool, bool) override { Render(atX, atY); }
    // "FileBoxBG", for rows shown in a list.
    void RenderBackground(float atX, float atY) override;
    float GetHeight() const override;
    float GetWidth() const override;
    // A press on the toggle, which the menu hands over before the row could be chosen: false when the row has
    // no toggle of its own.
    virtual bool TakeTogglePress(bool rightButton);

    std::string text;
    uint32_t userData;
    uint8_t toggleOn;
    uint8_t hasToggle;
    float textOffsetX;
    float textOffsetY;
    float highlightOffsetX;

protected:
    cInterfaceMenu* Menu() const;
    // The toggle's place in a row drawn at (atX, atY).
    float ToggleX(float atX) const;
    float ToggleY(float atY) const;

    Sprite* selectedSprite_ = nullptr;
    Sprite* backgroundSprite_ = nullptr;
    Sprite* toggleOnSprite_ = nullptr;
    Sprite* toggleOffSprite_ = nullptr;
    Sprite* toggleCollision_ = nullptr;
};

class cMultiClickMenuEntry : public cMenuEntry
{
public:
    cMultiClickMenuEntry(cInterfaceMenu* menu, const MenuEntryDescriptor& descriptor);
    ~cMultiClickMenuEntry() override;

    // The row, then whether the mouse is over a pixel of the toggle (MENU_ENTRY_OVER_TOGGLE).
    void Render(float atX, float atY) override;
    // Over the toggle and enabled: the toggle callback, Call(row, pointer to 0 for the left button or 1 for the
    // right); true, so the row is not chosen.
    bool TakeTogglePress(bool rightButton) override;
    // Owned; the one it replaces is deleted.
    void SetToggleCallback(TFunctor* callback);
    // Gives the callback up to the caller, who then owns it.
    TFunctor* ReleaseToggleCallback();

private:
    TFunctor* toggleCallback_ = nullptr;
    uint32_t toggleButton_ = 0; // what the toggle callback's data points at
};

class cInterfaceMenu : public cInterfaceEntryContainer
{
public:
    // Without a parent; the one who opens it becomes its parent.
    cInterfaceMenu(const char* menuTitle, Font* menuFont);
    // The rows and their callbacks; an open menu is taken from the holder first.
    ~cInterfaceMenu() override;

    // At the menu's own position, whatever is passed.
    void Render(float atX, float atY) override;
    // done is set when a press now closes the menu: outside it, or on a row that was chosen.
    virtual void HandleInput(uint8_t* done);
    virtual void OnSelect(cMenuEntry*) {}
    virtual void OnCancel() {}
    // The size the menu has when drawn, known before its first draw so it can be opened on the screen.
    virtual void UpdateSize();

    cMenuEntry* AddEntry(const MenuEntryDescriptor* descriptor);
    // Takes the row, made for this menu, into its list.
    cMenuEntry* AddEntry(cMenuEntry* entry);
    // Deletes every row; a callback that several rows share is deleted once.
    void Clear();
    size_t GetEntryCount() const { return entries.size(); }
    cMenuEntry* GetEntry(size_t index) const { return index < entries.size() ? entries[index] : nullptr; }

    Font* font;
    float frameOffsetX = 0.0f;
    float frameOffsetY = 0.0f;
    float entryOffsetX;
    float entryOffsetY;
    std::string title;
    uint8_t chosen = 0;
    std::vector<cMenuEntry*> entries; // owned
    Sprite* topSprite;
    Sprite* bottomSprite;
    Sprite* middleSprite;

protected:
    // The height of the frame drawn around that many rows.
    float FrameHeight(size_t rows) const;
    // Rows first .. last - 1 on their frame sprites from (atX, atY); only these can be hit this frame.
    void RenderEntries(float atX, float atY, size_t first, size_t last);
};

class cInterfaceMenuList : public cInterfaceMenu
{
public:
    // In the interface's "Goth_15pt"; visibleRows rows show at once.
    cInterfaceMenuList(cInterfaceObject* parentObject, int32_t visibleRows);
    ~cInterfaceMenuList() override;

    // The rows from the scroll bar's value, then the bar.
    void Render(float atX, float atY) override;
    // The menu's input, then the bar's.
    void HandleInput(uint8_t* done) override;
    void UpdateSize() override;

    int32_t visibleRowCount;
    std::unique_ptr<cInterfaceScrollBarVertBack> scrollBar;
};

class cPopupMenuHolder
{
public:
    // x or y of -1: the mouse's. The menu is kept on the screen; an open menu is replaced.
    cInterfaceMenu* Open(cInterfaceObject* parentObject, cInterfaceMenu* menu, float atX, float atY);
    // The frame's: the menu's input, after the input state's frame begins and before the screens draw.
    void Update();
    // The frame's: the menu over the current screen.
    void Render();
    // A menu going away is no longer open.
    void Forget(const cInterfaceMenu* gone);

    cInterfaceMenu* menu = nullptr;
    uint8_t done = 0;
};
