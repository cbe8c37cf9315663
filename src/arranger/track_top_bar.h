// cTrackTopBar: the bar over every screen: the screen buttons (main menu, help, file manager, CD screen, web link,
// configuration), minimise and close, Undo and Redo, which follow the undo history as its listener, and the
// song-name field.
#pragma once
#include <cstdint>
#include <vector>

#include "ui/interface_component.h"
#include "ui/load_save_list.h"

class TrackGrid;
class cInterfaceButton;
class cInterfaceStatusButton;

// Child ids of the screen buttons; the other children have none.
enum TopBarScreenButton : int32_t {
    TOP_MAIN_MENU = 1,
    TOP_HELP = 2,
    TOP_FILE_MANAGER = 3,
    TOP_CD = 4,
    TOP_WEB_LINK = 5,
    TOP_CONFIGURATION = 6,
};

// The song-name field: white text on its button face.
class cSongNameButton : public cSnapshotNameButton
{
public:
    using cSnapshotNameButton::cSnapshotNameButton;
    void Render(float atX, float atY) override;
    void ForgetFont();
};

class cTrackTopBar : public cInterfaceComponent
{
public:
    // Becomes the undo history's listener and clears the history, which tells it the empty state.
    explicit cTrackTopBar(cInterfaceObject* parentObject);
    // Stops listening to the history.
    ~cTrackTopBar() override;

    void HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter) override;

    // The history's listener: data points to {can undo, can redo}.
    uint32_t UpdateUndoRedo(void* sender, void* data);
    // Off while the song plays, a panel slides or a tool screen shows.
    void EnableUndoRedo(bool on);
    // The screen button of that child id lit, every other unlit; -1 unlights all.
    void HighlightScreenButton(int32_t id);

    const char* GetSongName() const;
    void SetSongName(const char* name);
    // The fonts go with the device objects: the name field lets go of its own and takes the new one when it
    // next draws.
    void OnDeviceObjectsDeleted();

    cInterfaceButton* GetUndoButton() const { return undoButton_; }
    cInterfaceButton* GetRedoButton() const { return redoButton_; }
    cInterfaceStatusButton* GetScreenButton(int32_t id) const;
    cSongNameButton* GetSongNameField() const { return songName_; }
    cInterfaceButton* GetCloseButton() const { return closeButton_; }
    cInterfaceButton* GetMinimiseButton() const { return minimiseButton_; }

private:
    uint32_t OnUndo(void* sender, void* data);
    uint32_t OnRedo(void* sender, void* data);
    uint32_t OnClose(void* sender, void* data);
    uint32_t OnMinimise(void* sender, void* data);
    // The file manager's Tune tab shows the new name.
    uint32_t OnSongNameEdited(void* sender, void* data);
    void ApplyUndoRedoFlags();

    TrackGrid* parentGrid_;
    std::vector<cInterfaceStatusButton*> screenButtons_;
    cSongNameButton* songName_ = nullptr;
    cInterfaceButton* undoButton_ = nullptr;
    cInterfaceButton* redoButton_ = nullptr;
    cInterfaceButton* closeButton_ = nullptr;
    cInterfaceButton* minimiseButton_ = nullptr;
    uint8_t canUndo_ = 0;
    uint8_t canRedo_ = 0;
    uint8_t enabled_ = 1;
};
