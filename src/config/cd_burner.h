// cCDBurner: the tool screen on which the user collects WAV files for an audio CD: the file browser of CD-ready
// WAV files on the right, the burn list of tracks with their pauses on the left, and the panel with the times,
// the CD indicator, Clear and Burn below. The burning engine writes the list to the drive chosen on the
// configuration screen; its events come back through cCDBurnerComms while a write runs.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/ravo_utility.h"

class BurnDrive;
class BurnEngine;
class TFunctor;
class cBurnList;
class cBurnPanel;
class cFileInfoListMultiBurner;
struct BurnEvent;

constexpr int kBurnDriveTableSize = 50;

class cCDBurner;

// The engine's event receiver: status (progress, the end of a write), warnings and errors.
class cCDBurnerComms
{
public:
    explicit cCDBurnerComms(cCDBurner* owner) : owner_(owner) {}

    void Dispatch(const BurnEvent& event);
    uint32_t OnStatus(const BurnEvent& event);
    uint32_t OnWarning(const BurnEvent& event);
    uint32_t OnError(const BurnEvent& event);

    // What the write's errors said, for the message at its end; cleared when a write starts.
    const std::string& GetErrorText() const { return errors_; }
    void ClearErrors() { errors_.clear(); }

private:
    cCDBurner* owner_;
    std::string errors_;
};

class cCDBurner : public cRavoUtility
{
public:
    // The parent is the root screen.
    explicit cCDBurner(cInterfaceObject* parentObject);
    ~cCDBurner() override;

    // The screen; while a write runs, the engine's events of this frame.
    void Render(float atX, float atY) override;
    void HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter) override;
    // The browser's listing again; the room on the disc of the chosen drive is read when the screen is next drawn.
    void Open() override;
    // Leaving waits only for a running write.
    bool Close(int32_t nextScreenId) override;

    uint32_t ConfirmClearList(void* sender, void* data);
    uint32_t ClearList(void* sender, void* data);
    uint32_t AbortBurn(void* sender, void* data);
    // The Burn button: the listed tracks written to the chosen drive, behind the progress dialog.
    uint32_t StartBurn(void* sender, void* data);

    // The capacity from the disc in the chosen drive; without a readable disc an 80-minute disc, with a message
    // when that is a guess.
    void ReadCapacity();
    // The writing drives into the burn-drive table, in the engine's order; their names into names when given.
    // The last one found is the current drive. The number of them.
    int32_t ListBurnDrives(std::vector<std::string>* names);
    // The engine index of the drive setting "Audio Burn Drive" names; -1 when there is none.
    int ChosenDriveIndex() const;
    // The indicator shows used of the capacity.
    void UpdateIndicator();
    void TakeEngineEvents();
    void EndBurn(bool succeeded);

    BurnEngine* GetEngine() const { return engine_.get(); }
    cBurnList* GetBurnList() const { return burnList_; }
    cBurnPanel* GetPanel() const { return panel_; }
    cFileInfoListMultiBurner* GetFileBrowser() const { return fileBrowser_; }
    cCDBurnerComms& GetComms() { return comms_; }
    bool IsBurning() const { return burning != 0; }
    bool IsAbortSet() const { return abortEvent.load(); }

    uint8_t discReady = 0; // the capacity is known: the indicator's marks show
    BurnDrive* currentDrive = nullptr;
    int32_t burnDriveTable[kBurnDriveTableSize] = {};
    int32_t burnDriveCount = 0;
    int32_t trackGap = 2;
    int32_t capacity = 0;
    int32_t used = 0;
    uint8_t burning = 0;
    std::atomic<bool> abortEvent{false};

private:
    std::unique_ptr<BurnEngine> engine_;
    cBurnList* burnList_ = nullptr;                  // children, owned by the list
    cBurnPanel* panel_ = nullptr;
    cFileInfoListMultiBurner* fileBrowser_ = nullptr;
    cCDBurnerComms comms_;
    std::string capacityNotice_; // the guess last told, so it is told once
    uint8_t capacityToRead_ = 0;
};
