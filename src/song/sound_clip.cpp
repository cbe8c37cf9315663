// Sound clips: their riff blocks, their plug-in's renders and their names.
#include "song/sound_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "audio/sound_clip_que.h"
#include "audio/sound_driver.h"
#include "core/file_helpers.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/preferences.h"
#include "fx/fx_bus.h"
#include "fx/fx_chain.h"
#include "fx/fx_chain_palette.h"
#include "fx/plugin_manager.h"
#include "gfx/sprite.h"
#include "gfx/sprite_manager.h"
#include "platform/log/debug_log.h"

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
