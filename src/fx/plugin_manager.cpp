// The plug-in host's core: loading and binding the libraries, the records, the instance map, the dispatchers
// and the broadcasts.
//
// Index:
//   [SECTION] Loading and binding
//   [SECTION] Records and queries
//   [SECTION] Instances
//   [SECTION] Dispatchers
//   [SECTION] Editor and transport
#include "fx/plugin_manager.h"

#include <cstring>
#include <mutex>

#include "audio/sound_clip_que.h"
#include "audio/sound_driver.h"
#include "core/global_scope.h"
#include "core/text_manager.h"
#include "core/tfunctor.h"
#include "fx/fx_chain.h"
#include "platform/dl/dynamic_library.h"
#include "platform/files/paths.h"
#include "platform/log/debug_log.h"
#include "song/song_data.h"
#include "song/song_transport.h"
#include "song/sound_clip.h"

namespace {

// Holds a table of plug-in records indexed by id, fills it from the libraries in a folder, and
// passes the host's calls on through the function pointers in the records. Init empties the table,
// loads and binds the libraries, initialises them and then sends the tempo. The dispatchers look
// up the id and quietly do nothing when the library is absent or lacks the entry point. The open
// clip decides which plug-ins get the messages "to open" and what the transport plays alone.
// Resetting the instance maps and switching voices both happen under the sound driver's lock.
constexpr const char* kAssertSource = "pluginmanager";
constexpr int kAssertIdLow = 833;
constexpr int kAssertIdHigh = 834;
constexpr int kAssertNoObject = 659;

constexpr int kTextLoadingPlugin = 25;

// The events a plug-in panel asks the transport for.
constexpr uint32_t kTransportPlayAlone = 3;
constexpr uint32_t kTransportSong = 4;
constexpr int kTextInstrumentMissing = 361;
constexpr int kTextEffectMissing = 362;

// Names of the plug-ins that songs of earlier releases may name, by id; empty: none.
constexpr const char* kBuiltInNames[16] = {
    "", "", "", "SAMPLE LOOP PLAYER", "ALL PASS", "", "", "REVERB", "POLY SYNTH", "BASS SYNTH", "ECHO",
    "CHORUS", "EQUALISER", "DRUM MACHINE", "COMPRESSOR", "DISTORTION",
};

// Set by BindPluginManager and cleared when the manager it points to is destroyed.
PluginManager* g_pluginManager = nullptr;

// Ids index records_ directly, so an id from outside has to pass this test before the table is
// touched.
bool IdInTable(uint32_t id)
{
    return id >= kMinPluginId && id <= kMaxPluginId;
}

// The text with its first "%s" replaced by the name; the texts come from a data file, so no printf.
std::string WithName(const char* text, const char* name)
{
    std::string line = text ? text : "";
    const size_t at = line.find("%s");
    // A text without "%s" gets the name appended after a space, and an empty text gives the name
    // alone. "Loading %s..." with "ECHO" becomes "Loading ECHO...".
    if (at == std::string::npos)
        return line.empty() ? name : line + " " + name;
    return line.replace(at, 2, name);
}

// The function type is taken from the record's field, so the cast follows the field's declaration.
// The export must really have that signature, as nothing checks it at run time.
template <class Function> void Bind(Function& entry, HMODULE module, const char* name)
{
    entry = reinterpret_cast<Function>(GetProcAddress(module, name));
}

// The entry points after QueryPlugin, each null when the library does not export it.
void BindEntryPoints(PluginRecord& record)
{
    // The caller must have set record.module already.
    HMODULE module = record.module;
    Bind(record.InitialisePlugin, module, "InitialisePlugin");
    Bind(record.RenderPlugin, module, "RenderPlugin");
    Bind(record.FrameMovePlugin, module, "FrameMovePlugin");
    Bind(record.SendMessagePlugin, module, "SendMessagePlugin");
    Bind(record.ProcessSoundMixPlugin, module, "ProcessSoundMixPlugin");
    Bind(record.UpdateRiffPositionPlugin, module, "UpdateRiffPositionPlugin");
    Bind(record.RestoreDeviceObjectsPlugin, module, "RestoreDeviceObjectsPlugin");
    Bind(record.InvalidateDeviceObjectsPlugin, module, "InvalidateDeviceObjectsPlugin");
    Bind(record.DeleteDeviceObjectsPlugin, module, "DeleteDeviceObjectsPlugin");
    Bind(record.FinalCleanupPlugin, module, "FinalCleanupPlugin");
    Bind(record.GetRiffDataSizePlugin, module, "GetRiffDataSizePlugin");
    Bind(record.SetRiffDataPlugin, module, "SetRiffDataPlugin");
    Bind(record.SetModuleAddress, module, "SetModuleAddress");
    Bind(record.GetFocusID, module, "GetFocusID");
    Bind(record.SetGlobalScope, module, "SetGlobalScope");
    Bind(record.SendApplicationMessage, module, "SendApplicationMessage");
    Bind(record.GetApplicationMessage, module, "GetApplicationMessage");
    Bind(record.SetDefaultValues, module, "SetDefaultValues");
    Bind(record.GetClipInfo, module, "GetClipInfo");
}

} // namespace

PluginManager::PluginManager()
{
    // FreeLibraries tests module and deletes info in every record, so both must be null before the
    // first load.
    std::memset(static_cast<void*>(records_), 0, sizeof(records_));
}

PluginManager::~PluginManager()
{
    FreeLibraries();
    delete refillHook_;
    delete saveAnswer_;
    // Destroying a manager that is not the bound one leaves the binding alone.
    if (g_pluginManager == this)
        g_pluginManager = nullptr;
}

// [SECTION] Loading and binding ------------------------------------------------------------------------------

HRESULT PluginManager::Init(TFunctor* splashText, const char* folder)
{
    // A repeated Init starts from an empty table; otherwise the ids of the first load would count
    // as taken and the new libraries would be turned away.
    FreeLibraries();
    GlobalScope& scope = GetGlobalScope();
    // The scope's previous callback is deleted before it is replaced. The new one calls
    // OnTransport on this object, so the manager must outlive its use.
    delete scope.transportCallback;
    scope.transportCallback = new TSpecificFunctor<PluginManager>(this, &PluginManager::OnTransport);

    LoadLibraries(folder ? folder : kPluginFolder, splashText);
    InitialisePlugins();

    // The tempo travels as a whole number. It goes out by both message routes, since a library may
    // export one entry point and not the other, and after InitialisePlugins, so that the plug-ins
    // are ready for it.
    const uintptr_t tempo = static_cast<uintptr_t>(GetSoundDriver().GetBPM());
    BroadcastMessage(PLUGIN_MSG_SET_TEMPO, tempo, 0);
    BroadcastApplicationMessage(APP_MSG_SET_TEMPO, tempo, 0);
    // The select menu and the rest of the editor panel are the screens' (BuildEditor), made after this.
    return S_OK;
}

// A library that fails a step is logged and skipped, and the loop goes on with the next. Nothing
// is written to the record until all checks have passed, so a rejected library leaves no trace in
// the table.
void PluginManager::LoadLibraries(const char* folder, TFunctor* splashText)
{
    const std::string nativeFolder = NativePath(folder);
    for (const std::string& file : FindLibraries(nativeFolder)) {
        const std::string path = nativeFolder + "/" + file;
        HMODULE module = LoadLibrary(path.c_str());
        if (!module) {
            WriteDebugLog("Plug-in library %s did not load: %s\n", file.c_str(), GetLibraryError());
            continue;
        }
        auto query = reinterpret_cast<QueryPluginFunction>(GetProcAddress(module, "QueryPlugin"));
        if (!query) {
            WriteDebugLog("Error Loading dll\n");
            WriteDebugLog("Plug-in library %s has no QueryPlugin: left out\n", file.c_str());
            // No record has taken the module yet, so each rejection after a successful load has to
            // release it here.
            FreeLibrary(module);
            continue;
        }

        PluginQueryInfo info{};
        const uint32_t answer = query(&info);
        // The library filled this array, so the terminator is forced before the name is used as a
        // string.
        info.name[sizeof(info.name) - 1] = '\0';
        // The answer packs two values: the id under one mask and the type under another, which is
        // read further down.
        const uint32_t id = answer & PLUGIN_ID_MASK;
        if (!IdInTable(id)) {
            WriteDebugLog("Plug-in library %s answers id %u, outside 1..62: left out\n", file.c_str(), id);
            FreeLibrary(module);
            continue;
        }
        PluginRecord& record = records_[id];
        // The first library to claim an id keeps it, so the order of FindLibraries decides between
        // duplicates.
        if (record.module) {
            WriteDebugLog("Plug-in library %s answers id %u, which \"%s\" already has: left out\n", file.c_str(),
                          id, record.info ? record.info->name : "");
            FreeLibrary(module);
            continue;
        }

        if (splashText) {
            const std::string line = WithName(GetText(kTextLoadingPlugin), info.name);
            // The text lives only until the end of this block, so the callback can use the pointer
            // during the call but must not keep it.
            splashText->Call(this, const_cast<char*>(line.c_str()));
        }
        WriteDebugLog("Plug-in \"%s\" (id %u) loaded from %s\n", info.name, id, file.c_str());

        // Has to be set before BindEntryPoints, which reads the module from the record.
        record.module = module;
        record.QueryPlugin = query;
        BindEntryPoints(record);
        // The record owns this heap copy, and FreeLibraries deletes it.
        record.info = new PluginQueryInfo(info);
        record.id = id;
        record.type = answer & PLUGIN_TYPE_MASK;
    }
}

// A second pass after all libraries are in the table. The order within a record matters: scope and
// record address are handed over before InitialisePlugin, so that the plug-in can use them while
// it initialises.
void PluginManager::InitialisePlugins()
{
    GlobalScope& scope = GetGlobalScope();
    maxRiffSize_ = 0;
    for (uint32_t id = kMinPluginId; id <= kMaxPluginId; ++id) {
        PluginRecord& record = records_[id];
        if (!record.module)
            continue;
        if (record.SetGlobalScope)
            record.SetGlobalScope(&scope);
        if (record.SetModuleAddress)
            record.SetModuleAddress(&record);
        if (record.InitialisePlugin)
            record.InitialisePlugin(scope.device, scope.mainWindow);
        if (record.GetRiffDataSizePlugin) {
            record.riffSize = record.GetRiffDataSizePlugin();
            // The largest size over all loaded plug-ins is kept. A library without the size entry
            // point stays at 0 and does not count.
            if (record.riffSize > maxRiffSize_)
                maxRiffSize_ = record.riffSize;
        }
        if (record.GetClipInfo)
            record.GetClipInfo(&record.clipInfo);
    }
}

void PluginManager::FreeLibraries()
{
    for (PluginRecord& record : records_) {
        if (record.module)
            FreeLibrary(record.module);
        // The info is the host's own copy, so it outlives the library and can be deleted after the
        // unload. For an empty record this deletes null, which does nothing.
        delete record.info;
    }
    // Wipes the function pointers too, which would otherwise point into unloaded code. With
    // QueryPlugin null, LoadedRecord then refuses the id.
    std::memset(static_cast<void*>(records_), 0, sizeof(records_));
    maxRiffSize_ = 0;
    cursor_ = 0;
}

// [SECTION] Records and queries ------------------------------------------------------------------------------

PluginRecord* PluginManager::GetPluginRecord(uint32_t id)
{
    ASSERT_AT(id >= kMinPluginId, kAssertSource, kAssertIdLow);
    ASSERT_AT(id <= kMaxPluginId, kAssertSource, kAssertIdHigh);
    // An id within the table gets its record even when no library is loaded there; null means the
    // id is out of range. LoadedRecord is the stricter lookup.
    return IdInTable(id) ? &records_[id] : nullptr;
}

// Used by the dispatchers: raises no assertion and answers null both for an id out of range and
// for an empty record, so one test covers both.
PluginRecord* PluginManager::LoadedRecord(uint32_t id)
{
    return IdInTable(id) && records_[id].QueryPlugin ? &records_[id] : nullptr;
}

bool PluginManager::IsPluginLoaded(uint32_t id)
{
    // The type bits are masked off, so a full QueryPlugin answer may be passed as well as a bare
    // id.
    const PluginRecord* record = GetPluginRecord(id & PLUGIN_ID_MASK);
    return record && record->QueryPlugin;
}

int32_t PluginManager::GetRiffDataSize(uint32_t id)
{
    const PluginRecord* record = LoadedRecord(id);
    // -1 means not loaded, while 0 can come from a loaded plug-in that exports no size function.
    return record ? record->riffSize : -1;
}

// Finds the first loaded record at or after fromId. Any of the output pointers may be null, and on
// failure none of them is written. The name points into the record, so it is valid until
// FreeLibraries.
HRESULT PluginManager::FindPlugin(uint32_t fromId, const char** name, uint32_t* id, uint32_t* type,
                                  int32_t* riffSize)
{
    for (uint32_t i = fromId < kMinPluginId ? kMinPluginId : fromId; i <= kMaxPluginId; ++i) {
        const PluginRecord& record = records_[i];
        if (!record.module)
            continue;
        if (name)
            *name = record.info ? record.info->name : "";
        if (id)
            *id = record.id;
        if (type)
            *type = record.type;
        if (riffSize)
            *riffSize = record.riffSize;
        // The next search starts behind this hit. With ids 3 and 7 loaded, GetFirstPlugin gives 3
        // and leaves the cursor at 4, GetNextPlugin gives 7 and leaves it at 8, and the call after
        // that fails.
        cursor_ = i + 1;
        return S_OK;
    }
    // Parked past the end, so further GetNextPlugin calls keep failing until GetFirstPlugin starts
    // over.
    cursor_ = kMaxPluginId + 1;
    return E_FAIL;
}

HRESULT PluginManager::GetFirstPlugin(const char** name, uint32_t* id, uint32_t* type, int32_t* riffSize)
{
    return FindPlugin(kMinPluginId, name, id, type, riffSize);
}

HRESULT PluginManager::GetNextPlugin(const char** name, uint32_t* id, uint32_t* type, int32_t* riffSize)
{
    // There is one cursor for the whole manager, so a GetFirstPlugin or GetNextPlugin call
    // elsewhere moves a walk that is still under way.
    return FindPlugin(cursor_, name, id, type, riffSize);
}

std::string PluginManager::GetMissingPluginText(bool instrument, const ClipRiffHeader& header) const
{
    std::string name;
    // Id 7 gives "REVERB" from the table. Ids with an empty entry, and those from 16 up, take the
    // name stored in the riff, whose field may be full without a terminator, hence strnlen.
    if (header.pluginId < std::size(kBuiltInNames) && kBuiltInNames[header.pluginId][0])
        name = kBuiltInNames[header.pluginId];
    else
        name.assign(header.name, strnlen(header.name, sizeof(header.name)));
    return "(" + name + ") - " + GetText(instrument ? kTextInstrumentMissing : kTextEffectMissing);
}

// [SECTION] Instances ----------------------------------------------------------------------------------------

uint32_t PluginManager::AllocateInstance(uint32_t id)
{
    // Picks the lowest free number but does not reserve it: the same number comes back until
    // SetInstanceUsed marks it. Instances 0, 1 and 3 in use give 2.
    const PluginRecord* record = LoadedRecord(id);
    if (!record)
        return kNoInstance;
    const uint32_t count = record->type == PLUGIN_TYPE_INSTRUMENT ? kInstrumentInstances : kEffectInstances;
    for (uint32_t instance = 0; instance < count; ++instance) {
        // The 1 must be 64 bits wide, as shifting a plain int by 32 or more is undefined.
        if (!(record->instanceMap & (uint64_t{1} << instance)))
            return instance;
    }
    // Two voices on one instance would share its state, and the first to end would free it under the other.
    return kNoInstance;
}

void PluginManager::SetInstanceUsed(uint32_t id, uint32_t instance, bool used)
{
    PluginRecord* record = LoadedRecord(id);
    // The larger instrument limit is applied to effects as well; it keeps the shift below within
    // range.
    if (!record || instance >= kInstrumentInstances)
        return;
    const uint64_t bit = uint64_t{1} << instance;
    // Instance 2 has the bit value 4, so a map of 3 becomes 7 when it is marked and 3 again when
    // it is released.
    record->instanceMap = used ? record->instanceMap | bit : record->instanceMap & ~bit;
}

void PluginManager::ResetInstances()
{
    // All maps are cleared under one hold of the lock, so code that takes the same lock never sees
    // them half reset.
    std::lock_guard<CriticalSection> hold(GetSoundDriver().GetLock());
    for (PluginRecord& record : records_)
        record.instanceMap = 0;
}

// [SECTION] Dispatchers --------------------------------------------------------------------------------------

int32_t PluginManager::ProcessSoundMix(uint32_t id, ClipRiffHeader* riff, float* first, float* second,
                                       int32_t count)
{
    // Without a loaded plug-in or its entry point the buffers stay as they were. The result is 0
    // in every case and tells the caller nothing about whether a plug-in ran.
    if (const PluginRecord* record = LoadedRecord(id); record && record->ProcessSoundMixPlugin)
        record->ProcessSoundMixPlugin(riff, first, second, count);
    return 0;
}

int32_t PluginManager::UpdateRiffPosition(uint32_t id, ClipRiffHeader* riff, int32_t tick)
{
    if (const PluginRecord* record = LoadedRecord(id); record && record->UpdateRiffPositionPlugin)
        record->UpdateRiffPositionPlugin(riff, tick);
    return 0;
}

int32_t PluginManager::SendApplicationMessage(uint32_t id, uint32_t code, uintptr_t a, intptr_t b)
{
    // Ids that are out of range or not loaded are dropped silently, which lets
    // BroadcastApplicationMessage run through the whole id range without checks of its own.
    if (const PluginRecord* record = LoadedRecord(id); record && record->SendApplicationMessage)
        record->SendApplicationMessage(code, a, b);
    return 0;
}

int32_t PluginManager::SendApplicationMessageToOpen(uint32_t code, uintptr_t a, intptr_t b)
{
    // While externalChain_ is set nothing is sent, even with a clip open.
    if (!openClip_ || externalChain_)
        return 0;
    SendApplicationMessage(openClip_->pluginId, code, a, b);
    // The clip's own plug-in comes first, then the effects in slot order. Id 0 marks an empty
    // slot, and a plug-in that sits in two slots gets the message twice.
    if (const FXChain* chain = openClip_->fxChain) {
        for (int32_t slot = 0; slot < FXChain::kSlots; ++slot) {
            if (const uint32_t id = chain->GetItemPluginId(slot))
                SendApplicationMessage(id, code, a, b);
        }
    }
    return 0;
}

int32_t PluginManager::SendMessageToOpen(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (!openClip_ || externalChain_)
        return 0;
    // Follows the same route as SendApplicationMessageToOpen, but through the SendMessagePlugin
    // entry point.
    auto send = [&](uint32_t id) {
        if (const PluginRecord* record = LoadedRecord(id); record && record->SendMessagePlugin)
            record->SendMessagePlugin(message, wParam, lParam);
    };
    send(openClip_->pluginId);
    if (const FXChain* chain = openClip_->fxChain) {
        for (int32_t slot = 0; slot < FXChain::kSlots; ++slot) {
            if (const uint32_t id = chain->GetItemPluginId(slot))
                send(id);
        }
    }
    return 0;
}

int32_t PluginManager::BroadcastMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // Each loaded library gets the message once, in order of id, however many instances are in
    // use.
    for (uint32_t id = kMinPluginId; id <= kMaxPluginId; ++id) {
        if (const PluginRecord* record = LoadedRecord(id); record && record->SendMessagePlugin)
            record->SendMessagePlugin(message, wParam, lParam);
    }
    return 0;
}

int32_t PluginManager::BroadcastApplicationMessage(uint32_t code, uintptr_t a, intptr_t b)
{
    for (uint32_t id = kMinPluginId; id <= kMaxPluginId; ++id)
        SendApplicationMessage(id, code, a, b);
    return 0;
}

int32_t PluginManager::BroadcastSamplesChanged()
{
    return BroadcastMessage(PLUGIN_MSG_SAMPLES_CHANGED, 0, 0);
}

bool PluginManager::FetchClipInfo(uint32_t id, ClipInfo& info)
{
    // Cleared before the lookup, so a caller that ignores a false result reads zeros and not
    // leftovers.
    std::memset(static_cast<void*>(&info), 0, sizeof(info));
    const PluginRecord* record = LoadedRecord(id);
    if (!record || !record->GetClipInfo)
        return false;
    record->GetClipInfo(&info);
    // Both texts were filled in by the library, so their ends are forced here.
    info.defaultPath[sizeof(info.defaultPath) - 1] = '\0';
    info.clipName[sizeof(info.clipName) - 1] = '\0';
    return true;
}

cRavoPlugin* PluginManager::GetPluginObject(uint32_t id, uint32_t slot)
{
    cRavoPlugin* object = nullptr;
    // The reply comes back through the first parameter, which carries the address of the local
    // pointer; the slot goes in the second. If no library takes the message the pointer stays
    // null, so callers must be ready for null.
    if (const PluginRecord* record = LoadedRecord(id); record && record->SendMessagePlugin)
        record->SendMessagePlugin(PLUGIN_MSG_GET_OBJECT, reinterpret_cast<uintptr_t>(&object), slot);
    ASSERT_AT(object != nullptr, kAssertSource, kAssertNoObject);
    return object;
}

cRavoPlugin* PluginManager::GetOpenPluginObject()
{
    return openClip_ ? GetPluginObject(openClip_->pluginId, 0) : nullptr;
}

// [SECTION] Editor and transport -----------------------------------------------------------------------------

void PluginManager::ForgetClip(const SoundClip* clip)
{
    // The manager keeps plain pointers to clips, so this has to be called before a clip is freed.
    // Pointers to other clips are left as they are.
    if (clip && openClip_ == clip)
        openClip_ = nullptr;
    if (clip && clipToSave_ == clip)
        clipToSave_ = nullptr;
}

void PluginManager::RefillChainList()
{
    if (refillHook_)
        refillHook_->Call(this, nullptr);
}

void PluginManager::SetRefillHook(TFunctor* hook)
{
    // The manager takes ownership of the hook. Setting the same hook again must not delete it, and
    // null removes the current one.
    if (hook != refillHook_)
        delete refillHook_;
    refillHook_ = hook;
}

uint32_t PluginManager::OnTransport(void* /*sender*/, void* data)
{
    if (!data)
        return 0;
    // The sender must supply at least five 32-bit words, 20 bytes. Copying them avoids assumptions
    // about the alignment of data; the first two words are not used here.
    uint32_t words[5];
    std::memcpy(words, data, sizeof(words));
    const uint32_t event = words[2];
    const bool inSong = words[3] != 0;
    const int32_t bars = static_cast<int32_t>(words[4]);
    SoundClipQue* voices = GetSoundClipQue();
    // Other events leave before the lock is taken and before a voice is stopped.
    if ((event != kTransportPlayAlone && event != kTransportSong) || !voices)
        return 0;

    SoundDriver& driver = GetSoundDriver();
    // Held until the function returns, so stopping the old voices, resetting the clock and
    // starting anew form one step for code that takes the same lock.
    std::lock_guard<CriticalSection> hold(driver.GetLock());
    voices->StopAll(nullptr);
    if (event == kTransportPlayAlone) {
        // Without an open clip the event still silences all voices and resets the clock.
        if (openClip_)
            voices->Play(openClip_, VOICE_FLAGS_EDITOR_ALONE, 0, 0);
        driver.ResetClock();
        return 0;
    }
    driver.ResetClock();
    if (!inSong) {
        // Stop starts the open clip again on its own; a second voice of it would double it.
        GetSongTransport().Stop(true);
        return 0;
    }
    // The song plays looped from the first bar of the edited span, with the open clip as its track's preview.
    int32_t spanIndex = 0;
    GetSongData().GetClipAt(editorTrack_, editorBar_, &spanIndex);
    // spanIndex counts from 1 within the span: at editor bar 9 with index 3 the song starts at bar
    // 7. If the index stays 0, it starts at the editor's own bar.
    const int32_t firstBar = spanIndex > 0 ? editorBar_ - spanIndex + 1 : editorBar_;
    GetSongTransport().Play(firstBar, bars, true, editorTrack_, openClip_);
    return 0;
}

PluginManager& GetPluginManager()
{
    // A manager must have been bound with BindPluginManager before the first call.
    if (!g_pluginManager)
        MissingGlobal("GetPluginManager");
    return *g_pluginManager;
}

void BindPluginManager(PluginManager* manager)
{
    // Replaces the binding without deleting the previous manager; null unbinds it.
    g_pluginManager = manager;
}
