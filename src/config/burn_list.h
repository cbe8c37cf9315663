// cBurnList: the CD screen's list of the tracks to write, in order, each a cBurnListEntry with its length and the
// pause before it (set with its arrows). Tracks come from the browser by double click or by a drop; a right
// click opens the list's menu (remove the track, clear the list).
#pragma once
#include <cstdint>
#include <string>

#include "media/file_palette_entries.h"
#include "ui/interface_list.h"

class Font;
class Sprite;
class cBurnList;
class cCDBurner;
class cInterfaceButton;
class cInterfaceMenu;

class cBurnListEntry : public cWavListEntry
{
public:
    cBurnListEntry(cBurnList* list, const std::string& trackName, const std::string& path, int32_t lengthSeconds,
                   int32_t pauseSeconds);
    ~cBurnListEntry() override;

    // The two boxes, the number, name, length and pause, the arrows; the menu on a right click; the preview.
    void RenderItem(float atX, float atY, bool selected, bool contextRow) override;
    float GetHeight() const override;
    float GetWidth() const override;

    uint32_t IncreasePause(void* sender, void* data);
    uint32_t DecreasePause(void* sender, void* data);
    // The mouse is over one of the arrows.
    bool IsOverArrow() const;

    cBurnList* GetBurnList() const;
    cInterfaceButton* GetLeftArrow() const { return leftArrow_; }
    cInterfaceButton* GetRightArrow() const { return rightArrow_; }

    std::string name;
    int32_t length;
    int32_t pause;

private:
    cInterfaceButton* leftArrow_ = nullptr;  // owned
    cInterfaceButton* rightArrow_ = nullptr; // owned
    std::string shownName_;
};

class cBurnList : public cInterfaceListSingle
{
public:
    cBurnList(cCDBurner* owner, float listWidth, float listHeight, Font* rowFont, uint32_t listFlags);
    ~cBurnList() override;

    // Ground, title, rows, the count line, then the drop of a dragged WAV.
    void Render(float atX, float atY) override;

    // A browser's WAV row as the next track, when it fits; false when it does not.
    bool AddTrack(cWavListEntry* entry);
    uint32_t RemoveTrack(void* sender, void* data);
    uint32_t OnClearListMenu(void* sender, void* data);
    void OpenMenu();
    // Whether a row of a file list may be dropped here: a CD-ready WAV file that fits.
    bool Accepts(const cInterfaceObject* dragged) const;

    cCDBurner* GetOwner() const { return owner_; }
    cInterfaceMenu* GetMenu() const { return menu_; }
    cBurnListEntry* TrackAt(int32_t index) const;

private:
    void UpdateDrop();

    cInterfaceMenu* menu_ = nullptr; // owned
    Sprite* background_ = nullptr;
    cCDBurner* owner_;
};
