// cFileManager: the file manager screen (screen 2). It joins the folder browser, the song's component list, the
// "Artist" and "Song" profile boxes and a bottom bar of eight commands: Open, Save, Export (the song mixed down
// into a WAV file of the shown folder, on a worker behind the progress dialog), Delete (to the desktop's trash,
// after a question and a backup copy), and the boxes' show and edit switches.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/win32.h"
#include "song/load_save.h"
#include "ui/ravo_utility.h"

class TFunctor;
class cFileInfoListEntry;
class cFileInfoListMulti;
class cInterfaceButtonCaption;
class cInterfaceEditText;
class cProfileInfoBox;
class cSongComponentListSingle;

// The commands of the bottom bar, in their order.
enum FileManagerCommand : int32_t {
    FM_OPEN = 0,
    FM_SAVE,
    FM_EXPORT,
    FM_DELETE,
    FM_ARTIST_INFO,
    FM_ARTIST_EDIT,
    FM_SONG_INFO,
    FM_SONG_EDIT,
    FM_COMMAND_COUNT
};

class cFileManager : public cRavoUtility, public SongProfileStore
{
public:
    // What an export ended with, for the caller and the tests.
    enum ExportState : int32_t { EXPORT_IDLE = 0, EXPORT_RUNNING, EXPORT_DONE, EXPORT_FAILED, EXPORT_CANCELLED };

    explicit cFileManager(cInterfaceObject* parentObject);
    ~cFileManager() override;

    // The finished export first, then the screen.
    void Render(float atX, float atY) override;
    void HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter) override;
    void Open() override;
    bool Close(int32_t nextScreenId) override;

    static void ReadLayout(float& bottomButtonOffX);
    void ActivateSelected();
    // The shown box in edit mode, the one a picture goes to; null when neither.
    cProfileInfoBox* GetPictureTarget() const;
    void ResetProfileBoxes();
    uint32_t OnSongCleared(void* sender, void* data);
    void RefreshSongTab();
    void RefreshAfterSave();
    void SetupNameEdit(cInterfaceEditText* field) const;
    // The device's managers go before the screen.
    void OnDeviceObjectsDeleted();

    uint32_t OnOpenButton(void* sender, void* data);
    uint32_t OnSaveButton(void* sender, void* data);
    uint32_t OnExportButton(void* sender, void* data);
    uint32_t OnDeleteButton(void* sender, void* data);
    uint32_t OnArtistInfoButton(void* sender, void* data);
    uint32_t OnArtistEditToggle(void* sender, void* data);
    uint32_t OnSongInfoButton(void* sender, void* data);
    uint32_t OnSongEditToggle(void* sender, void* data);

    // Export: asks before it overwrites, refuses a folder it cannot write; then the worker.
    uint32_t StartExport(void* sender, void* data);
    uint32_t OnExportOverwriteConfirmed(void* sender, void* data);
    // The worker's whole run; the main thread's next frame shows how it ended.
    void RunExport();
    void FinishExport();
    bool GetExportPath(std::string& out) const;
    ExportState GetExportState() const { return static_cast<ExportState>(exportState_.load()); }
    // Waits for a running export's worker.
    void JoinExport();

    uint32_t DeleteFile(void* sender, void* data);
    uint32_t SetDialogCancelFlag(void* sender, void* data);

    // The profile records the song file carries.
    void GetProfile(int box, SongProfileRecord& out) override;
    void SetProfile(int box, const SongProfileRecord& record) override;

    cFileInfoListMulti* GetFileList() const { return fileList_; }
    cSongComponentListSingle* GetComponentList() const { return componentList_; }
    cProfileInfoBox* GetArtistBox() const { return artistBox_; }
    cProfileInfoBox* GetSongBox() const { return songBox_; }
    cInterfaceButtonCaption* GetCommandButton(int32_t command) const;
    bool IsAutoArchive() const { return autoArchive_ != 0; }
    void SetAutoArchive(bool on) { autoArchive_ = on ? 1 : 0; }

private:
    void Reselect();
    cProfileInfoBox* MakeProfileBox(const char* boxName, int captionText, size_t titleSetting, size_t infoSetting);
    void StartExportWorker(const std::string& path);

    cFileInfoListMulti* fileList_ = nullptr;
    cSongComponentListSingle* componentList_ = nullptr;
    cProfileInfoBox* artistBox_ = nullptr;
    cProfileInfoBox* songBox_ = nullptr;
    cFileInfoListEntry* pendingDelete_ = nullptr;
    std::string pendingDeletePath_;
    std::string deleteQuestion_;
    TFunctor* deleteCallback_ = nullptr;
    TFunctor* saveCallback_ = nullptr;
    TFunctor* exportCallback_ = nullptr;
    TFunctor* cancelCallback_ = nullptr;
    TFunctor* songCleared_ = nullptr; // the song's clear listener
    uint8_t autoArchive_ = 1;
    cInterfaceButtonCaption* commands_[FM_COMMAND_COUNT] = {};
    std::thread exportThread_;
    std::string exportPath_;
    std::atomic<int32_t> exportState_{EXPORT_IDLE};
    // Set by the worker when it has ended; the frame then shows the result and re-lists.
    std::atomic<uint8_t> exportEnded_{0};
};

// The file manager the root screen built, or null.
cFileManager* GetFileManager();
