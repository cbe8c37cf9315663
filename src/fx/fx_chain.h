// FX chains: a named chain of up to four effects (FXChain), each effect one riff block of an effect plug-in
// (FXChainItem), and their stored records "FXCN" (a chain) and "CPFX" (an item).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/riff_file.h"
#include "plugin_interface.h"
#include "platform/win32.h"
#include "song/palette.h"

class FXChainItem
{
public:
    // An item without a riff block; Read or CreateRiff gives it one.
    FXChainItem() = default;
    explicit FXChainItem(uint32_t pluginId);
    FXChainItem(const FXChainItem& other);
    FXChainItem& operator=(const FXChainItem&) = delete;
    ~FXChainItem();

    // A zeroed block for the plug-in (id below 1: the current block's plug-in), never shorter than the riff
    // header; E_FAIL, without a block, when the plug-in gives no riff size.
    HRESULT CreateRiff(uint32_t id);
    // E_FAIL without a block; otherwise the FX buses let go of it and the plug-in frees what it attached.
    HRESULT ReleaseRiff();
    HRESULT Assign(const FXChainItem& other);

    uint32_t GetPluginId() const { return riff_ ? riff_->pluginId : 0; }
    ClipRiffHeader* GetRiff() const;
    bool HasRiff() const { return riff_ != nullptr; }
    uint32_t GetRiffAllocated() const { return riffAllocated_; }
    bool IsExpanded() const { return riff_ && riff_->collapsed == 0; }
    uint32_t GetSize() const;
    bool IsEqual(const FXChainItem& other) const;
    void Render(float x, float y, int32_t slot);
    // The missing-plug-in text of an item whose effect is not installed.
    const std::string& GetName() const { return name_; }

    HRESULT Write(FILE* file);
    // 0 with a riff block, 1 when the record's effect is missing (GetName says which), 0 without a block for an
    // empty record, E_FAIL for a record that is not whole in the file or whose gain is not a finite number.
    HRESULT Read(FILE* file);

private:
    void FreeBlock();

    ClipRiffHeader* riff_ = nullptr;
    uint32_t riffAllocated_ = 0;
    std::string name_;
};

class FXChain : public cPaletteEntry
{
public:
    static constexpr int kSlots = 4;
    static constexpr uint32_t kNameSize = 256;

    FXChain();
    FXChain(const FXChain& other);
    ~FXChain() override;

    virtual void SetItem(int32_t slot, FXChainItem* item, bool deleteOld);
    uint32_t GetItemPluginId(int32_t slot) const;
    ClipRiffHeader* GetItemRiff(int32_t slot) const;
    FXChainItem* GetItem(int32_t slot) const;
    int32_t GetItemCount() const;
    // Empties the four slots through SetItem, so that a chain owning instances lets go of them too.
    void ClearItems();
    bool IsEqual(const FXChain& other) const;
    void Assign(const FXChain& other);
    uint32_t GetSize() const;

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name.substr(0, kNameSize - 1); }
    const std::vector<std::string>& GetMissing() const { return missing_; }

    HRESULT Write(FILE* file);
    // 0, 1 when an effect was missing (its slot stays empty), E_FAIL for a record that is not "FXCN", not whole
    // or damaged: the chain (name, items, missing list) and the file's position then stay as they were. Each
    // item of a whole record is put in place through SetItem.
    HRESULT Read(FILE* file);

protected:
    FXChainItem* items_[kSlots] = {};

private:
    std::string name_;
    std::vector<std::string> missing_;
};

constexpr uint32_t kChunkFXCN = MakeFourCC("FXCN");
constexpr uint32_t kChunkCPFX = MakeFourCC("CPFX");
constexpr uint32_t kChunkFXPL = MakeFourCC("FXPL");

#pragma pack(push, 1)
struct ChunkHead
{
    uint32_t id;
    uint32_t size;
};
struct FXChainRecordHead
{
    uint32_t id;   // "FXCN"
    uint32_t size; // 256
    char name[FXChain::kNameSize];
};
#pragma pack(pop)
static_assert(sizeof(ChunkHead) == 8);
static_assert(sizeof(FXChainRecordHead) == 264);
static_assert(offsetof(FXChainRecordHead, name) == 8);

// The bytes left in the file after its current position; 0 when it cannot be told.
uint64_t BytesLeft(FILE* file);
