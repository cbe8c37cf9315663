// cSongComponentListSingle: the file manager's list of the current song's parts in three tabs (Tune: the song;
// Sample: the sample palette; Clip: the clip palette), with previews on a click, ticks on the sample and clip
// rows, and the Save that writes the song or the ticked parts into the folder the browser shows.
#pragma once
#include <cstdint>
#include <string>

#include "audio/audition_player.h"
#include "song/sample_palette.h"
#include "ui/child_list.h"
#include "ui/interface_list.h"

class Font;
class Sprite;
class TFunctor;
class cFileManager;
class cInterfaceRadioButton;
class cSongComponentListSingle;

constexpr int32_t COMPONENT_TAB_TUNE = 0;
constexpr int32_t COMPONENT_TAB_SAMPLE = 1;
constexpr int32_t COMPONENT_TAB_CLIP = 2;

// What a save did, for the caller and the tests.
struct ComponentSaveResult
{
    int32_t ticked = 0;
    int32_t existing = 0;
    int32_t saved = 0;
    int32_t failed = 0;
};

// A row: the component's name, its tick when it has one, and the component (the song's data, a palette sample
// or a palette clip) as its user data.
class cSongComponentEntry : public cListEntry
{
public:
    cSongComponentEntry(cSongComponentListSingle* list, const char* entryText, void* component, bool canTick);
    // The row and its tick; a press on the tick is the tick's, a press elsewhere on the row previews it.
    void RenderItem(float atX, float atY, bool selected, bool contextRow) override;
    // Where the tick stands in a row drawn at (atX, atY).
    float TickX(float atX) const;
    float TickY(float atY) const;

    uint8_t tick = 0;
    uint8_t tickable = 0;
};

class cSongComponentListSingle : public cInterfaceListSingle
{
public:
    // The file manager passes 266, 379, "Goth_15pt", 0x400.
    cSongComponentListSingle(cFileManager* fileManager, float listWidth, float listHeight, Font* rowFont,
                             uint32_t listFlags);
    ~cSongComponentListSingle() override;

    void Render(float atX, float atY) override;
    void ReadLayout(float& outX, float& outY, float& outOffset);
    // Without a sender: tab -1 is the current tab again and the tab buttons follow silently. With the tab
    // group as sender: its value. Then the rows are filled anew.
    void SelectTab(cInterfaceObject* sender, int32_t tab);
    uint32_t OnTabChosen(void* sender, void* data);
    // Saves the song (Tune) or every ticked row into the browser's folder, asking first before anything is
    // overwritten.
    ComponentSaveResult SaveTicked();
    uint32_t OnOverwriteConfirmed(void* sender, void* data);
    void OnRowSelected(cSongComponentEntry* row);
    // which: 0 the left button (the row's tick flips), 1 the right (every row ticked).
    void OnRowToggled(cSongComponentEntry* row, int which);
    bool HasDuplicateTickedNames() const;
    void StopPreview();

    int32_t GetCurrentTab() const { return currentTab_; }
    cInterfaceRadioButton* GetTabs() const { return tabs_; }
    cSongComponentEntry* GetRow(int32_t index) const;
    cFileManager* GetFileManager() const { return fileManager_; }

private:
    void Fill();

    cFileManager* fileManager_;
    uint8_t overwriteConfirmed_ = 0;
    cInterfaceRadioButton* tabs_ = nullptr; // a child
    cInterfaceChildList children_;
    int32_t currentTab_ = COMPONENT_TAB_TUNE;
    cAuditionPlayer preview_;
    InUseHolder previewHolder_;
    Sprite* tick_[2] = {};
};
