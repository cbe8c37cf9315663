// cFileInfoListMulti: the file manager's folder browser, a multi-column list of the drives, folders and known
// files of one folder, with Back, Forward, Up, Close and the two sort buttons, and the folder's path above the
// columns. cFileInfoListMultiBurner is the same browser showing only folders, drives and CD-ready WAV files.
//
// On Linux the drive list holds the places a user expects: the root folder, the home folder, the volumes mounted
// under /media, /run/media and /mnt (from the mount table), and the CD drives.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "media/file_path_history.h"
#include "ui/child_list.h"
#include "ui/interface_list.h"

class cInterfaceButton;
class cInterfaceRadioButton;
class cFileInfoListEntry;

// The extensions that plug-ins register, then "wav", "PM7" and "scl"; rebuilt once the plug-ins are loaded.
void BuildAcceptedExtensions();
// The extension without its dot, ignoring case.
bool IsAcceptedExtension(const std::string& extension);
const std::vector<std::string>& GetAcceptedExtensions();

// One place of the drive list.
struct DrivePlace
{
    std::string path; // a folder, or a CD drive's device
    bool cd;
};
// The folders whose mount points are volumes a user browses.
const std::vector<std::string>& DefaultVolumeFolders();
// The root, the home folder, then the mount points below the volume folders in the mount table's order, then the
// CD drives.
std::vector<DrivePlace> ListDrivePlaces(const std::string& mountTable, const std::vector<std::string>& volumeFolders);
// Where the mount table mounts a device; empty when it is not mounted.
std::string FindMountPoint(const std::string& mountTable, const std::string& device);

class cFileInfoListMulti : public cInterfaceListMulti
{
public:
    static constexpr const char* kDefaultMountTable = "/proc/self/mounts";

    // The file manager passes 666 by 396, 3 columns, "Goth_bold_plugin_comp", flags 0xC00. Without a start
    // path the browser starts at the program folder.
    cFileInfoListMulti(cInterfaceObject* parentObject, float listWidth, float listHeight, int32_t columnCount,
                       Font* rowFont, uint32_t listFlags, const char* startPath = nullptr);
    ~cFileInfoListMulti() override;

    // A requested re-list first, then the buttons, the path and the columns.
    void Render(float atX, float atY) override;
    // The sort group's changes; then what lists handle.
    void HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter) override;
    // Rebuilds the rows of the current path.
    void Refresh() override;

    // Folders of the program's own data inside the program folder, which the browser does not show.
    static bool HideSystemFolder(const std::string& path);

    uint32_t OnBackButton(void* sender, void* data);
    uint32_t OnForwardButton(void* sender, void* data);
    uint32_t OnUpButton(void* sender, void* data);
    uint32_t OnCloseButton(void* sender, void* data);
    void OnSortButton();

    // The rows are rebuilt at the next drawing, never inside a row's own call.
    void RequestRefresh() { relist_ = 1; }
    FilePathHistory& GetHistory() { return history_; }
    const std::string& GetCurrentPath() const { return history_.GetCurrentPath(); }
    bool IsTimeSorted() const { return timeSort_ != 0; }
    cInterfaceButton* GetBackButton() const { return back_; }
    cInterfaceButton* GetForwardButton() const { return forward_; }
    cInterfaceButton* GetUpButton() const { return up_; }
    cInterfaceButton* GetCloseButton() const { return close_; }
    cInterfaceRadioButton* GetSortGroup() const { return sort_; }

    // The mount table the drive list reads, and the folders whose mount points it shows.
    std::string mountTable = kDefaultMountTable;
    std::vector<std::string> volumeFolders = DefaultVolumeFolders();
    // Whether picture files are listed and taken: while the visible profile box is in edit mode.
    // The file manager answers whether it has a box in edit mode.
    std::function<bool()> picturesWanted;

protected:
    // A path item of the listing as an entry, or null for what the browser does not show.
    cFileInfoListEntry* MakeEntry(const std::string& path, bool isFolder, uint64_t size, int64_t created);

private:
    void RefreshDrives();
    void RefreshFolder();

    FilePathHistory history_;
    uint8_t timeSort_ = 0;
    uint8_t relist_ = 0;
    cInterfaceButton* back_ = nullptr;
    cInterfaceButton* forward_ = nullptr;
    cInterfaceButton* up_ = nullptr;
    cInterfaceButton* close_ = nullptr;
    cInterfaceRadioButton* sort_ = nullptr;
    cInterfaceChildList children_;
    Font* pathFont_ = nullptr;
    float listOffsetX_ = 0.0f;
    float listOffsetY_ = 0.0f;
};

class cFileInfoListMultiBurner : public cFileInfoListMulti
{
public:
    using cFileInfoListMulti::cFileInfoListMulti;
    // Folders and drives as they are; a CD-ready WAV row as its CD copy; every other row deleted.
    void AddEntry(cInterfaceEntry* entry) override;
};
