// WAV and clip rows: opening their files into the palettes, previews, and the name question.
//
// Index:
//   [SECTION] Names
//   [SECTION] The name question
//   [SECTION] WAV rows
//   [SECTION] Clip rows
#include "media/file_palette_entries.h"

#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <exception>

#include "core/file_helpers.h"
#include "core/global_scope.h"
#include "core/modal_progress.h"
#include "core/text_formats.h"
#include "core/text_ids.h"
#include "core/text_manager.h"
#include "core/tfunctor.h"
#include "gfx/font.h"
#include "media/file_info_list.h"
#include "media/file_manager.h"
#include "media/file_manager_archive.h"
#include "platform/log/debug_log.h"
#include "song/palette.h"
#include "song/sample_palette.h"
#include "song/sound_clip.h"
#include "ui/interface_dialog.h"
#include "ui/interface_fonts.h"
#include "ui/interface_global.h"
#include "ui/interface_text.h"

namespace {

constexpr uint32_t kSizeColour = 0xFFCFCFCF;
// Linux nice values run from -20 to 19 and a higher one yields more, so 10 stands well behind a
// thread at the default 0.
constexpr int kWorkerNiceness = 10;
constexpr uint32_t kGreySizeColour = 0xFF676767;

void ShowFileMessage(int title, const char* text, uint32_t flags)
{
    if (cInterfaceGlobal* root = GetInterfaceRoot())
        root->ShowMessage(GetText(title), text, flags, nullptr, nullptr, false);
}

// Sums what the palette's samples take now, or 0 without a palette. LoadNow adds the new sample to
// this sum and compares the total with kMaxPaletteBytes.
uint64_t SamplePaletteBytes()
{
    uint64_t total = 0;
    if (const Palette<cSamplePaletteEntry>* palette = GetGlobalScope().samplePalette)
        for (const cSamplePaletteEntry* sample : palette->GetEntries())
            total += sample->GetMemorySize();
    return total;
}

uint64_t ClipPaletteBytes()
{
    uint64_t total = 0;
    if (const Palette<SoundClip>* palette = GetGlobalScope().clipPalette)
        for (const SoundClip* clip : palette->GetEntries())
            total += clip->GetMemorySize();
    return total;
}

// Draws a text right-aligned in the small font; the height of its line.
float DrawRight(float atX, float atY, const std::string& text, uint32_t colour)
{
    Font* small = FindInterfaceFont("Goth_15pt");
    // Without the font nothing is drawn and the height is 0, so the caller's next line does not
    // move down.
    if (!small)
        return 0.0f;
    small->DrawText(atX, atY, text.c_str(), colour, FONT_RIGHT);
    return small->lineHeight;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Names
// ---------------------------------------------------------------------------------------------------------------

bool IsPlainItemName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.size() > NAME_MAX)
        return false;
    // The cast matters where char is signed: a byte of a UTF-8 letter such as 0xC3 would be
    // negative, count as below 0x20 and be refused.
    for (const char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

// With "/songs/kick.v2.wav" and "snare", folderEnd is 7, the last dot is at 14 and ".wav" is kept,
// which gives "/songs/snare.wav".
std::string ReplaceBaseName(const std::string& path, const std::string& name)
{
    const size_t slash = path.find_last_of("\\/");
    const size_t folderEnd = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.find_last_of('.');
    // A dot before folderEnd belongs to a folder: in "/old.set/kick" it starts no extension, so
    // nothing is appended.
    const std::string extension = dot != std::string::npos && dot >= folderEnd ? path.substr(dot) : "";
    return path.substr(0, folderEnd) + name + extension;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The name question
// ---------------------------------------------------------------------------------------------------------------

cFilePaletteEntry::~cFilePaletteEntry() = default;

// Returns before the question is answered. The answer arrives later in OnNameChosen, which may
// call this again.
void cFilePaletteEntry::AskForName()
{
    cInterfaceGlobal* root = GetInterfaceRoot();
    if (!root || !root->GetDialog())
        return;
    // Read before ShowMessage, which may open the dialog itself. If one was open already, the new
    // question waits in the queue and its text field belongs to the last queued request, not to
    // the dialog on screen.
    const bool queued = root->IsDialogOpen();
    root->ShowMessage(::GetText(TEXT_NAME_TITLE), ::GetText(TEXT_NAME_TAKEN), kItemNameDialogFlags,
                      new TSpecificFunctor<cFilePaletteEntry>(this, &cFilePaletteEntry::OnNameChosen), nullptr, false);
    cInterfaceDialog* dialog = root->GetDialog();
    DialogRequest* waiting = queued ? dialog->LastQueuedRequest() : nullptr;
    if (cInterfaceEditText* field = waiting ? waiting->entry : dialog->GetEntry()) {
        field->SetText(GetItemName().c_str());
        field->maxLength = kMaxItemNameLength;
        if (const cFileManager* files = GetFileManager())
            files->SetupNameEdit(field);
    }
    GetGlobalScope().inputState.ConsumeClicks();
}

// A null sender skips the typed name and goes straight to the check; a finished WAV load arrives
// here that way. The item then goes to the palette or the question is asked again.
uint32_t cFilePaletteEntry::OnNameChosen(void* sender, void*)
{
    if (sender) {
        const cInterfaceGlobal* root = GetInterfaceRoot();
        const cInterfaceEditText* field = root && root->GetDialog() ? root->GetDialog()->GetEntry() : nullptr;
        // Without a field the text is empty, which IsPlainItemName refuses, so the question comes
        // again.
        const std::string typed = field ? field->GetText() : "";
        // Only a plain file name: a typed folder ("../x", "/x") would later save outside the folder shown.
        if (!IsPlainItemName(typed)) {
            AskForName();
            return 0;
        }
        // The name goes onto the loaded item before the check, because IsItemNameFree looks up
        // what GetItemName returns.
        SetItemName(typed);
    }
    if (IsItemNameFree())
        AddToPalette();
    else
        AskForName();
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] WAV rows
// ---------------------------------------------------------------------------------------------------------------

cWavListEntry::cWavListEntry(cFileInfoListMulti* list, const std::string& path, uint64_t size, int64_t created)
    : cFilePaletteEntry(list, path, GetFileRowSprites().wave, size, created)
{
    SetDisplayName(path, kRowTextRoom);
    WaveFile header;
    // The format is copied after a successful open only, so a file that does not open keeps the
    // zeroed one and fails IsCDAudioFormat.
    if (SUCCEEDED(header.Open(path.c_str(), nullptr, WaveFile::kModeRead)) && header.GetFormat())
        format = *header.GetFormat();
    durationSeconds = header.GetDurationSeconds();
    header.Close();
}

// Takes the duration and the format from the other row instead of reading the header again. A
// loaded sample, a worker and a callback are not taken over: the copy starts idle.
cWavListEntry::cWavListEntry(cFileInfoListMulti* list, const cWavListEntry& from)
    : cFilePaletteEntry(list, from.GetPath(), from.icon, from.fileSize, from.creationTime),
      durationSeconds(from.durationSeconds), format(from.format)
{
    SetDisplayName(from.GetPath(), kRowTextRoom);
}

cWavListEntry::~cWavListEntry()
{
    // The order matters: the flag makes the read give up early, the join ends the worker's writes
    // to loaded_, and after that the sample and the callback can be deleted.
    cancel_.store(1);
    JoinWorker();
    ReplaceLoaded(nullptr);
    delete afterLoad_;
}

// join() on a thread that is not joinable throws, and assigning over a joinable std::thread ends
// the program, so a new worker may start only after this.
void cWavListEntry::JoinWorker()
{
    if (worker_.joinable())
        worker_.join();
}

// Deletes the sample held so far and takes ownership of the new one; null just empties the row.
// The worker must have ended, as it writes loaded_ too.
void cWavListEntry::ReplaceLoaded(cSamplePaletteEntry* sample)
{
    // The one-shot voice may still read the sample that goes.
    if (loaded_ && player_.GetVoice() >= 0)
        player_.Stop(true);
    delete loaded_;
    loaded_ = sample;
}

void cWavListEntry::Activate()
{
    const Palette<cSamplePaletteEntry>* palette = GetGlobalScope().samplePalette;
    // With 511 samples one more may load; with 512 the row refuses before it reads anything.
    if (!palette || palette->GetCount() >= kMaxPaletteSamples) {
        ShowFileMessage(TEXT_ERROR_TITLE, ::GetText(TEXT_CANNOT_ADD_SAMPLE), kFileErrorFlags);
        return;
    }
    LoadSample(new TSpecificFunctor<cFilePaletteEntry>(this, &cFilePaletteEntry::OnNameChosen));
}

void cWavListEntry::Preview()
{
    // The mark is set before the load, because PollLoad and StopPreviewOnMove test the mouse
    // against it.
    GetGlobalScope().inputState.MarkPosition();
    LoadSample(new TSpecificFunctor<cWavListEntry>(this, &cWavListEntry::PlayLoaded));
}

uint32_t cWavListEntry::PlayLoaded(void*, void*)
{
    // The row still owns the sample while it plays, which is why ReplaceLoaded stops the voice
    // before deleting it.
    if (loaded_ && loaded_->GetFrames() > 0)
        player_.PlayWave(loaded_);
    return 0;
}

void cWavListEntry::LoadSample(TFunctor* afterLoad)
{
    // The functor is owned from the call on, so a refused request deletes it. LOAD_DONE refuses
    // too, until PollLoad has handed the finished sample over.
    if (loadState_.load() != LOAD_IDLE) {
        delete afterLoad;
        return;
    }
    // A failed worker load returns to LOAD_IDLE with its thread still joinable until PollLoad
    // runs, so the thread is joined here as well.
    JoinWorker();
    // A preview's sample goes when the next load begins; one the palette took is no longer ours.
    ReplaceLoaded(nullptr);
    delete afterLoad_;
    afterLoad_ = afterLoad;
    cancel_.store(0);
    const int64_t size = GetFileSizeByName(GetPath());
    // A file of 2,097,151 bytes loads at once; one of 2,097,152, or a negative size from
    // GetFileSizeByName, goes to the worker.
    if (size >= 0 && size < kWorkerLoadBytes) {
        // The callback is taken off the row before it runs; otherwise a load begun inside it would
        // delete it while it runs.
        TFunctor* callback = afterLoad_;
        afterLoad_ = nullptr;
        if (LoadNow())
            callback->Call(nullptr, nullptr);
        delete callback;
        return;
    }
    // Stored before the thread starts, since LoadNow reads it to tell whether it runs on the
    // worker.
    loadState_.store(LOAD_RUNNING);
    quiet = 0;
    if (cInterfaceGlobal* root = GetInterfaceRoot())
        root->ShowMessage(::GetText(TEXT_FILE_MANAGER_TITLE), ::GetText(TEXT_LOADING_FILE), kFileProgressFlags, nullptr,
                          new SetDialogCancelFlag, true);
    // Counted on this thread, so the worker does not walk the palette while the main thread may
    // change it.
    paletteBytesAtStart_ = SamplePaletteBytes();
    worker_ = std::thread(&cWavListEntry::RunWorker, this);
}

void cWavListEntry::RunWorker()
{
    // Below the frame loop's priority: on a busy machine the frames keep their pace and the load takes longer.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kWorkerNiceness);
    const bool loaded = LoadNow();
    CloseFileProgress();
    // Stored last: loaded_ is written by then, so a thread that reads LOAD_DONE also sees the
    // sample. A failure goes straight to LOAD_IDLE, and PollLoad joins the thread.
    loadState_.store(loaded ? LOAD_DONE : LOAD_IDLE);
}

// The sample stays in a local pointer until it is read, has frames and fits the limit; then
// loaded_ takes it. A load that fails ends at the delete below.
bool cWavListEntry::LoadNow()
{
    const bool onWorker = loadState_.load() == LOAD_RUNNING;
    const uint64_t paletteBytes = onWorker ? paletteBytesAtStart_ : SamplePaletteBytes();
    auto* sample = new cSamplePaletteEntry;
    try {
        // The lambda is asked during the read and returns false once PollLoad or the destructor
        // has set cancel_.
        const HRESULT read = sample->Load(GetPath().c_str(), [this](uint32_t, uint32_t) { return cancel_.load() == 0; });
        // With 500,000,000 bytes in the palette a sample of 36,870,912 just fits the limit of
        // 536,870,912; one byte more is refused.
        if (SUCCEEDED(read) && sample->GetFormat() && sample->GetFrames() > 0 &&
            paletteBytes + sample->GetMemorySize() <= kMaxPaletteBytes) {
            // A backup copy opened from the archive takes the name it had before.
            sample->SetName(StripArchiveDatePrefix(GetPath()));
            loaded_ = sample;
            return true;
        }
    } catch (const std::exception& error) {
        // An exception that leaves a thread's function ends the program, so it is logged here and
        // counts as a failed load.
        WriteDebugLog("%s\n", error.what());
    }
    delete sample;
    // A cancel, by the mouse or in the progress dialog, ends without the error message.
    const bool cancelled = cancel_.load() != 0 || ModalCancelRequested();
    if (!cancelled)
        ShowFileMessage(TEXT_ERROR_TITLE, ::GetText(TEXT_CANNOT_ADD_SAMPLE), kFileErrorFlags);
    return false;
}

void cWavListEntry::PollLoad()
{
    // Read once, so a load that ends during this call is picked up by the next one.
    const LoadState state = loadState_.load();
    if (state == LOAD_DONE) {
        JoinWorker();
        // Idle again before the callback runs, as LoadSample refuses in the other states.
        loadState_.store(LOAD_IDLE);
        TFunctor* callback = afterLoad_;
        afterLoad_ = nullptr;
        if (callback)
            callback->Call(nullptr, nullptr);
        delete callback;
    } else if (state == LOAD_RUNNING) {
        if (GetGlobalScope().inputState.MovedFromMark()) {
            // This does not wait: the worker sees the flag at its next progress test, LoadNow
            // returns false, and a later call ends in the last branch.
            cancel_.store(1);
            if (cInterfaceGlobal* root = GetInterfaceRoot(); root && root->GetDialog())
                root->GetDialog()->RequestCancel();
        }
    } else if (worker_.joinable()) {
        // A load that read nothing has ended by itself.
        JoinWorker();
        // With no sample read, the callback is dropped without being called.
        delete afterLoad_;
        afterLoad_ = nullptr;
    }
}

void cWavListEntry::StopPreviewOnMove()
{
    InputState& input = GetGlobalScope().inputState;
    if (input.MovedFromMark()) {
        if (player_.GetVoice() >= 0)
            player_.Stop(false);
        input.ClearMark();
    }
}

void cWavListEntry::StopPreview()
{
    if (player_.GetVoice() >= 0)
        player_.Stop(false);
}

void cWavListEntry::UpdateMouse()
{
    cFilePaletteEntry::UpdateMouse();
    if (HasFlags(OBJ_DISABLED) || !IsMouseOver())
        return;
    InputState& input = GetGlobalScope().inputState;
    // Only the press itself counts, so a button held down does not begin the drag again.
    if (input.GetLeftButton().JustPressed())
        input.BeginDrag(this, 2, 0, true, 24.0f, 0.0f, 0.0f);
}

bool cWavListEntry::IsCDAudioFormat() const
{
    // The duration starts at -1, so 0 and more means known. A mono file fails, and so does stereo
    // at 48,000 Hz.
    return format.wFormatTag == WAVE_FORMAT_PCM && format.nChannels == 2 && format.nSamplesPerSec == 44100 &&
           format.wBitsPerSample == 16 && durationSeconds >= 0;
}

void cWavListEntry::SetItemName(const std::string& name)
{
    if (loaded_)
        loaded_->SetName(ReplaceBaseName(loaded_->GetFullName(), name));
}

std::string cWavListEntry::GetItemName() const
{
    return loaded_ ? loaded_->GetName() : std::string();
}

bool cWavListEntry::IsItemNameFree() const
{
    const Palette<cSamplePaletteEntry>* palette = GetGlobalScope().samplePalette;
    // Without a palette the name counts as free, which ends the question; AddToPalette then
    // returns without adding.
    return !palette || !palette->FindSample(GetItemName().c_str());
}

void cWavListEntry::AddToPalette()
{
    Palette<cSamplePaletteEntry>* palette = GetGlobalScope().samplePalette;
    // The state is tested first, because the worker may write loaded_ while it runs.
    if (loadState_.load() == LOAD_RUNNING || !loaded_ || !palette)
        return;
    // Room is made first: idle samples move out to their swap files. Adding tells every plug-in.
    palette->LimitSampleMemory(loaded_);
    palette->AddSample(loaded_);
    // The palette owns the sample now; left set, the pointer would be deleted again by the
    // destructor.
    loaded_ = nullptr;
    // The class name is needed: a plain Activate() would call this class's own override and load
    // the file again.
    cFileInfoListEntry::Activate();
}

void cWavListEntry::RenderExtras(float atX, float atY)
{
    const bool grey = HasFlags(OBJ_GREYED);
    std::string text;
    FormatTime(durationSeconds, text, true);
    const float line = DrawRight(atX + width - 20.0f, atY + 1.0f, text, grey ? kGreyColour : kWhiteColour);
    FormatFileSize(static_cast<int64_t>(fileSize), text);
    DrawRight(atX + width - 15.0f, atY + 1.0f + line, text, grey ? kGreySizeColour : kSizeColour);
    // PollLoad goes first, because StopPreviewOnMove clears the mark that PollLoad tests to cancel
    // a load.
    PollLoad();
    StopPreviewOnMove();
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Clip rows
// ---------------------------------------------------------------------------------------------------------------

cClipListEntry::~cClipListEntry()
{
    // The player may still hold previewClip_, so it stops before the row releases the clip.
    if (player_.GetHeldClip())
        player_.Stop(true);
    ReleasePreviewClip();
    if (loaded_)
        loaded_->Release();
}

void cClipListEntry::ReleasePreviewClip()
{
    if (previewClip_)
        previewClip_->Release();
    // Set to null so that a second call, such as the destructor's, does not release the clip
    // twice.
    previewClip_ = nullptr;
}

// Loads on the calling thread whatever the size, unlike a WAV row. A file that fails or exceeds
// the limit leaves an earlier loaded_ as it was.
void cClipListEntry::Activate()
{
    const Palette<SoundClip>* palette = GetGlobalScope().clipPalette;
    if (!palette || palette->GetCount() >= kMaxPaletteClips) {
        ShowFileMessage(TEXT_ERROR_TITLE, ::GetText(TEXT_CANNOT_ADD_CLIP), kFileErrorFlags);
        return;
    }
    auto* clip = new SoundClip;
    if (FAILED(clip->Load(GetPath().c_str(), false))) {
        ShowFileMessage(TEXT_ERROR_TITLE, clip->errorText ? clip->errorText : ::GetText(TEXT_CANNOT_OPEN_CLIP),
                        kFileErrorFlags);
        clip->Release();
        return;
    }
    // The new clip is not in the palette yet, so its size is added; a total of exactly 536,870,912
    // bytes still passes.
    if (ClipPaletteBytes() + clip->GetMemorySize() > kMaxPaletteBytes) {
        ShowFileMessage(TEXT_ERROR_TITLE, ::GetText(TEXT_CANNOT_ADD_CLIP), kFileErrorFlags);
        clip->Release();
        return;
    }
    // Set before IsItemNameFree, which asks the clip for its name.
    clip->SetPath(StripArchiveDatePrefix(GetPath()).c_str());
    // A clip is still here when an earlier name question did not end in the palette.
    if (loaded_)
        loaded_->Release();
    loaded_ = clip;
    if (IsItemNameFree())
        AddToPalette();
    else
        AskForName();
}

// The new clip loads before the old preview stops, so a file that fails to load leaves the running
// preview alone.
void cClipListEntry::Preview()
{
    auto* clip = new SoundClip;
    if (FAILED(clip->Load(GetPath().c_str(), false))) {
        clip->Release();
        return;
    }
    GetGlobalScope().inputState.MarkPosition();
    if (player_.GetHeldClip())
        player_.Stop(true);
    ReleasePreviewClip();
    previewClip_ = clip;
    player_.PlayClip(clip, false);
}

void cClipListEntry::SetItemName(const std::string& name)
{
    if (loaded_)
        loaded_->SetPath(ReplaceBaseName(loaded_->path, name).c_str());
}

std::string cClipListEntry::GetItemName() const
{
    return loaded_ ? loaded_->GetName() : std::string();
}

bool cClipListEntry::IsItemNameFree() const
{
    const Palette<SoundClip>* palette = GetGlobalScope().clipPalette;
    return !palette || !palette->FindByName(GetItemName().c_str());
}

void cClipListEntry::AddToPalette()
{
    Palette<SoundClip>* palette = GetGlobalScope().clipPalette;
    if (!loaded_ || !palette)
        return;
    palette->Add(loaded_);
    // The row's reference went to the palette with Add, so it is forgotten here and not released.
    loaded_ = nullptr;
    cFileInfoListEntry::Activate();
}

// Draws nothing; the row uses this call to stop its preview once the mouse has left the mark.
void cClipListEntry::RenderExtras(float, float)
{
    InputState& input = GetGlobalScope().inputState;
    if (input.MovedFromMark()) {
        if (player_.GetHeldClip())
            player_.Stop(false);
        input.ClearMark();
    }
}
