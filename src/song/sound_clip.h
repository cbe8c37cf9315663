// A sound clip: one musical phrase, sounded by its instrument plug-in from the plug-in's riff block, with an
// optional FX chain, a length in bars, a colour and the path of its clip file.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "plugin_interface.h"
#include "song/palette.h"

class FXChain;
class Sprite;

class SoundClip : public cPaletteEntry
{
public:
    static constexpr uint32_t kPathSize = 260;
    // No plug-in's block grows past this, whatever a file says.
    static constexpr uint32_t kMaxRiffBytes = 64u << 20;

    SoundClip();
    ~SoundClip() override;

    // The clip has gone from its palette: the plug-in lets go of the riff block, the clip deletes itself.
    bool Release() override;

    // A fresh riff block for plug-in id, zeroed but for the header; null when the plug-in is not loaded or
    // the block cannot be had. The block is never shorter than the plug-in's own riff size or the header.
    ClipRiffHeader* NewClip(uint32_t size, uint32_t id, int32_t lengthInBars, uint32_t firstValue,
                            uint32_t secondValue, const ClipInfo& info);
    // This clip becomes a byte copy of the source's riff block, sharing its FX chain, at path.
    void CloneFrom(const SoundClip& source, const char* clipPath);
    // Lets go of the riff block and the FX chain before the clip archive discards the clip.
    void Unload();
    // The sprites, values and colour of the plug-in's clip info; nothing changes for a plug-in without it.
    void FetchClipInfo(uint32_t id);

    // Points the clip to chain (null: none), counted by the FX-chain palette; the old chain is released there.
    void SetFXChain(FXChain* chain);
    // One render of count floats by the plug-in into the send and dry buffers.
    void Mix(float* send, float* dry, int32_t count, uint32_t startFlags, bool sendOn);
    // The block's send goes to the FX bus under the clip's chain (Mix does it when its send is on).
    void QueueSend(float* send, float* dry, uint32_t flags);
    void UpdatePosition(uint32_t tick);
    void ResetPositionCount() { positionCount = 0; }

    // Copies at most 259 characters.
    void SetPath(const char* clipPath);
    // The file-name part of the path, without folder and extension.
    std::string GetName() const;
    // The riff header's length in bars; 0 without a riff block.
    int32_t GetLength() const;
    uint32_t GetMemorySize() const;
    // The pixel height of the one-bar sprite: the row height of clip strips. 0 without the sprite.
    double GetSpriteHeight() const;
    // The clip's strip at (x, y), scaled, in its colour (white when asked): the one-bar sprite for a clip one bar
    // long, else the first-cell sprite, a middle piece a bar and the right end.
    void Draw(float x, float y, float scale, bool white) const;
    // The block takes the size its header states: growth is zeroed and the plug-in told of the moved block.
    // False, with the block as it was, for a size below the header's or above kMaxRiffBytes.
    bool ResizeRiff(uint32_t size);

    // The clip file "*.SCL": the header, the plug-in's data and the FX chain. E_FAIL when a write fails or the
    // plug-in reports that it could not save.
    HRESULT Write(FILE* file);
    // Writes the file beside path and puts it in place once whole; E_FAIL, with the old file kept, otherwise.
    HRESULT Save(const char* path);
    // Reads only what the clip archive lists (plug-in id, length, clip info); false, with the error text set,
    // when the file cannot be read or its plug-in is missing.
    bool ReadHeader(const char* path);
    // Reads the whole clip: 0, or E_FAIL with the error text set and the clip and the palettes as they were (a
    // length outside 1..70 bars, or data the plug-in refuses, is a damaged file). With noShare the chain stays
    // the clip's own instead of joining an equal one of the FX-chain palette.
    HRESULT Load(const char* path, bool noShare);
    void SetErrorText(const std::string& text);

    // The pieces every clip's strip shares, looked up once the sprites exist: by the first clip made, and again
    // only when the scope's sprite manager is another one (its records would be gone).
    struct SharedSprites
    {
        const Sprite* right = nullptr;
        const Sprite* middle = nullptr;
        const Sprite* rightLit = nullptr;
        const Sprite* middleLit = nullptr;
        const void* from = nullptr; // the sprite table they were found in
    };
    static const SharedSprites& GetSharedSprites();

    // Fields in their shared order: plug-in panels read the clip they are given.
    uint32_t pluginId = 0;
    int32_t length = 0; // in bars, as placed and drawn
    uint32_t riffSize = 0;
    uint32_t firstValue = 0;
    uint32_t secondValue = 0;
    uint32_t colour = 0;
    char path[kPathSize] = {};
    uint32_t positionCount = 0;
    uint32_t lastTick = 0;
    Sprite* oneBarSprite = nullptr;
    Sprite* firstCellSprite = nullptr;
    uint32_t clipInfoValues[3] = {};
    uint8_t highlighted = 0;
    FXChain* fxChain = nullptr; // shared with the FX-chain palette, set through SetFXChain; null: none
    char* errorText = nullptr;  // owned; why the clip could not be read
    ClipRiffHeader* riff = nullptr; // owned

    // The host's own from here on.
    uint32_t riffAllocated = 0; // bytes of the riff block as allocated

private:
    void FreeRiff();
    // This clip becomes the one a load read: its block (moved, not copied), values, path and sprites.
    void TakeLoaded(SoundClip& loaded);

    static SharedSprites sharedSprites_;
};
