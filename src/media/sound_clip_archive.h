// cSoundClipArchive: the track screen's lower panel (mode 1) that browses sound clips: the clip files ("*.SCL")
// of one folder of "Sound Clips", or the clips of the song's clip palette. A click on a row auditions the clip, a
// drag puts it on the arranger; in the palette view clips are renamed, deleted and the palette optimised (every
// clip the grid does not use dropped).
//
// A folder is listed by the panel's scan thread: it reads the clip files' headers into plain records under the
// panel's lock, and the drawing turns them into rows, so the thread never touches a widget. The optimise worker
// only finds the unused clips; the main thread stops the voices, clears the history and drops them.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "song/sound_clip.h"
#include "ui/interface_list.h"
#include "ui/ravo_utility.h"

class TFunctor;
class TrackGrid;
class cInterfaceButtonCaption;
class cInterfaceRadioButton;
class cSoundClipArchive;

constexpr int32_t ARCHIVE_VIEW_FOLDERS = 0;
constexpr int32_t ARCHIVE_VIEW_PALETTE = 1;

// The folder of the archive's clips, in the program folder.
constexpr const char* kSoundClipsFolder = "Sound Clips";

// A row: the clip's name and its plug-in's sprite; in the folder view the file's path, in the palette view the
// palette clip.
class cSoundClipArchiveEntry : public cListEntry
{
public:
    cSoundClipArchiveEntry(cInterfaceList* list, const char* name, Sprite* sprite, const std::string& filePath,
                           SoundClip* paletteClip);
    // The row, then its audition: armed by a press, played when the button comes up over it.
    void RenderItem(float atX, float atY, bool selected, bool contextRow) override;

    std::string path;
    SoundClip* clip; // not owned
    uint8_t armed = 0;
};

// What a drag of a row carries: the clip (the palette's, or the panel's header-only preview of a file) and its row.
class cClipDragAndDrop : public cInterfaceObject
{
public:
    cClipDragAndDrop() : cInterfaceObject(nullptr) {}
    void Setup(SoundClip* dragged, cSoundClipArchiveEntry* fromRow, float atZoom);
    // The clip's strip under the mouse.
    void Render(float atX, float atY) override;

    SoundClip* clip = nullptr;
    cSoundClipArchiveEntry* row = nullptr;
    float zoom = 1.0f;
    std::string path; // the row's file, for the drop to load
};

// A folder's colour from "Scripts\ClipProps.script": its clips take it on the grid.
struct ClipFolderColour
{
    std::string folder;
    uint32_t colour;
};
// The "ClipDir" blocks of the clip-properties script beside the application settings; none without the file.
void ReadClipProps(std::vector<ClipFolderColour>& out);
// The first entry of exactly that name's colour, else opaque black.
uint32_t GetFolderColour(const std::vector<ClipFolderColour>& colours, const std::string& folder);

class cSoundClipArchive : public cRavoUtility
{
public:
    // A clip file found by the scan.
    struct FoundClip
    {
        std::string name;
        std::string path;
        uint32_t pluginId;
    };

    explicit cSoundClipArchive(TrackGrid* trackScreen);
    ~cSoundClipArchive() override;

    void Render(float atX, float atY) override;
    void HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter) override;
    void Open() override {}

    void ListFolders();
    void RefreshView();
    void RequestRescan();
    void EnableButtons(bool on);
    void RebuildPaletteList();
    // After the song is reset and after clips are cloned: the palette view shows the palette as it is.
    void RefreshPaletteList();
    // The song is cleared: the history and every palette clip go, and the panel lets go of its rows' clips.
    void ClearClipPalette();
    uint32_t OnSongCleared(void* sender, void* data);
    // Only the header in the folder view, for a drag; the whole clip for an audition. Null, with the message, when
    // the file cannot be read.
    SoundClip* LoadPreviewClip(cSoundClipArchiveEntry* row, bool headerOnly);
    void AskRename();
    uint32_t OnRenameConfirmed(void* sender, void* data);
    uint32_t OnDeleteConfirmed(void* sender, void* data);
    uint32_t StartOptimise(void* sender, void* data);
    uint32_t SetDialogCancelFlag(void* sender, void* data);
    void StopAuditionOnMove();
    void SetView(int32_t newView);
    uint32_t OnViewChosen(void* sender, void* data);
    uint32_t OnCloseButton(void* sender, void* data);

    int32_t GetView() const { return view_; }
    cInterfaceListSingle* GetFolderList() const { return folderList_; }
    cInterfaceListMulti* GetClipList() const { return clipList_; }
    cSoundClipArchiveEntry* GetRow(int32_t index) const;
    cClipDragAndDrop& GetCarrier() { return carrier_; }
    SoundClip* GetCurrentClip() const { return currentClip_; }
    // Whether a scan or an optimise is still at work.
    bool IsBusy();
    void WaitUntilIdle();

    // The folder whose clips the scan lists, and the program folder's clip folder.
    static std::string ClipFolderPath(const std::string& folder);

    static constexpr int32_t kViewGroupId = 5456;
    static constexpr int32_t kNameButtonId = 5457;
    static constexpr int32_t kDeleteButtonId = 5458;
    static constexpr int32_t kOptimiseButtonId = 5459;

private:
    void ScanThreadProc();
    void OptimiseThreadProc(std::vector<SoundClip*> clips);
    void TakeScanResults();
    void DropUnusedClips();

    TrackGrid* trackScreen_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::thread scanThread_;
    std::thread optimiseThread_;
    cInterfaceListSingle* folderList_ = nullptr;
    cInterfaceListMulti* clipList_ = nullptr;
    cInterfaceRadioButton* viewGroup_ = nullptr;
    cInterfaceButtonCaption* buttons_[3] = {};
    int32_t view_ = ARCHIVE_VIEW_FOLDERS;
    cClipDragAndDrop carrier_;
    SoundClip previewClip_;
    float pressX_ = 0.0f;
    float pressY_ = 0.0f;
    SoundClip* currentClip_ = nullptr;
    ListViewState savedFolderView_{};
    // Under the lock: the scan's request, the folder it lists, what it found and whether it is at work.
    int32_t rescanRequest_ = 0; // 0 none, 1 scan scanFolder_, 2 stop a running scan
    std::string scanFolder_;
    std::vector<FoundClip> found_;
    uint32_t scanGeneration_ = 0;
    uint8_t scanning_ = 0;
    uint8_t stop_ = 0;
    uint8_t rescanPending_ = 0;
    // The optimise worker's answer, taken up by the drawing.
    std::atomic<uint8_t> removalPending_{0};
    std::atomic<uint8_t> optimising_{0};
    std::vector<SoundClip*> clipsToDrop_;
    TFunctor* songCleared_ = nullptr; // the song's clear listener
    std::vector<ClipFolderColour> folderColours_;
};
