// Sound clips: their riff blocks, their plug-in's renders and their names.
#include "song/sound_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "audio/sound_clip_que.h"
#include "audio/sound_driver.h"
#include "core/file_helpers.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/preferences.h"
#include "core/text_ids.h"
#include "core/text_manager.h"
#include "fx/fx_bus.h"
#include "fx/fx_chain.h"
#include "fx/fx_chain_palette.h"
#include "fx/plugin_manager.h"
#include "gfx/sprite.h"
#include "gfx/sprite_manager.h"
#include "platform/files/paths.h"
#include "platform/log/debug_log.h"
#include "song/load_save.h"
#include "song/song_data.h"

namespace {

// The "Plug-in Default Appearance" setting 0 opens new clips with their panel collapsed.
uint8_t CollapsedByDefault()
{
    const Preferences::cPrefVal* appearance = GetPrefVal(SETTING_PLUGIN_APPEARANCE);
    return appearance && appearance->value == 0 ? 1 : 0;
}

void CopyText(char* to, size_t size, const char* from)
{
    std::snprintf(to, size, "%s", from ? from : "");
}

} // namespace

SoundClip::SharedSprites SoundClip::sharedSprites_;

SoundClip::SoundClip()
{
    GetSharedSprites();
}

const SoundClip::SharedSprites& SoundClip::GetSharedSprites()
{
    // A missing sprite is reported by the sprite manager; without one (before the device) nothing is kept.
    SpriteManager* sprites = GetGlobalScope().spriteManager;
    const void* table = sprites ? static_cast<const void*>(sprites->records) : nullptr;
    if (table == sharedSprites_.from)
        return sharedSprites_;
    sharedSprites_ = SharedSprites{};
    if (sprites) {
        sharedSprites_.right = sprites->FindSprite("SoundClipRight", true);
        sharedSprites_.middle = sprites->FindSprite("SoundClipMiddle", true);
        sharedSprites_.rightLit = sprites->FindSprite("SoundClipRightLit", true);
        sharedSprites_.middleLit = sprites->FindSprite("SoundClipMiddleLit", true);
        sharedSprites_.from = table;
    }
    return sharedSprites_;
}

SoundClip::~SoundClip()
{
    FreeRiff();
    delete[] errorText;
    errorText = nullptr;
}

void SoundClip::FreeRiff()
{
    delete[] reinterpret_cast<uint8_t*>(riff);
    riff = nullptr;
    riffAllocated = 0;
}

bool SoundClip::Release()
{
    WriteDebugLog("Releasing a sound clip!\n");
    // A voice still playing the clip would read the riff block after it has gone, here or on the mixdown.
    std::lock_guard<CriticalSection> hold(GetSoundDriver().GetLock());
    if (SoundClipQue* voices = GetSoundClipQue())
        voices->StopVoicesOf(this);
    PluginManager& plugins = GetPluginManager();
    if (riff)
        plugins.SendApplicationMessage(pluginId, APP_MSG_FREE_RIFF, reinterpret_cast<uintptr_t>(riff), 0);
    plugins.ForgetClip(this);
    SetFXChain(nullptr);
    delete this;
    return true;
}

ClipRiffHeader* SoundClip::NewClip(uint32_t size, uint32_t id, int32_t lengthInBars, uint32_t first,
                                   uint32_t second, const ClipInfo& info)
{
    PluginManager& plugins = GetPluginManager();
    if (!plugins.IsPluginLoaded(id))
        return nullptr;
    if (size == 0)
        WriteDebugLog("***** Tried to allocate zero bytes in SoundClip::NewClip *****\n");

    // The plug-in lets go of what it attached to a block this clip had before.
    if (riff)
        plugins.SendApplicationMessage(pluginId, APP_MSG_FREE_RIFF, reinterpret_cast<uintptr_t>(riff), 0);
    FreeRiff();
    // A block shorter than the plug-in's own riff size would let the plug-in read and write past it.
    const uint32_t pluginSize = static_cast<uint32_t>(std::max(plugins.GetRiffDataSize(id), 0));
    const uint32_t bytes = std::max({size, pluginSize, kClipRiffHeaderSize});
    uint8_t* block = new (std::nothrow) uint8_t[bytes]();
    if (!block)
        return nullptr;
    riff = reinterpret_cast<ClipRiffHeader*>(block);
    riffAllocated = bytes;

    riff->pluginId = id;
    riff->size = size;
    riff->gain = 1.0f;
    riff->length = static_cast<uint32_t>(lengthInBars);
    riff->collapsed = CollapsedByDefault();
    CopyText(riff->name, sizeof(riff->name), info.clipName);

    pluginId = id;
    length = lengthInBars;
    firstValue = first;
    secondValue = second;
    riffSize = size;
    colour = info.colour;
    positionCount = 0;
    lastTick = 0;
    oneBarSprite = info.oneBarSprite;
    firstCellSprite = info.firstCellSprite;
    std::copy(std::begin(info.values), std::end(info.values), clipInfoValues);
    CopyText(path, sizeof(path), info.defaultPath);
    return riff;
}

void SoundClip::CloneFrom(const SoundClip& source, const char* clipPath)
{
    ClipInfo info{};
    info.oneBarSprite = source.oneBarSprite;
    info.firstCellSprite = source.firstCellSprite;
    std::copy(std::begin(source.clipInfoValues), std::end(source.clipInfoValues), info.values);
    info.colour = source.colour;
    if (!NewClip(source.riffSize, source.pluginId, source.length, source.firstValue, source.secondValue, info))
        return;
    if (source.riff)
        std::memcpy(riff, source.riff, std::min(riffAllocated, source.riffAllocated));
    GetPluginManager().SendApplicationMessage(pluginId, APP_MSG_RIFF_COPIED, reinterpret_cast<uintptr_t>(riff),
                                              0);
    SetFXChain(source.fxChain);
    SetPath(clipPath);
}

void SoundClip::Unload()
{
    std::lock_guard<CriticalSection> hold(GetSoundDriver().GetLock());
    if (SoundClipQue* voices = GetSoundClipQue())
        voices->StopAll(nullptr);
    if (FXBus* bus = GetFXBus())
        bus->Reset();
    SetFXChain(nullptr);
    PluginManager& plugins = GetPluginManager();
    if (riff)
        plugins.SendApplicationMessage(pluginId, APP_MSG_FREE_RIFF, reinterpret_cast<uintptr_t>(riff), 0);
    FreeRiff();
    plugins.ForgetClip(this);
}

void SoundClip::FetchClipInfo(uint32_t id)
{
    ClipInfo info;
    if (!GetPluginManager().FetchClipInfo(id, info))
        return;
    oneBarSprite = info.oneBarSprite;
    firstCellSprite = info.firstCellSprite;
    std::copy(std::begin(info.values), std::end(info.values), clipInfoValues);
    colour = info.colour;
}

void SoundClip::SetFXChain(FXChain* chain)
{
    if (chain == fxChain)
        return;
    FXChainPalette* chains = GetFXChainPalette();
    // The palette counts every clip that points to a chain, so a chain goes only when none does.
    if (chain && chains)
        chains->Add(chain);
    FXChain* old = fxChain;
    {
        std::lock_guard<CriticalSection> hold(GetSoundDriver().GetLock());
        fxChain = chain;
    }
    if (old && chains)
        chains->Release(old);
}

void SoundClip::Mix(float* send, float* dry, int32_t count, uint32_t startFlags, bool sendOn)
{
    // The block's first-block bit is in the mode the mixer wrote, before the plug-in may overwrite it.
    const uint32_t blockFlags = riff ? riff->mode : 0;
    GetPluginManager().ProcessSoundMix(pluginId, riff, send, dry, count);
    if (sendOn)
        QueueSend(send, dry, (startFlags & ~RIFF_MODE_FIRST_BLOCK) | (blockFlags & RIFF_MODE_FIRST_BLOCK));
}

void SoundClip::QueueSend(float* send, float* dry, uint32_t flags)
{
    if (FXBus* bus = GetFXBus(); bus && bus->IsReady())
        bus->AddSend(fxChain, send, dry, flags);
}

void SoundClip::UpdatePosition(uint32_t tick)
{
    GetPluginManager().UpdateRiffPosition(pluginId, riff, static_cast<int32_t>(tick));
    lastTick = tick;
    ++positionCount;
}

void SoundClip::SetPath(const char* clipPath)
{
    CopyText(path, sizeof(path), clipPath);
}

std::string SoundClip::GetName() const
{
    return SplitPath(std::string(path, strnlen(path, sizeof(path)))).name;
}

int32_t SoundClip::GetLength() const
{
    return riff ? static_cast<int32_t>(riff->length) : 0;
}

uint32_t SoundClip::GetMemorySize() const
{
    return static_cast<uint32_t>(sizeof(SoundClip)) + (riff ? riffSize : 0);
}

double SoundClip::GetSpriteHeight() const
{
    return oneBarSprite ? static_cast<double>(oneBarSprite->GetHeight()) : 0.0;
}

void SoundClip::Draw(float x, float y, float scale, bool white) const
{
    const uint32_t argb = white ? 0xFFFFFFFFu : colour;
    if (length < 1)
        return;
    if (length == 1) {
        if (oneBarSprite)
            oneBarSprite->DrawScaled(x, y, scale, scale, argb);
        return;
    }
    if (!firstCellSprite)
        return;
    const SharedSprites& shared = GetSharedSprites();
    firstCellSprite->DrawScaled(x, y, scale, scale, argb);
    const float step = std::floor(static_cast<float>(firstCellSprite->GetWidth()) * scale);
    float at = x + step;
    for (int32_t i = 0; i < length - 2; ++i, at += step) {
        if (shared.middle)
            shared.middle->DrawScaled(at, y, scale, scale, argb);
    }
    if (shared.right)
        shared.right->DrawScaled(at, y, scale, scale, argb);
}

// [SECTION] Clip files ------------------------------------------------------------------------------------

namespace {

constexpr uint32_t kClipFileMagic = 0x4C434153; // "SACL"
constexpr uint32_t kClipFileHeaderSize = 312;
constexpr uint32_t kChunkRIFF = 0x46464952;     // "RIFF"

#pragma pack(push, 1)
struct ClipFileHeader
{
    uint32_t magic;
    uint32_t headerSize;
    uint32_t firstValue;
    uint32_t secondValue;
    uint32_t colour;
    uint8_t reserved[292];
};
#pragma pack(pop)
static_assert(sizeof(ClipFileHeader) == kClipFileHeaderSize);
static_assert(offsetof(ClipFileHeader, colour) == 16);

// Where the plug-in's data starts and, with a header, what it says; the file is left at the data start.
struct ClipFileStart
{
    ClipFileHeader header{};
    bool hasHeader = false;
    long dataStart = 0;
};

bool ReadClipFileStart(FILE* file, ClipFileStart& start)
{
    start.hasHeader = std::fread(&start.header, sizeof(start.header), 1, file) == 1 &&
                      start.header.magic == kClipFileMagic;
    if (!start.hasHeader)
        start.header = ClipFileHeader{};
    start.dataStart = start.hasHeader ? static_cast<long>(kClipFileHeaderSize) : 0;
    std::clearerr(file);
    return std::fseek(file, start.dataStart, SEEK_SET) == 0;
}

bool ReadRiffHeader(FILE* file, ClipRiffHeader& header)
{
    return std::fread(&header, sizeof(header), 1, file) == 1;
}

// The clip's length as its block gives it: 0 counts as one bar; 0 for a length that no grid can place.
int32_t BarsOf(const ClipRiffHeader& header)
{
    if (header.length == 0)
        return 1;
    return header.length <= static_cast<uint32_t>(kSongBars) ? static_cast<int32_t>(header.length) : 0;
}

// Whether the block a plug-in stored from dataStart on states no more bytes than it wrote, as the reader takes
// that many; true when nothing was written (the host stores the block) or the stream cannot be read back.
bool StoredBlockFits(FILE* file, long dataStart)
{
    const long end = std::ftell(file);
    if (dataStart < 0 || end < 0)
        return false;
    const long written = end - dataStart;
    if (written == 0)
        return true;
    if (written < static_cast<long>(kClipRiffHeaderSize))
        return false;
    ClipRiffHeader stored{};
    bool fits = true;
    if (std::fseek(file, dataStart, SEEK_SET) == 0 && std::fread(&stored, sizeof(stored), 1, file) == 1)
        fits = stored.size >= kClipRiffHeaderSize && stored.size <= static_cast<unsigned long>(written);
    std::clearerr(file);
    return std::fseek(file, end, SEEK_SET) == 0 && fits;
}

// The plug-in's own answer to an application message; 0 from a plug-in that does not take them.
int32_t AskPlugin(uint32_t id, uint32_t code, uintptr_t a, intptr_t b)
{
    PluginManager& plugins = GetPluginManager();
    const PluginRecord* record = plugins.IsPluginLoaded(id) ? plugins.GetPluginRecord(id) : nullptr;
    return record && record->SendApplicationMessage ? record->SendApplicationMessage(code, a, b) : 0;
}

} // namespace

void SoundClip::SetErrorText(const std::string& text)
{
    delete[] errorText;
    errorText = new char[text.size() + 1];
    std::memcpy(errorText, text.c_str(), text.size() + 1);
}

bool SoundClip::ResizeRiff(uint32_t size)
{
    if (!riff || size < kClipRiffHeaderSize || size > kMaxRiffBytes)
        return false;
    if (size <= riffAllocated) {
        riffSize = size;
        return true;
    }
    PluginManager& plugins = GetPluginManager();
    const uint32_t bytes = std::max(size, static_cast<uint32_t>(std::max(plugins.GetRiffDataSize(pluginId), 0)));
    uint8_t* block = new (std::nothrow) uint8_t[bytes]();
    if (!block)
        return false;
    std::memcpy(block, riff, riffAllocated);
    // The plug-in keeps what it attached by the block's address: it lets go of the old one and takes the copy.
    plugins.SendApplicationMessage(pluginId, APP_MSG_FREE_RIFF, reinterpret_cast<uintptr_t>(riff), 0);
    {
        std::lock_guard<CriticalSection> hold(GetSoundDriver().GetLock());
        delete[] reinterpret_cast<uint8_t*>(riff);
        riff = reinterpret_cast<ClipRiffHeader*>(block);
        riffAllocated = bytes;
        riffSize = size;
    }
    plugins.SendApplicationMessage(pluginId, APP_MSG_RIFF_COPIED, reinterpret_cast<uintptr_t>(riff), 0);
    return true;
}

HRESULT SoundClip::Write(FILE* file)
{
    if (!file || !riff)
        return E_FAIL;
    ClipFileHeader header{};
    header.magic = kClipFileMagic;
    header.headerSize = kClipFileHeaderSize;
    header.firstValue = firstValue;
    header.secondValue = secondValue;
    header.colour = colour;
    if (std::fwrite(&header, sizeof(header), 1, file) != 1)
        return E_FAIL;
    const long dataStart = std::ftell(file);
    const int32_t saved = AskPlugin(pluginId, APP_MSG_SAVE_RIFF, reinterpret_cast<uintptr_t>(riff),
                                    reinterpret_cast<intptr_t>(file));
    if (saved != 0) {
        WriteDebugLog("SoundClip::Write: the plug-in could not save the clip (%d)\n", saved);
        return E_FAIL;
    }
    if (!StoredBlockFits(file, dataStart)) {
        WriteDebugLog("SoundClip::Write: the plug-in stored a block larger than it wrote\n");
        return E_FAIL;
    }
    // A plug-in that writes nothing of its own has its block stored as it stands, so the clip still loads.
    // The reader takes as many bytes as the block's header states, so no more are written: spare allocated
    // bytes would stand between the block and the chain.
    if (dataStart < 0 || std::ftell(file) == dataStart) {
        const uint32_t stored = std::min(riff->size, riffAllocated);
        if (std::fwrite(riff, 1, stored, file) != stored)
            return E_FAIL;
    }
    if (fxChain && FAILED(fxChain->Write(file)))
        return E_FAIL;
    return std::ferror(file) ? E_FAIL : S_OK;
}

HRESULT SoundClip::Save(const char* clipPath)
{
    if (!clipPath || !*clipPath)
        return E_FAIL;
    const PathParts parts = SplitPath(clipPath);
    const std::string folder = parts.drive + parts.folder;
    std::string tempPath;
    FILE* file = LoadSave::CreateTempFile(folder.c_str(), &tempPath);
    if (!file) {
        WriteDebugLog("SoundClip::Save: cannot write into the folder of %s\n", clipPath);
        return E_FAIL;
    }
    bool whole = SUCCEEDED(Write(file)) && std::fflush(file) == 0;
    whole = std::fclose(file) == 0 && whole;
    whole = whole && LoadSave::ReplaceWithTempFile(tempPath, clipPath);
    if (!whole) {
        WriteDebugLog("SoundClip::Save: could not write %s\n", clipPath);
        LoadSave::DiscardTempFile(nullptr, tempPath);
        return E_FAIL;
    }
    LoadSave::ForgetTempFile(tempPath);
    return S_OK;
}

bool SoundClip::ReadHeader(const char* clipPath)
{
    FILE* file = clipPath ? std::fopen(NativePath(clipPath).c_str(), "rb") : nullptr;
    if (!file)
        return false;
    ClipFileStart start;
    ClipRiffHeader header{};
    const bool read = ReadClipFileStart(file, start) && ReadRiffHeader(file, header);
    std::fclose(file);
    if (!read) {
        SetErrorText(std::string(GetText(TEXT_CANNOT_OPEN_CLIP)) + clipPath);
        return false;
    }
    PluginManager& plugins = GetPluginManager();
    if (!plugins.IsPluginLoaded(header.pluginId)) {
        SetErrorText(std::string(GetText(TEXT_CLIP_MISSING_PLUGIN)) + "^" + plugins.GetMissingPluginText(true, header));
        return false;
    }
    const int32_t bars = BarsOf(header);
    if (bars == 0) {
        SetErrorText(std::string(GetText(TEXT_CANNOT_OPEN_CLIP)) + clipPath);
        return false;
    }
    length = bars;
    pluginId = header.pluginId;
    FetchClipInfo(header.pluginId);
    return true;
}

void SoundClip::TakeLoaded(SoundClip& loaded)
{
    PluginManager& plugins = GetPluginManager();
    if (riff)
        plugins.SendApplicationMessage(pluginId, APP_MSG_FREE_RIFF, reinterpret_cast<uintptr_t>(riff), 0);
    {
        // A voice of this clip reads the block under the driver's lock.
        std::lock_guard<CriticalSection> hold(GetSoundDriver().GetLock());
        FreeRiff();
        // The block moves as it is: the plug-in keeps what it attached by its address.
        riff = loaded.riff;
        riffAllocated = loaded.riffAllocated;
        loaded.riff = nullptr;
        loaded.riffAllocated = 0;
    }
    pluginId = loaded.pluginId;
    length = loaded.length;
    riffSize = loaded.riffSize;
    firstValue = loaded.firstValue;
    secondValue = loaded.secondValue;
    colour = loaded.colour;
    std::memcpy(path, loaded.path, sizeof(path));
    positionCount = 0;
    lastTick = 0;
    oneBarSprite = loaded.oneBarSprite;
    firstCellSprite = loaded.firstCellSprite;
    std::copy(std::begin(loaded.clipInfoValues), std::end(loaded.clipInfoValues), clipInfoValues);
}

HRESULT SoundClip::Load(const char* clipPath, bool noShare)
{
    FILE* file = clipPath ? std::fopen(NativePath(clipPath).c_str(), "rb") : nullptr;
    if (!file) {
        SetErrorText(std::string(GetText(TEXT_CANNOT_OPEN_CLIP)) + (clipPath ? clipPath : ""));
        return E_FAIL;
    }
    // The file is read into a clip of its own; this clip, the palettes and the plug-in's other blocks change
    // only once all of it has been read.
    const auto refuse = [&](SoundClip* read, const std::string& text) {
        if (read && read->riff)
            GetPluginManager().SendApplicationMessage(read->pluginId, APP_MSG_FREE_RIFF,
                                                      reinterpret_cast<uintptr_t>(read->riff), 0);
        std::fclose(file);
        SetErrorText(text);
        return E_FAIL;
    };
    const std::string damaged = std::string(GetText(TEXT_CANNOT_OPEN_CLIP)) + clipPath;
    const uint64_t fileSize = static_cast<uint64_t>(std::max<int64_t>(GetStreamSize(file), 0));
    ClipFileStart start;
    ClipRiffHeader header{};
    // The block's size comes from the file: it must hold the header and lie wholly in the file.
    const bool whole = ReadClipFileStart(file, start) && ReadRiffHeader(file, header) &&
                       header.size >= kClipRiffHeaderSize &&
                       header.size <= fileSize - static_cast<uint64_t>(start.dataStart) && header.size <= kMaxRiffBytes;
    if (!whole) {
        WriteDebugLog("SoundClip::Load: %s is not a whole clip file\n", clipPath);
        return refuse(nullptr, damaged);
    }
    PluginManager& plugins = GetPluginManager();
    if (!plugins.IsPluginLoaded(header.pluginId))
        return refuse(nullptr, std::string(GetText(TEXT_CLIP_MISSING_PLUGIN)) + "^" +
                                   plugins.GetMissingPluginText(true, header));
    const int32_t bars = BarsOf(header);
    if (bars == 0) {
        WriteDebugLog("SoundClip::Load: %s gives a length of %d bars\n", clipPath, static_cast<int32_t>(header.length));
        return refuse(nullptr, damaged);
    }

    const uint32_t size = header.size;
    ClipInfo info{};
    plugins.FetchClipInfo(header.pluginId, info);
    SoundClip read;
    if (!read.NewClip(size, header.pluginId, bars, start.header.firstValue, start.header.secondValue, info) ||
        std::fseek(file, start.dataStart, SEEK_SET) != 0 || std::fread(read.riff, 1, size, file) != size)
        return refuse(&read, damaged);
    read.riff->length = static_cast<uint32_t>(bars);
    read.colour = start.header.colour;
    read.SetPath(clipPath);
    read.FetchClipInfo(header.pluginId);

    // The plug-in reads its own data from the data start; one that reads nothing is stepped over. A block it
    // refuses refuses the clip: it could neither play nor save it.
    std::fseek(file, start.dataStart, SEEK_SET);
    const int32_t answer = AskPlugin(read.pluginId, APP_MSG_LOAD_CLIP_RIFF, reinterpret_cast<uintptr_t>(read.riff),
                                     reinterpret_cast<intptr_t>(file));
    if (answer != 0) {
        WriteDebugLog("SoundClip::Load: the plug-in refused the data of %s (%d)\n", clipPath, answer);
        return refuse(&read, damaged);
    }
    std::clearerr(file);
    if (read.riff->length == 0)
        read.riff->length = 1;
    if (std::ftell(file) == start.dataStart)
        std::fseek(file, start.dataStart + static_cast<long>(size), SEEK_SET);

    // Chunks the plug-in added are skipped, each by a size bounded by what the file still holds.
    for (;;) {
        ChunkHead head{};
        const long at = std::ftell(file);
        if (std::fread(&head, sizeof(head), 1, file) != 1 || head.id != kChunkRIFF) {
            std::clearerr(file);
            std::fseek(file, at, SEEK_SET);
            break;
        }
        if (head.size > BytesLeft(file)) {
            WriteDebugLog("SoundClip::Load: a chunk of %u bytes runs past the end of %s\n", head.size, clipPath);
            std::fseek(file, 0, SEEK_END);
            break;
        }
        std::fseek(file, static_cast<long>(head.size), SEEK_CUR);
    }

    FXChain* chain = nullptr;
    std::vector<std::string> missingEffects;
    if (BytesLeft(file) > 0) {
        auto* stored = new FXChain;
        const HRESULT chainRead = stored->Read(file);
        if (chainRead == 1)
            missingEffects = stored->GetMissing();
        // A missing or damaged chain leaves the clip without one.
        if (FAILED(chainRead) || stored->GetItemCount() == 0)
            delete stored;
        else
            chain = stored;
    }
    std::fclose(file);

    TakeLoaded(read);
    SetFXChain(nullptr);
    FXChainPalette* chains = GetFXChainPalette();
    if (chains && !missingEffects.empty())
        chains->AddMissing(missingEffects);
    if (!chain) {
    } else if (noShare) {
        // Private to the clip: the palette never lists it, and the clip's release deletes it.
        std::lock_guard<CriticalSection> hold(GetSoundDriver().GetLock());
        fxChain = chain;
    } else if (FXChain* equal = chains ? chains->FindEqual(*chain) : nullptr) {
        delete chain;
        SetFXChain(equal);
    } else {
        SetFXChain(chain);
    }
    return S_OK;
}
