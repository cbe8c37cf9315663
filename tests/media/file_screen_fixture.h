// A test screen holding the folder browser as the file manager does (at 263, 11 of a 1024x768 screen), with the
// interface root, the pop-up menu holder, the palettes and the song, driven by recorded mouse input frame by frame
// in the program's order (the menu's input, the root's, the screen, the menu, the dialog).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/widget_fixture.h"
#include "core/language_table_fixture.h"
#include "media/file_info_list.h"
#include "ui/interface_menu.h"

class cInterfaceGlobal;
class cFileInfoListEntry;

// The screen the browser reports to: single clicks preview the selected row, Close is counted.
class FileTestScreen : public cInterfaceObject
{
public:
    FileTestScreen() : cInterfaceObject(nullptr) {}
    void HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter) override;
    cFileInfoListMulti* list = nullptr;
    int closeRequests = 0;
};

class FileScreenTest : public WidgetTest
{
protected:
    static constexpr float kListX = 263.0f;
    static constexpr float kListY = 11.0f;

    FileScreenTest()
    {
        windowWidth_ = 1024;
        windowHeight_ = 768;
    }
    void SetUp() override;
    void TearDown() override;

    // The browser, built on the screen at a start folder; the mount table the drive list reads.
    void MakeList(const std::string& startPath, bool burner = false);
    void ScreenFrame() override;
    void Play(const std::vector<InputStep>& steps);
    // The row whose path ends in name, or null.
    cFileInfoListEntry* Row(const std::string& name) const;
    int RowIndex(const std::string& name) const;
    std::vector<std::string> RowNames() const;
    void ClickRow(const std::string& name);
    void DoubleClickRow(const std::string& name);
    void ClickObject(const cInterfaceObject* object);
    // The dialog's answers.
    bool DialogOpen() const;
    std::string DialogText() const;
    void ClickDialogButton(int place);
    void TypeIntoDialog(const char* text);

    // A tree of every kind under the test folder's "tree": nested folders, songs, WAV files, a clip, pictures,
    // unknown files, names with spaces, non-ASCII and long names, a damaged WAV and a link loop.
    std::string MakeTree();
    // The shipped sample player in the host, for clip files.
    void LoadSamplePlayer();
    void WriteClipFile(const std::string& nativePath);
    void WriteSongFile(const std::string& nativePath);
    static void WriteWav(const std::string& nativePath, uint32_t frames, bool stereo = true);

    FileTestScreen screen_;
    std::unique_ptr<cFileInfoListMulti> list_;
    std::unique_ptr<ScopedLanguageTable> texts_;
    cInterfaceGlobal* root_ = nullptr;
    std::unique_ptr<cPopupMenuHolder> holder_;
    cPopupMenuHolder* savedHolder_ = nullptr;
};
