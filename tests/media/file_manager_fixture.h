// The file manager inside the root screen that builds it, on the real device with the generated skin and the
// shipped language table, the sample player loaded, driven by the mouse frame by frame as the program draws.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "common/widget_fixture.h"
#include "media/file_manager.h"
#include "ui/interface_menu.h"

class TrackGrid;
class cInterfaceGlobal;
class SoundClip;

class FileManagerTest : public WidgetTest
{
protected:
    FileManagerTest()
    {
        windowWidth_ = 1024;
        windowHeight_ = 768;
    }
    void SetUp() override;
    void TearDown() override;

    void ScreenFrame() override;
    // The file manager shown, as the top bar's button shows it, with the browser in folder.
    void OpenScreen(const std::string& folder);
    void Command(int32_t command);
    bool DialogOpen() const;
    std::string DialogText() const;
    // The dialog's first (confirm) or last button pressed.
    void AnswerDialog(bool confirm);
    // A clip of the sample player, named, placed at the cell and held by the clip palette.
    SoundClip* PlaceClip(const char* name, int track, int bar);
    void SetSongName(const char* name);

    TrackGrid* grid_ = nullptr;
    cFileManager* files_ = nullptr;
    cInterfaceGlobal* root_ = nullptr;
    std::unique_ptr<cPopupMenuHolder> holder_;
    cPopupMenuHolder* savedHolder_ = nullptr;
    class TextManager* savedTexts_ = nullptr;
};
