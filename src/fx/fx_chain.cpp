// FX chains and their items, and the "FXCN" and "CPFX" records they are stored in.
//
// Index:
//   [SECTION] Items
//   [SECTION] Item records
//   [SECTION] Chains
//   [SECTION] Chain records
#include "fx/fx_chain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "audio/sound_driver.h"
#include "core/file_helpers.h"
#include "core/global_scope.h"
#include "core/text_ids.h"
#include "core/text_manager.h"
#include "fx/fx_bus.h"
#include "fx/plugin_manager.h"
#include "platform/log/debug_log.h"

namespace {

constexpr const char* kItemSource = "FXChainItem";
constexpr const char* kChainSource = "FXChain";
constexpr int kAssertNoRiff = 137;
constexpr int kAssertWriteNoRiff = 144;
constexpr int kAssertSlot = 89;

// What a chain is called before the language table exists.
constexpr const char* kNameWithoutTexts = "ABCDEF";

bool SlotInRange(int32_t slot)
{
    return slot >= 0 && slot < FXChain::kSlots;
}

// With an element size of 1 the return value counts bytes, so a write that stops partway compares
// unequal and fails the record.
bool WriteAll(FILE* file, const void* data, size_t size)
{
    return std::fwrite(data, 1, size, file) == size;
}

bool ReadAll(FILE* file, void* data, size_t size)
{
    return std::fread(data, 1, size, file) == size;
}

} // namespace

// Bytes between the read position and the end of the file: at 900 of 1000 this gives 100. A failed
// ftell, or a size smaller than the position, gives 0, so a caller that bounds a size with it then
// refuses anything but an empty record.
uint64_t BytesLeft(FILE* file)
{
    const long at = std::ftell(file);
    const int64_t size = GetStreamSize(file);
    if (at < 0 || size < at)
        return 0;
    return static_cast<uint64_t>(size - at);
}

// [SECTION] Items --------------------------------------------------------------------------------------------

FXChainItem::FXChainItem(uint32_t pluginId)
{
    CreateRiff(pluginId);
}

FXChainItem::FXChainItem(const FXChainItem& other)
{
    Assign(other);
}

FXChainItem::~FXChainItem()
{
    ReleaseRiff();
}

// Replaces the block with a zeroed one for the given plug-in. An id of 0 means a fresh block for
// the plug-in the item already has. The old block is gone before the size is asked for, so on
// failure the item is left without one, and callers learn of this from the result or from HasRiff.
HRESULT FXChainItem::CreateRiff(uint32_t id)
{
    // Read before the release, which drops the block the id belongs to.
    const uint32_t oldId = GetPluginId();
    ReleaseRiff();
    if (id < 1)
        id = oldId;
    const int32_t size = GetPluginManager().GetRiffDataSize(id);
    if (size < 1)
        return E_FAIL;
    // The header is written whatever the plug-in's own size, and chains compare from its end.
    riffAllocated_ = std::max(static_cast<uint32_t>(size), kClipRiffHeaderSize);
    riff_ = reinterpret_cast<ClipRiffHeader*>(new uint8_t[riffAllocated_]());
    riff_->pluginId = id;
    riff_->size = riffAllocated_;
    riff_->collapsed = 1;
    riff_->presetStored = 0;
    return S_OK;
}

void FXChainItem::FreeBlock()
{
    // The block was allocated as a byte array, so it has to be deleted as one and not as a
    // ClipRiffHeader.
    delete[] reinterpret_cast<uint8_t*>(riff_);
    riff_ = nullptr;
    riffAllocated_ = 0;
}

// The order matters: the bus first lets go of its instances, then the plug-in is told while the
// block can still be read, and only then is the memory freed. An item without a block returns
// E_FAIL, which the callers here ignore because there was nothing to release.
HRESULT FXChainItem::ReleaseRiff()
{
    if (!riff_)
        return E_FAIL;
    // A bus may hold the block's instance, and the mixdown may be mixing it: Reset takes the driver's lock.
    if (FXBus* bus = GetFXBus())
        bus->Reset();
    GetPluginManager().SendApplicationMessage(riff_->pluginId, APP_MSG_FREE_RIFF, reinterpret_cast<uintptr_t>(riff_),
                                              0);
    FreeBlock();
    return S_OK;
}

// Deep copy: the item gets a block of its own, so the two can be edited and freed apart. A source
// without a block empties this item and returns E_FAIL.
HRESULT FXChainItem::Assign(const FXChainItem& other)
{
    if (&other == this)
        return S_OK;
    if (!other.riff_) {
        ReleaseRiff();
        return E_FAIL;
    }
    if (FAILED(CreateRiff(other.riff_->pluginId)))
        return E_FAIL;
    // The copy brings the source's header with it, so the size is set again to what was allocated
    // here. With 400 bytes there and 600 here, the first 400 are copied, the last 200 stay zero
    // and size becomes 600.
    std::memcpy(riff_, other.riff_, std::min(riffAllocated_, other.riffAllocated_));
    riff_->size = riffAllocated_;
    // Sent once the contents and the size are final, since the plug-in is handed the finished
    // block.
    GetPluginManager().SendApplicationMessage(riff_->pluginId, APP_MSG_RIFF_COPIED, reinterpret_cast<uintptr_t>(riff_),
                                              0);
    return S_OK;
}

ClipRiffHeader* FXChainItem::GetRiff() const
{
    ASSERT_AT(riff_ != nullptr, kItemSource, kAssertNoRiff);
    return riff_;
}

uint32_t FXChainItem::GetSize() const
{
    ASSERT_AT(riff_ != nullptr, kItemSource, kAssertNoRiff);
    return static_cast<uint32_t>(sizeof(FXChainItem) + riffAllocated_ + name_.capacity());
}

// Two items without a block are equal; one with and one without are not. Of the header only the
// plug-in id, gain and state count. Other fields may differ between equal effects: the bus, for
// one, writes the instance number there while mixing.
bool FXChainItem::IsEqual(const FXChainItem& other) const
{
    if (!riff_ || !other.riff_)
        return !riff_ && !other.riff_;
    if (riff_->pluginId != other.riff_->pluginId || riffAllocated_ != other.riffAllocated_)
        return false;
    const auto* a = reinterpret_cast<const uint8_t*>(riff_);
    const auto* b = reinterpret_cast<const uint8_t*>(other.riff_);
    // The subtraction cannot wrap below zero, as CreateRiff never allocates less than the header.
    return std::memcmp(a + kClipRiffHeaderSize, b + kClipRiffHeaderSize, riffAllocated_ - kClipRiffHeaderSize) == 0 &&
           riff_->gain == other.riff_->gain && riff_->state == other.riff_->state;
}

void FXChainItem::Render(float x, float y, int32_t slot)
{
    if (!riff_)
        return;
    const PluginRecord* record = GetPluginManager().IsPluginLoaded(riff_->pluginId)
                                     ? GetPluginManager().GetPluginRecord(riff_->pluginId)
                                     : nullptr;
    if (record && record->RenderPlugin)
        record->RenderPlugin(riff_, static_cast<int32_t>(x), static_cast<int32_t>(y), slot, 0);
}

// [SECTION] Item records -------------------------------------------------------------------------------------

HRESULT FXChainItem::Write(FILE* file)
{
    ASSERT_AT(riff_ != nullptr, kItemSource, kAssertWriteNoRiff);
    if (!riff_ || !file)
        return E_FAIL;
    PluginManager& plugins = GetPluginManager();
    // The panel names the effect once it exists; until then the name the plug-in answered at loading does.
    const char* name = nullptr;
    // The plug-in fills this in through the address passed with the message; it stays null if the
    // plug-in has no message function or leaves it alone.
    cRavoPlugin* panel = nullptr;
    if (const PluginRecord* record = plugins.IsPluginLoaded(riff_->pluginId) ? plugins.GetPluginRecord(riff_->pluginId)
                                                                            : nullptr) {
        if (record->SendMessagePlugin)
            record->SendMessagePlugin(PLUGIN_MSG_GET_OBJECT, reinterpret_cast<uintptr_t>(&panel), 0);
        name = panel ? panel->GetName() : (record->info ? record->info->name : nullptr);
    }
    // Without a name, as when the plug-in is not loaded, the name already in the header is
    // written. Clearing the field and copying at most one byte less than its size keeps it
    // terminated.
    if (name) {
        std::memset(riff_->name, 0, sizeof(riff_->name));
        std::memcpy(riff_->name, name, strnlen(name, sizeof(riff_->name) - 1));
    }
    const ChunkHead head{kChunkCPFX, riffAllocated_};
    if (!WriteAll(file, &head, sizeof(head)) || !WriteAll(file, riff_, riffAllocated_))
        return E_FAIL;
    return S_OK;
}

// Has three outcomes. A failure code means the record is unusable. S_OK means the effect was read,
// or the record was empty and the item has no block. The value 1 means the plug-in could not
// supply a block, and name_ then holds the text for the user. FAILED is false for 1, so
// FXChain::Read carries on past a missing effect.
HRESULT FXChainItem::Read(FILE* file)
{
    ReleaseRiff();
    name_.clear();
    ChunkHead head{};
    if (!file || !ReadAll(file, &head, sizeof(head)))
        return E_FAIL;
    if (head.size == 0)
        return S_OK;
    // The size comes from the file: it is bounded by what the file holds before anything is allocated.
    if (head.size > BytesLeft(file)) {
        WriteDebugLog("FX chain item: a record of %u bytes runs past the end of the file\n", head.size);
        return E_FAIL;
    }
    // The whole record is consumed before the plug-in is looked up, so the file stands at the next
    // slot even when the effect is missing.
    std::vector<uint8_t> block(head.size);
    if (!ReadAll(file, block.data(), block.size()))
        return E_FAIL;
    // Zeroed first, so the fields a record shorter than the header does not reach are 0.
    ClipRiffHeader header{};
    std::memcpy(&header, block.data(), std::min<size_t>(block.size(), sizeof(header)));
    // Chains are shared by comparing their items' gains: one that is not a number equals nothing, itself
    // included.
    if (head.size >= kClipRiffHeaderSize && !std::isfinite(header.gain)) {
        WriteDebugLog("FX chain item: the record's gain is not a number\n");
        return E_FAIL;
    }
    PluginManager& plugins = GetPluginManager();
    if (head.size < kClipRiffHeaderSize || !plugins.IsPluginLoaded(header.pluginId & PLUGIN_ID_MASK) ||
        FAILED(CreateRiff(header.pluginId))) {
        name_ = plugins.GetMissingPluginText(false, header);
        return 1;
    }
    // The plug-in's block may differ in size from the stored one. A record of 300 bytes read into
    // a block of 400 leaves the last 100 zero; a longer record is cut. The stored size came along
    // with the copy and is replaced below.
    std::memcpy(riff_, block.data(), std::min<size_t>(riffAllocated_, block.size()));
    riff_->pluginId = header.pluginId;
    riff_->size = riffAllocated_;
    return S_OK;
}

// [SECTION] Chains -------------------------------------------------------------------------------------------

FXChain::FXChain()
{
    if (GetGlobalScope().textManager)
        name_ = GetText(TEXT_NEW_FX_CHAIN);
    else
        name_ = kNameWithoutTexts;
}

FXChain::FXChain(const FXChain& other) : FXChain()
{
    Assign(other);
}

FXChain::~FXChain()
{
    // A bus of this chain would read it on the next block.
    if (FXBus* bus = GetFXBus())
        bus->Reset();
    for (FXChainItem*& item : items_) {
        delete item;
        item = nullptr;
    }
}

// Takes ownership of item, which may be null to empty the slot. With deleteOld false the previous
// item is not deleted, and the caller must have its own pointer to it.
void FXChain::SetItem(int32_t slot, FXChainItem* item, bool deleteOld)
{
    ASSERT_AT(SlotInRange(slot), kChainSource, kAssertSlot);
    if (!SlotInRange(slot))
        return;
    FXChainItem* old = items_[slot];
    {
        // The bus reads the slot under the driver's lock, on the mixdown worker too.
        std::lock_guard<CriticalSection> hold(GetSoundDriver().GetLock());
        items_[slot] = item;
    }
    // The old item is deleted only after the slot has stopped pointing to it. Setting the same
    // item again must not delete it, or the slot would dangle.
    if (deleteOld && old != item)
        delete old;
}

// Gives 0 for an empty slot, which the bus takes to mean that no instance is needed.
uint32_t FXChain::GetItemPluginId(int32_t slot) const
{
    return SlotInRange(slot) && items_[slot] ? items_[slot]->GetPluginId() : 0;
}

ClipRiffHeader* FXChain::GetItemRiff(int32_t slot) const
{
    // HasRiff is asked first because GetRiff asserts on an item without a block.
    return SlotInRange(slot) && items_[slot] && items_[slot]->HasRiff() ? items_[slot]->GetRiff() : nullptr;
}

FXChainItem* FXChain::GetItem(int32_t slot) const
{
    return SlotInRange(slot) ? items_[slot] : nullptr;
}

int32_t FXChain::GetItemCount() const
{
    return static_cast<int32_t>(std::count_if(std::begin(items_), std::end(items_),
                                              [](const FXChainItem* item) { return item != nullptr; }));
}

void FXChain::ClearItems()
{
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        if (items_[slot])
            SetItem(slot, nullptr, true);
    }
}

// Compares slot by slot, so order counts: the same effect in slot 0 of one chain and slot 1 of the
// other makes them unequal. The names are not compared.
bool FXChain::IsEqual(const FXChain& other) const
{
    if (&other == this)
        return true;
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        const FXChainItem* a = items_[slot];
        const FXChainItem* b = other.items_[slot];
        if (!a || !b) {
            // At least one is null here, so the pointers match only when both slots are empty.
            if (a != b)
                return false;
            continue;
        }
        if (!a->IsEqual(*b))
            return false;
    }
    return true;
}

// Each slot gets a copy of its own, and the chain's former items are deleted along the way.
void FXChain::Assign(const FXChain& other)
{
    if (&other == this)
        return;
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        FXChainItem* copy = nullptr;
        if (const FXChainItem* theirs = other.items_[slot]; theirs && theirs->HasRiff()) {
            copy = new FXChainItem(*theirs);
            // A constructor returns no result, so a copy that got no block is recognised here and
            // the slot is left empty.
            if (!copy->HasRiff()) {
                delete copy;
                copy = nullptr;
            }
        }
        SetItem(slot, copy, true);
    }
    name_ = other.name_;
}

// Covers the chain object and its strings; the items' blocks are counted by each item's own
// GetSize.
uint32_t FXChain::GetSize() const
{
    size_t size = sizeof(FXChain) + name_.capacity();
    for (const std::string& text : missing_)
        size += sizeof(std::string) + text.capacity();
    return static_cast<uint32_t>(size);
}

// [SECTION] Chain records ------------------------------------------------------------------------------------

HRESULT FXChain::Write(FILE* file)
{
    if (!file)
        return E_FAIL;
    FXChainRecordHead head{};
    head.id = kChunkFXCN;
    head.size = kNameSize;
    // The head starts zeroed and at most kNameSize - 1 bytes are copied, so a long name is cut and
    // still terminated.
    std::memcpy(head.name, name_.data(), std::min<size_t>(name_.size(), kNameSize - 1));
    if (!WriteAll(file, &head, sizeof(head)))
        return E_FAIL;
    for (FXChainItem* item : items_) {
        // Every slot writes this word, empty or not, because Read expects one per slot; an item
        // record follows only after a 1.
        const uint32_t present = item && item->HasRiff() ? 1 : 0;
        if (!WriteAll(file, &present, sizeof(present)))
            return E_FAIL;
        if (present && FAILED(item->Write(file)))
            return E_FAIL;
    }
    return S_OK;
}

HRESULT FXChain::Read(FILE* file)
{
    if (!file)
        return E_FAIL;
    const long start = std::ftell(file);
    // The record is read whole into items of its own before the chain takes any of it, so a refused record
    // leaves the chain, and the file's position, as they were.
    FXChainItem* read[kSlots] = {};
    const auto refuse = [&]() {
        for (FXChainItem*& item : read) {
            delete item;
            item = nullptr;
        }
        // A read past the end leaves the stream's end and error flags set; they are cleared so
        // that the caller can go on using the file.
        std::clearerr(file);
        std::fseek(file, start, SEEK_SET);
        return E_FAIL;
    };
    FXChainRecordHead head{};
    if (start < 0 || !ReadAll(file, &head, sizeof(head)) || head.id != kChunkFXCN)
        return refuse();
    std::vector<std::string> missing;
    HRESULT result = S_OK;
    for (FXChainItem*& item : read) {
        uint32_t present = 0;
        if (!ReadAll(file, &present, sizeof(present)))
            return refuse();
        if (!present)
            continue;
        item = new FXChainItem;
        const HRESULT itemRead = item->Read(file);
        // The value 1 for a missing effect does not count as failed, so one absent plug-in does
        // not cost the chain its other effects.
        if (FAILED(itemRead))
            return refuse();
        if (!item->HasRiff()) {
            // An empty record is an empty slot; only a named effect is missing.
            if (!item->GetName().empty()) {
                missing.push_back(item->GetName());
                result = 1;
            }
            delete item;
            item = nullptr;
        }
    }
    // A name of 256 characters has no terminator of its own.
    name_.assign(head.name, strnlen(head.name, kNameSize - 1));
    missing_ = std::move(missing);
    // From here nothing can be refused. The slots take over the items read, and a null empties its
    // slot, so no effect of the former chain remains.
    for (int32_t slot = 0; slot < kSlots; ++slot)
        SetItem(slot, read[slot], true);
    return result;
}
