// Palettes: the song's lists of shared, reference-counted resources (clips, samples, FX chains), one list a kind.
#pragma once
#include <cstdint>
#include <list>
#include <string>
#include <strings.h>

#include "platform/log/debug_log.h"

struct InUseHolder;

// An entry counts its holders; it goes when its count falls to zero or its palette is cleared.
class cPaletteEntry
{
public:
    cPaletteEntry() = default;
    virtual ~cPaletteEntry() = default;
    cPaletteEntry(const cPaletteEntry&) = delete;
    cPaletteEntry& operator=(const cPaletteEntry&) = delete;

    // Asked to go: the base deletes the entry and agrees. An entry that answers false stays alive.
    virtual bool Release()
    {
        delete this;
        return true;
    }

    uint32_t referenceCount = 0;
};

// A list of entries of one kind. Nodes never own a palette; the entries own themselves through their count.
template <class T> class Palette
{
public:
    Palette() = default;
    Palette(const Palette&) = delete;
    Palette& operator=(const Palette&) = delete;

    // Counts one more holder; an entry already listed is not listed twice (false).
    bool Add(T* entry)
    {
        ASSERT_AT(entry != nullptr, "Palette", 106);
        if (!entry)
            return false;
        ++entry->referenceCount;
        changed_ = true;
        if (IndexOf(entry) >= 0)
            return false;
        entries_.push_back(entry);
        return true;
    }

    // As Add, but an entry not yet listed goes in at index of the order (the end when index is past it).
    bool InsertAt(T* entry, int32_t index)
    {
        if (!entry || IndexOf(entry) >= 0)
            return Add(entry);
        ++entry->referenceCount;
        changed_ = true;
        auto at = entries_.begin();
        for (int32_t i = 0; i < index && at != entries_.end(); ++i)
            ++at;
        entries_.insert(at, entry);
        return true;
    }

    // Counts one holder less; at 0 the entry is asked to go and, when it has gone, unlisted (true).
    bool Release(T* entry)
    {
        ASSERT_AT(entry != nullptr, "Palette", 159);
        if (!entry)
            return false;
        if (entry->referenceCount > 0)
            --entry->referenceCount;
        if (entry->referenceCount > 0)
            return false;
        // Unlisted first, so that nothing compares with its address once it has gone; an entry that refuses
        // to go is listed again.
        const bool listed = IndexOf(entry) >= 0;
        Erase(entry);
        if (static_cast<cPaletteEntry*>(entry)->Release())
            return true;
        if (listed)
            entries_.push_back(entry);
        return false;
    }

    // Every entry is asked to go, whatever its count; the list is empty afterwards.
    void Clear()
    {
        std::list<T*> entries;
        entries.swap(entries_);
        for (T* entry : entries)
            static_cast<cPaletteEntry*>(entry)->Release();
        changed_ = true;
    }

    int32_t IndexOf(const T* entry) const
    {
        int32_t index = 0;
        for (const T* listed : entries_) {
            if (listed == entry)
                return index;
            ++index;
        }
        return -1;
    }

    void Erase(const T* entry) { entries_.remove(const_cast<T*>(entry)); }

    // The first entry whose name equals name without regard to case; null when none.
    T* FindByName(const char* name) const
    {
        for (T* entry : entries_) {
            if (name && strcasecmp(entry->GetName().c_str(), name) == 0)
                return entry;
        }
        return nullptr;
    }

    uint32_t GetCount() const { return static_cast<uint32_t>(entries_.size()); }
    const std::list<T*>& GetEntries() const { return entries_; }
    // The sample palette's own operations (song/sample_palette.cpp); only Palette<cSamplePaletteEntry> has them.
    bool AddSample(T* entry);
    T* FindSample(const char* name) const;
    void ActivateSample(T* entry, InUseHolder& holder);
    void LimitSampleMemory(T* entry);

    // Whether an entry was added or the palette cleared since the last call; the clip views poll it.
    bool TakeChanged()
    {
        const bool changed = changed_;
        changed_ = false;
        return changed;
    }

private:
    std::list<T*> entries_;
    bool changed_ = false;
};
