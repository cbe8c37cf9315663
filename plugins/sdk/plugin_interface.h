// The plug-in interface: the entry points a plug-in library exports by name, the message codes the host sends,
// and the records that cross between host and plug-in.
//
// Records that hold pointers keep their field order with native pointers; the riff header is pointer-free and
// byte-exact, because it is stored in song and clip files as it is in memory. Message parameters that may carry
// a pointer are pointer-sized.
//
// Index:
//   [SECTION] Ids, types and message codes
//   [SECTION] Records
//   [SECTION] Entry points
#pragma once
#include <cstddef>
#include <cstdint>

#include "win32_types.h"

struct IDirect3DDevice9;
struct ClipRiffHeader;
struct PluginRecord;
class GlobalScope;
class Sprite;

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Ids, types and message codes
// ---------------------------------------------------------------------------------------------------------------

// The host keeps one record per id in a table of 64; ids 1..62 are valid.
constexpr uint32_t kPluginTableSize = 64;
constexpr uint32_t kMinPluginId = 1;
constexpr uint32_t kMaxPluginId = 62;

// QueryPlugin answers the id in the low 16 bits and the type in the high 16 bits.
constexpr uint32_t PLUGIN_TYPE_INSTRUMENT = 0x494E0000; // "IN"
constexpr uint32_t PLUGIN_TYPE_EFFECT = 0x46580000;     // "FX"
constexpr uint32_t PLUGIN_ID_MASK = 0x0000FFFF;
constexpr uint32_t PLUGIN_TYPE_MASK = 0xFFFF0000;

// Instances a plug-in may keep state for, numbered from 0.
constexpr uint32_t kInstrumentInstances = 64;
constexpr uint32_t kEffectInstances = 16;

// SendMessagePlugin codes.
constexpr uint32_t PLUGIN_MSG_SET_TEMPO = 0xB6300000;      // wParam: tempo in BPM
constexpr uint32_t PLUGIN_MSG_SET_APPEARANCE = 0xB6310000; // wParam: "Plug-in Default Appearance" - 1
constexpr uint32_t PLUGIN_MSG_SET_SWING = 0xB6320000;      // wParam: swing x 32
constexpr uint32_t PLUGIN_MSG_GET_OBJECT = 0xB6340000;     // wParam: cRavoPlugin** to fill; lParam: FX slot 0..3
constexpr uint32_t PLUGIN_MSG_SAMPLES_CHANGED = 0xB6350000;
constexpr uint32_t PLUGIN_MSG_STOP = 0xB6360000;

// SendApplicationMessage codes; a and b as named.
constexpr uint32_t APP_MSG_SET_TEMPO = 1;       // a: tempo
constexpr uint32_t APP_MSG_EDITOR_OPENED = 2;
constexpr uint32_t APP_MSG_FREE_RIFF = 6;       // a: riff block about to be freed
constexpr uint32_t APP_MSG_LOAD_CLIP_RIFF = 7;  // a: riff block; b: FILE* after the clip file header
constexpr uint32_t APP_MSG_SAVE_RIFF = 8;       // a: riff block; b: FILE*
constexpr uint32_t APP_MSG_LOAD_SONG_RIFF = 9;  // a: riff block; b: bytes the host read into it
constexpr uint32_t APP_MSG_PANEL_CLOSED = 10;
constexpr uint32_t APP_MSG_RIFF_COPIED = 11;    // a: riff block that now holds a copy of another
constexpr uint32_t APP_MSG_EDITOR_CLOSING = 12; // a: riff block of the open clip

// The riff header's mode field: the host writes the voice's flags AND kRiffModeMask before each clip render;
// the plug-in leaves RIFF_MODE_FINISHED when its voice (or, for an effect, its work) has ended.
constexpr uint32_t RIFF_MODE_FINISHED = 2;
constexpr uint32_t RIFF_MODE_EDITOR = 4;      // the voice of the clip open in the editor
constexpr uint32_t RIFF_MODE_FIRST_BLOCK = 8; // the voice's first block
constexpr uint32_t RIFF_MODE_EXCLUSIVE = 16;  // the clip's exclusive voice
constexpr uint32_t RIFF_MODE_NEW_CLIP = 32;   // the clip was just made in the editor
constexpr uint32_t kRiffModeMask = RIFF_MODE_EDITOR | RIFF_MODE_FIRST_BLOCK | RIFF_MODE_EXCLUSIVE | RIFF_MODE_NEW_CLIP;

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Records
// ---------------------------------------------------------------------------------------------------------------

// Zeroed by the host; the plug-in writes its zero-terminated display name at the start.
struct PluginQueryInfo
{
    char name[256];
};
static_assert(sizeof(PluginQueryInfo) == 256);

// Zeroed by the host and filled by GetClipInfo; copied into every new clip of the plug-in.
struct ClipInfo
{
    Sprite* oneBarSprite;   // a clip one bar long; from the host's sprite manager
    Sprite* firstCellSprite; // the first cell of a longer clip
    uint32_t values[3];     // kept with the clip
    uint32_t colour;        // ARGB
    char defaultPath[260];  // its file-name part names a new clip
    char clipName[64];      // copied into the riff header's name
};
static_assert(offsetof(ClipInfo, oneBarSprite) == 0);
static_assert(offsetof(ClipInfo, firstCellSprite) == sizeof(void*));
static_assert(offsetof(ClipInfo, values) == 2 * sizeof(void*));
static_assert(offsetof(ClipInfo, colour) == 2 * sizeof(void*) + 12);
static_assert(offsetof(ClipInfo, defaultPath) == 2 * sizeof(void*) + 16);
static_assert(offsetof(ClipInfo, clipName) == 2 * sizeof(void*) + 276);
static_assert(sizeof(void*) != 4 || sizeof(ClipInfo) == 348);

// The first 164 bytes of every riff block, of clips and FX-chain items alike; the plug-in's own state follows.
// Stored in files as it is in memory.
struct ClipRiffHeader
{
    uint32_t pluginId;    // host, at creation
    uint32_t size;        // the block's size in bytes; host, at creation
    float gain;           // 1.0 for a new clip
    uint32_t instance;    // the plug-in instance of this render; host, before every render
    uint32_t mode;        // RIFF_MODE_* bits
    uint32_t length;      // clips: length in bars; the plug-in's
    char name[64];        // the clip's name (FX items: the effect's name at save time)
    uint8_t collapsed;    // 1: the panel is collapsed
    uint8_t spare89[7];
    uint8_t state;        // a byte of the plug-in's, compared when chains are compared
    char presetName[64];  // the selected preset
    uint8_t presetStored; // cleared when the host stores a preset name
    uint8_t spare162[2];
};
static_assert(offsetof(ClipRiffHeader, pluginId) == 0);
static_assert(offsetof(ClipRiffHeader, size) == 4);
static_assert(offsetof(ClipRiffHeader, gain) == 8);
static_assert(offsetof(ClipRiffHeader, instance) == 12);
static_assert(offsetof(ClipRiffHeader, mode) == 16);
static_assert(offsetof(ClipRiffHeader, length) == 20);
static_assert(offsetof(ClipRiffHeader, name) == 24);
static_assert(offsetof(ClipRiffHeader, collapsed) == 88);
static_assert(offsetof(ClipRiffHeader, state) == 96);
static_assert(offsetof(ClipRiffHeader, presetName) == 97);
static_assert(offsetof(ClipRiffHeader, presetStored) == 161);
static_assert(sizeof(ClipRiffHeader) == 164);
constexpr uint32_t kClipRiffHeaderSize = sizeof(ClipRiffHeader);

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Entry points
// ---------------------------------------------------------------------------------------------------------------

// A plug-in defines its entry points with PLUGIN_EXPORT, so that they are the only symbols its library shows.
#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

// Only QueryPlugin is required; the host binds each of the others by name when the library exports it. The
// declarations carry the export, so a plug-in that defines one shows it and nothing else.

// The id in the low 16 bits and the type in the high 16 bits; the display name written into info.
PLUGIN_EXPORT uint32_t QueryPlugin(PluginQueryInfo* info);
PLUGIN_EXPORT int32_t InitialisePlugin(IDirect3DDevice9* device, HWND mainWindow);
// Draws the panel of the riff block at (x, y); slot is the FX slot, or 0 for the clip in the editor.
PLUGIN_EXPORT int32_t RenderPlugin(ClipRiffHeader* riff, int32_t x, int32_t y, int32_t slot, int32_t reserved);
PLUGIN_EXPORT int32_t FrameMovePlugin();
PLUGIN_EXPORT int32_t SendMessagePlugin(uint32_t message, uintptr_t wParam, intptr_t lParam);
// Clips: (riff, send buffer, dry buffer, floats); FX bus: (item riff, bus, output, floats); master chain:
// (item riff, output, null, floats). Interleaved stereo at 44,100 Hz, full scale about +-32,768.
PLUGIN_EXPORT int32_t ProcessSoundMixPlugin(ClipRiffHeader* riff, float* first, float* second, int32_t count);
// The tick (0..511) of a sounding voice, after every tick-sized piece.
PLUGIN_EXPORT int32_t UpdateRiffPositionPlugin(ClipRiffHeader* riff, int32_t tick);
PLUGIN_EXPORT int32_t RestoreDeviceObjectsPlugin();
PLUGIN_EXPORT int32_t InvalidateDeviceObjectsPlugin();
PLUGIN_EXPORT int32_t DeleteDeviceObjectsPlugin();
PLUGIN_EXPORT int32_t FinalCleanupPlugin();
// The riff block's size; below 1 means no riff block.
PLUGIN_EXPORT int32_t GetRiffDataSizePlugin();
PLUGIN_EXPORT int32_t SetRiffDataPlugin(ClipRiffHeader* riff);
PLUGIN_EXPORT int32_t SetModuleAddress(PluginRecord* record);
PLUGIN_EXPORT uint32_t GetFocusID(int32_t take);
PLUGIN_EXPORT int32_t SetGlobalScope(GlobalScope* scope);
PLUGIN_EXPORT int32_t SendApplicationMessage(uint32_t code, uintptr_t a, intptr_t b);
PLUGIN_EXPORT int32_t GetApplicationMessage(uint32_t code, uintptr_t a, intptr_t b);
PLUGIN_EXPORT int32_t SetDefaultValues(ClipRiffHeader* riff);
PLUGIN_EXPORT int32_t GetClipInfo(ClipInfo* info);

using QueryPluginFunction = decltype(&QueryPlugin);
using InitialisePluginFunction = decltype(&InitialisePlugin);
using RenderPluginFunction = decltype(&RenderPlugin);
using FrameMovePluginFunction = decltype(&FrameMovePlugin);
using SendMessagePluginFunction = decltype(&SendMessagePlugin);
using ProcessSoundMixPluginFunction = decltype(&ProcessSoundMixPlugin);
using UpdateRiffPositionPluginFunction = decltype(&UpdateRiffPositionPlugin);
using RestoreDeviceObjectsPluginFunction = decltype(&RestoreDeviceObjectsPlugin);
using InvalidateDeviceObjectsPluginFunction = decltype(&InvalidateDeviceObjectsPlugin);
using DeleteDeviceObjectsPluginFunction = decltype(&DeleteDeviceObjectsPlugin);
using FinalCleanupPluginFunction = decltype(&FinalCleanupPlugin);
using GetRiffDataSizePluginFunction = decltype(&GetRiffDataSizePlugin);
using SetRiffDataPluginFunction = decltype(&SetRiffDataPlugin);
using SetModuleAddressFunction = decltype(&SetModuleAddress);
using GetFocusIDFunction = decltype(&GetFocusID);
using SetGlobalScopeFunction = decltype(&SetGlobalScope);
using SendApplicationMessageFunction = decltype(&SendApplicationMessage);
using GetApplicationMessageFunction = decltype(&GetApplicationMessage);
using SetDefaultValuesFunction = decltype(&SetDefaultValues);
using GetClipInfoFunction = decltype(&GetClipInfo);

// The host's record of one plug-in. Its address is handed to the plug-in, so the field order is fixed.
struct PluginRecord
{
    void* module; // the loaded library; null: the record is free
    QueryPluginFunction QueryPlugin;
    InitialisePluginFunction InitialisePlugin;
    RenderPluginFunction RenderPlugin;
    FrameMovePluginFunction FrameMovePlugin;
    SendMessagePluginFunction SendMessagePlugin;
    ProcessSoundMixPluginFunction ProcessSoundMixPlugin;
    UpdateRiffPositionPluginFunction UpdateRiffPositionPlugin;
    RestoreDeviceObjectsPluginFunction RestoreDeviceObjectsPlugin;
    InvalidateDeviceObjectsPluginFunction InvalidateDeviceObjectsPlugin;
    DeleteDeviceObjectsPluginFunction DeleteDeviceObjectsPlugin;
    FinalCleanupPluginFunction FinalCleanupPlugin;
    GetRiffDataSizePluginFunction GetRiffDataSizePlugin;
    SetRiffDataPluginFunction SetRiffDataPlugin;
    SetModuleAddressFunction SetModuleAddress;
    GetFocusIDFunction GetFocusID;
    SetGlobalScopeFunction SetGlobalScope;
    SendApplicationMessageFunction SendApplicationMessage;
    GetApplicationMessageFunction GetApplicationMessage;
    SetDefaultValuesFunction SetDefaultValues;
    GetClipInfoFunction GetClipInfo;
    uint32_t id;
    uint32_t type;         // the high 16 bits of the answer, low bits 0
    PluginQueryInfo* info; // the host's copy
    int32_t riffSize;
    uint32_t spare;
    uint64_t instanceMap;  // bit n set: instance n is in use
    ClipInfo clipInfo;
};
static_assert(offsetof(PluginRecord, QueryPlugin) == sizeof(void*));
static_assert(offsetof(PluginRecord, GetClipInfo) == 20 * sizeof(void*));
static_assert(offsetof(PluginRecord, id) == 21 * sizeof(void*));
static_assert(sizeof(void*) != 4 || offsetof(PluginRecord, info) == 92);
static_assert(sizeof(void*) != 4 || offsetof(PluginRecord, instanceMap) == 104);
static_assert(sizeof(void*) != 4 || offsetof(PluginRecord, clipInfo) == 112);
