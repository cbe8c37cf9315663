// The plug-in host: finds and binds every library of the plug-ins folder, keeps one record per plug-in id,
// hands out plug-in instances and dispatches sound, position and message calls to the right library.
#pragma once
#include <cstdint>
#include <string>

#include "plugin_interface.h"
#include "platform/win32.h"
#include "ravo_plugin.h"

class SoundClip;
class TFunctor;

class PluginManager
{
public:
    // The folder the program's plug-ins are found in, relative to the program folder.
    static constexpr const char* kPluginFolder = "plugins";
    // AllocateInstance's answer when every instance of the plug-in is in use.
    static constexpr uint32_t kNoInstance = 0xFFFFFFFF;

    PluginManager();
    ~PluginManager();
    PluginManager(const PluginManager&) = delete;
    PluginManager& operator=(const PluginManager&) = delete;

    // Loads every library of the folder in name order, binds it and initialises the plug-ins in id order. A
    // library that does not load, has no QueryPlugin or answers an id outside 1..62 or one already taken is
    // logged and left out; the others go on. splashText, when given, is called with each plug-in's start-up
    // line as its data (const char*). Libraries loaded by an earlier Init are freed first.
    HRESULT Init(TFunctor* splashText = nullptr, const char* folder = kPluginFolder);

    // Record accessors assert an id outside 1..62 and answer null for it.
    PluginRecord* GetPluginRecord(uint32_t id);
    bool IsPluginLoaded(uint32_t id);
    // The kept riff size; -1 when the id is not loaded.
    int32_t GetRiffDataSize(uint32_t id);
    int32_t GetMaxRiffDataSize() const { return maxRiffSize_; }
    // Loaded plug-ins in ascending id; each output may be null. E_FAIL after the last.
    HRESULT GetFirstPlugin(const char** name, uint32_t* id, uint32_t* type, int32_t* riffSize);
    HRESULT GetNextPlugin(const char** name, uint32_t* id, uint32_t* type, int32_t* riffSize);
    // "(name) - " and the instrument's (text 361) or the effect's (text 362) missing-plug-in text.
    std::string GetMissingPluginText(bool instrument, const ClipRiffHeader& header) const;

    // The lowest free instance (0..63 for instruments, 0..15 for effects); kNoInstance when none is free or
    // the id is not loaded.
    uint32_t AllocateInstance(uint32_t id);
    void SetInstanceUsed(uint32_t id, uint32_t instance, bool used);
    // Every loaded plug-in's instances free again (a song load).
    void ResetInstances();

    // Dispatchers: nothing happens when the id is not loaded or the entry point not bound; the answers are
    // ignored and 0 returned. The sound ones run under the sound driver's lock, on any thread.
    int32_t ProcessSoundMix(uint32_t id, ClipRiffHeader* riff, float* first, float* second, int32_t count);
    int32_t UpdateRiffPosition(uint32_t id, ClipRiffHeader* riff, int32_t tick);
    int32_t SendApplicationMessage(uint32_t id, uint32_t code, uintptr_t a, intptr_t b);
    int32_t SendApplicationMessageToOpen(uint32_t code, uintptr_t a, intptr_t b);
    int32_t SendMessageToOpen(uint32_t message, uintptr_t wParam, intptr_t lParam);
    int32_t BroadcastMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    int32_t BroadcastApplicationMessage(uint32_t code, uintptr_t a, intptr_t b);
    int32_t BroadcastSamplesChanged();
    // The plug-in's clip info, filled by its GetClipInfo into a zeroed record; false when it has none.
    bool FetchClipInfo(uint32_t id, ClipInfo& info);
    // The panel object; null (after an assertion) when the plug-in gives none.
    cRavoPlugin* GetPluginObject(uint32_t id, uint32_t slot);
    // The open clip's panel object; null without an open clip.
    cRavoPlugin* GetOpenPluginObject();

    // The clip the editor shows; null when none.
    SoundClip* GetOpenClip() const { return openClip_; }
    // A clip that goes away is no longer the editor's.
    void ForgetClip(const SoundClip* clip);
    // The transport functor's target: data is a record of five u32 whose third, fourth and fifth words are
    // the event (3 play the open clip alone, 4 stop or play in the song), the in-song flag and the bars.
    uint32_t OnTransport(void* sender, void* data);

private:
    // The record of a loaded plug-in, without assertions (ids come from riff blocks too); null otherwise.
    PluginRecord* LoadedRecord(uint32_t id);
    void LoadLibraries(const char* folder, TFunctor* splashText);
    void InitialisePlugins();
    HRESULT FindPlugin(uint32_t fromId, const char** name, uint32_t* id, uint32_t* type, int32_t* riffSize);
    void FreeLibraries();

    PluginRecord records_[kPluginTableSize];
    uint32_t cursor_ = 0; // the id GetNextPlugin looks on from
    // TODO(wire): PluginBackground "pluginbgnd.bmp", the external chain (MasterFX) and its close-button byte
    SoundClip* openClip_ = nullptr;
    // TODO(wire): the open clip's length at opening, the owner TrackGrid
    int32_t maxRiffSize_ = 0;
    // TODO(wire): cInterfaceMenuList select menu, close button position, select and close buttons,
    // cFXChainList and the four cFXSlot
    // The arranger cell the editor opened on; the editor sets it.
    int32_t editorBar_ = 0;
    int32_t editorTrack_ = 0;
    // TODO(wire): the pending and entered plug-in ids, the pending panel switch, the slot group, the clip
    // waiting to be saved and the name dialog's functor (PluginManager::SaveEditedClip)
};

// The one plug-in manager of the run, once the start-up sequence has bound it.
PluginManager& GetPluginManager();
void BindPluginManager(PluginManager* manager);
