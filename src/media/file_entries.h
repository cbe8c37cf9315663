// The rows of the file browser: one class a kind of row under cFileInfoListEntry (folders, drives, songs, WAV
// files, clip files, pictures and the files plug-ins register). Each knows its kind, draws its row, offers its
// full path as a tool tip, and runs Activate on a double click. What activating and previewing a file does is
// the palette entries' (media/file_palette_entries.h) and the song row's.
#pragma once
#include <cstdint>
#include <string>

#include "ui/interface_list.h"

class Font;
class Sprite;
class TFunctor;
class cFileInfoListMulti;

// What GetFileKind answers; the component list's tabs have the first three numbers.
constexpr int32_t FILE_KIND_OTHER = -1;
constexpr int32_t FILE_KIND_SONG = 0;
constexpr int32_t FILE_KIND_WAV = 1;
constexpr int32_t FILE_KIND_CLIP = 2;
constexpr int32_t FILE_KIND_FOLDER = 3;
constexpr int32_t FILE_KIND_DRIVE = 4;

// What the duration and size texts at the right of a WAV or song row take of its width (design pixels).
constexpr float kRowTextRoom = 64.0f;

// Messages of the finishing activation (title, text, flags).
constexpr uint32_t kFileDoneFlags = 0x12000;  // OK with the information icon
constexpr uint32_t kFileErrorFlags = 0x14000; // OK with the warning icon

// The row sprites, looked up once by the first list and shared.
struct FileRowSprites
{
    Sprite* song = nullptr;
    Sprite* wave = nullptr;
    Sprite* clip = nullptr;
    Sprite* folder = nullptr;
    Sprite* drive = nullptr;
    Sprite* cd = nullptr;
    Sprite* bitmap = nullptr;
    Sprite* preset = nullptr;
    Sprite* selected = nullptr;
};
const FileRowSprites& GetFileRowSprites();

class cFileInfoListEntry : public cListEntry
{
public:
    // The path is native and becomes the row's text; size in bytes, created in seconds since 1970.
    cFileInfoListEntry(cFileInfoListMulti* list, const std::string& path, Sprite* rowIcon, uint64_t size,
                       int64_t created);
    ~cFileInfoListEntry() override;

    // Icon, highlight and name, the kind's own texts, then the mouse.
    void RenderItem(float atX, float atY, bool selected, bool contextRow) override;
    float GetHeight() const override;
    float GetWidth() const override;
    ListCompareFunction GetCompareFunction() const override { return &SortCompare; }

    // The finishing activation: the confirmation unless quiet, then the component list's tab of the kind.
    virtual void Activate();
    // The tool tip while the mouse is over the row, and Activate on a double click.
    virtual void UpdateMouse();
    virtual void Preview() {}
    virtual int32_t GetFileKind() const { return FILE_KIND_OTHER; }

    // Folders first; then by full path ignoring case, or with the list's time sort the newest first.
    static int SortCompare(const void* a, const void* b);

    cFileInfoListMulti* GetFileList() const;
    const std::string& GetPath() const { return text; }
    // The file-name part as the row shows it, shortened to the row less the room its right-hand texts take.
    void SetDisplayName(const std::string& name, float textRoom = 0.0f);

    uint64_t fileSize;
    int64_t creationTime;
    std::string displayName;
    uint8_t quiet = 0; // set by a double click: no confirmation message

protected:
    // The kind's texts at the right of the row and its per-frame work.
    virtual void RenderExtras(float, float) {}
    uint32_t EntryColour() const { return entryColour_; }

private:
    uint32_t entryColour_ = 0xFFFFFFFF;
};

class cFolderListEntry : public cFileInfoListEntry
{
public:
    using cFileInfoListEntry::cFileInfoListEntry;
    // Enters the folder; the list is rebuilt at its next drawing.
    void Activate() override;
    int32_t GetFileKind() const override { return FILE_KIND_FOLDER; }
};

// A place of the drive list: the root, the home folder, a mounted volume, or a CD drive (its device).
class cDriveListEntry : public cFileInfoListEntry
{
public:
    cDriveListEntry(cFileInfoListMulti* list, const std::string& place, bool isCD);
    // A folder is entered when it can be read; a CD drive's mount point when its disc is mounted.
    void Activate() override;
    int32_t GetFileKind() const override { return FILE_KIND_DRIVE; }

    uint8_t cdDrive;
};

class cBmpListEntry : public cFileInfoListEntry
{
public:
    using cFileInfoListEntry::cFileInfoListEntry;
    void Activate() override;
};

class cMiscFileListEntry : public cFileInfoListEntry
{
public:
    using cFileInfoListEntry::cFileInfoListEntry;
    void Activate() override {}
};

class cSongListEntry : public cFileInfoListEntry
{
public:
    cSongListEntry(cFileInfoListMulti* list, const std::string& path, uint64_t size, int64_t created,
                   int32_t lengthSeconds);
    ~cSongListEntry() override;

    // With unsaved changes the user is asked first; then LoadSong.
    void Activate() override;
    int32_t GetFileKind() const override { return FILE_KIND_SONG; }
    // Opens the song behind a progress dialog; the chunks follow one a frame (StepLoad).
    uint32_t LoadSong(void* sender, void* data);
    void StepLoad();
    bool IsLoading() const { return loading_ != 0; }

    int32_t songSeconds;

protected:
    void RenderExtras(float atX, float atY) override;

private:
    void EndLoad();

    uint8_t loading_ = 0;
};

// The cancellable progress dialog of a long load, and the dialog's close from whatever thread loads.
constexpr uint32_t kFileProgressFlags = 0x4a000;      // progress with one cancel button
constexpr uint32_t kFileProgressNoButtons = 0x10a000; // progress without buttons
void CloseFileProgress();
