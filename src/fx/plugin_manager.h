// The plug-in host: finds and binds every library of the plug-ins folder, keeps one record per plug-in id,
// hands out plug-in instances and dispatches sound, position and message calls to the right library.
#pragma once
#include <cstdint>
#include <string>

#include "plugin_interface.h"
#include "platform/win32.h"
#include "ravo_plugin.h"

class FXChain;
class MasterFX;
class SoundClip;
class TFunctor;
class TrackGrid;
class cFXChainList;
class cFXSlot;
class cInterfaceButton;
class cInterfaceComponent;
class cInterfaceMenuList;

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

    // The editor panel: the screen in which the user edits one clip with its instrument and its FX chain, or,
    // in chain-only mode, only the four slots of another chain. Defined with the screens (fx/panels), which
    // build it once the plug-ins are bound and tear it down before the root screen goes.
    void BuildEditor(TrackGrid* owner);
    void DestroyEditor();
    // Opens the editor on the arranger cursor's cell: its clip, or for an empty cell the select menu (or the
    // pending plug-in's new clip).
    void OpenEditor();
    // The select menu's action: a new clip of the instrument whose id the data carries, opened.
    uint32_t EnterPlugin(void* sender, void* data);
    // Leaves the editor: a new clip is placed and saved into the clip palette, a clip whose length changed is
    // placed again.
    void Exit();
    // The name dialog's answer (data non-null: the typed name) or the first try with the clip's own name.
    uint32_t SaveEditedClip(void* sender, void* data);
    void AskClipName();
    // The close button: the plug-in panel closes, or in chain-only mode the master-effects panel.
    void OnCloseButton();
    void Render(float atX, float atY);
    void ReadLayout();
    bool HasNoPendingSwitch() const { return pendingSwitch_ == 0; }
    void SetPendingSwitch(int32_t panelMode) { pendingSwitch_ = panelMode; }
    // Presses the bottom-bar button of the pending panel, once the editor has closed.
    void ApplyPendingSwitch();
    // The chain list rebuilds its rows from the FX-chain palette (after a song load).
    void RefillChainList();
    // Set by the screens with the editor; called by RefillChainList.
    void SetRefillHook(TFunctor* hook);
    int32_t GetPendingPluginId() const { return pendingId_; }
    void SetPendingPluginId(int32_t id) { pendingId_ = id; }
    // Chain-only mode: the slots show this chain alone (null: normal mode).
    void SetExternalChain(MasterFX* chain) { externalChain_ = chain; }
    MasterFX* GetExternalChain() const { return externalChain_; }
    void SetChainCloseShown(bool shown) { chainCloseShown_ = shown ? 1 : 0; }
    cFXChainList* GetChainList() const { return chainList_; }
    cFXSlot* GetSlot(int32_t slot) const { return slot >= 0 && slot < 4 ? slots_[slot] : nullptr; }
    cInterfaceMenuList* GetSelectMenu() const { return selectMenu_; }
    cInterfaceComponent* GetEditorPanel() const { return panel_; }
    int32_t GetEditorTrack() const { return editorTrack_; }
    int32_t GetEditorBar() const { return editorBar_; }
    // The clip waiting for a free name before it joins the clip palette; null when none.
    SoundClip* GetClipWaitingToBeSaved() const { return clipToSave_; }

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
    cInterfaceComponent* panel_ = nullptr; // the editor's own widgets: background, buttons, list, slots
    MasterFX* externalChain_ = nullptr;    // chain-only mode's chain; null in normal mode
    uint8_t chainCloseShown_ = 1;
    SoundClip* openClip_ = nullptr;
    int32_t openLength_ = 0; // the open clip's length when it was opened
    TrackGrid* owner_ = nullptr;
    int32_t maxRiffSize_ = 0;
    cInterfaceMenuList* selectMenu_ = nullptr;
    float closeX_ = 976.0f;
    float closeY_ = 0.0f;
    cInterfaceButton* selectButton_ = nullptr;
    cInterfaceButton* closeButton_ = nullptr;
    cFXChainList* chainList_ = nullptr;
    cFXSlot* slots_[4] = {};
    // The arranger cell the editor opened on; the editor sets it.
    int32_t editorBar_ = 0;
    int32_t editorTrack_ = 0;
    int32_t pendingId_ = -1; // the plug-in chosen for an empty cell before the editor opened
    int32_t enteredId_ = -1;
    int32_t pendingSwitch_ = 0; // the panel to show once the editor has closed
    cInterfaceComponent* slotGroup_ = nullptr;
    SoundClip* clipToSave_ = nullptr;
    TFunctor* saveAnswer_ = nullptr; // owned
    TFunctor* refillHook_ = nullptr; // owned
};

// The one plug-in manager of the run, once the start-up sequence has bound it.
PluginManager& GetPluginManager();
void BindPluginManager(PluginManager* manager);
