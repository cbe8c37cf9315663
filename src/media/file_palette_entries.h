// The rows whose file becomes an item of a palette: WAV files (samples of the sample palette, large ones read on
// a worker thread behind the progress dialog) and clip files (clips of the clip palette); their previews through
// the audition player; and the question for a new name when the palette has an item of that name already.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "audio/audition_player.h"
#include "media/file_entries.h"
#include "platform/waveout/wave_format_ex.h"

class SoundClip;
class cSamplePaletteEntry;

// Program-wide limits of what the file manager adds.
constexpr uint32_t kMaxPaletteSamples = 512;
constexpr uint32_t kMaxPaletteClips = 1024;
constexpr uint64_t kMaxPaletteBytes = 0x20000000;   // all samples, or all clips, with the new item
constexpr int64_t kWorkerLoadBytes = 0x200000;       // WAV files of this size and more load on a worker thread
constexpr size_t kMaxItemNameLength = 20;            // a name typed for a clashing item
constexpr uint32_t kItemNameDialogFlags = 0x92000;   // one OK button and a text-entry field

// A typed name is a plain file name: no separators, not "." or "..", nothing but printable characters.
bool IsPlainItemName(const std::string& name);
// The path with its base name replaced; folder and extension kept.
std::string ReplaceBaseName(const std::string& path, const std::string& name);

class cFilePaletteEntry : public cFileInfoListEntry
{
public:
    using cFileInfoListEntry::cFileInfoListEntry;
    ~cFilePaletteEntry() override;

    virtual void SetItemName(const std::string& name) = 0;
    virtual std::string GetItemName() const = 0;
    virtual void AddToPalette() = 0;
    virtual bool IsItemNameFree() const = 0;

    // The name question; it repeats until the name is free and plain.
    void AskForName();
    // The question's answer (sender set) or a finished load (sender null). A typed name that is no plain file
    // name asks again.
    uint32_t OnNameChosen(void* sender, void* data);
};

class cWavListEntry : public cFilePaletteEntry
{
public:
    enum LoadState : uint8_t { LOAD_IDLE = 0, LOAD_RUNNING = 1, LOAD_DONE = 2 };

    // The header is read for the duration and the format; a damaged one leaves the format zeroed.
    cWavListEntry(cFileInfoListMulti* list, const std::string& path, uint64_t size, int64_t created);
    // A copy for the CD screen's list.
    cWavListEntry(cFileInfoListMulti* list, const cWavListEntry& from);
    // A load still running is cancelled and waited for, so it never writes into a deleted row.
    ~cWavListEntry() override;

    void Activate() override;
    void Preview() override;
    // Also starts a drag of the row (kind 2) when the left button goes down over it.
    void UpdateMouse() override;
    int32_t GetFileKind() const override { return FILE_KIND_WAV; }

    void SetItemName(const std::string& name) override;
    std::string GetItemName() const override;
    void AddToPalette() override;
    bool IsItemNameFree() const override;

    // Reads the file into a new sample: at once when small, else on a worker thread; afterLoad runs on the main
    // thread once a sample was read. Owns afterLoad.
    void LoadSample(TFunctor* afterLoad);
    // Per frame: hands a finished load to its callback; a preview load is cancelled once the mouse moved away.
    void PollLoad();
    void StopPreviewOnMove();
    // The preview stops wherever the mouse is (the CD screen's pause arrows).
    void StopPreview();
    // PCM, 2 channels, 44,100 Hz, 16 bits, a known duration.
    bool IsCDAudioFormat() const;
    uint32_t PlayLoaded(void* sender, void* data);

    LoadState GetLoadState() const { return loadState_.load(); }
    cSamplePaletteEntry* GetLoadedSample() const { return loaded_; }

    int32_t durationSeconds = -1;
    WAVEFORMATEX format{};

protected:
    void RenderExtras(float atX, float atY) override;

private:
    // Reads the file into loaded_ (any thread); false when nothing was read.
    bool LoadNow();
    void RunWorker();
    void JoinWorker();
    void ReplaceLoaded(cSamplePaletteEntry* sample);

    std::atomic<LoadState> loadState_{LOAD_IDLE};
    std::atomic<uint8_t> cancel_{0};
    std::thread worker_;
    TFunctor* afterLoad_ = nullptr; // owned
    cSamplePaletteEntry* loaded_ = nullptr; // owned until the palette takes it
    uint64_t paletteBytesAtStart_ = 0;      // the palette's samples when a worker load began
    cAuditionPlayer player_;
};

// A CD-ready WAV in the CD screen's browser: previews and drags, opens nothing.
class cWavListBurnEntry : public cWavListEntry
{
public:
    using cWavListEntry::cWavListEntry;
    void Activate() override {}
};

class cClipListEntry : public cFilePaletteEntry
{
public:
    using cFilePaletteEntry::cFilePaletteEntry;
    ~cClipListEntry() override;

    void Activate() override;
    void Preview() override;
    int32_t GetFileKind() const override { return FILE_KIND_CLIP; }

    void SetItemName(const std::string& name) override;
    std::string GetItemName() const override;
    void AddToPalette() override;
    bool IsItemNameFree() const override;

    SoundClip* GetLoadedClip() const { return loaded_; }

protected:
    void RenderExtras(float atX, float atY) override;

private:
    void ReleasePreviewClip();

    SoundClip* loaded_ = nullptr;      // owned until the palette takes it
    SoundClip* previewClip_ = nullptr; // owned
    cAuditionPlayer player_;
};
