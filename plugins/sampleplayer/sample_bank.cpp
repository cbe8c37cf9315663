// The player's shared samples: loading by file, sharing by path, freeing with the last holder.
#include "sample_bank.h"

#include <filesystem>
#include <system_error>

#include "audio/wave_obj.h"
#include "platform/files/paths.h"
#include "platform/log/debug_log.h"

namespace {

// One key for every spelling of a file: native separators, the case the file system has, no "." or "..".
std::string SampleKey(const char* path)
{
    std::error_code ec;
    const std::filesystem::path native = NativePath(path);
    const std::filesystem::path absolute = std::filesystem::absolute(native, ec);
    return (ec ? native : absolute).lexically_normal().string();
}

} // namespace

SampleBank::SampleBank() = default;
SampleBank::~SampleBank() = default;

uint32_t SampleBank::Acquire(const char* path, uint32_t& serial, const cWaveObj* source)
{
    serial = 0;
    if (!path || !path[0])
        return 0;
    const std::string key = SampleKey(path);
    Slot* free = nullptr;
    for (uint32_t i = 0; i < kSlots; ++i) {
        Slot& slot = slots_[i];
        if (slot.holders > 0 && slot.key == key) {
            ++slot.holders;
            serial = slot.serial.load(std::memory_order_relaxed);
            return i + 1;
        }
        if (!free && slot.holders == 0)
            free = &slot;
    }
    if (!free) {
        WriteDebugLog("Sample player: no room for the sample %s; the clip stays silent\n", path);
        return 0;
    }

    // The reader says why a file it opens does not load; the cases it never sees are said here, so a bad
    // file costs one log line.
    std::error_code ec;
    auto wave = std::make_unique<cWaveObj>();
    if (std::filesystem::is_regular_file(key, ec)) {
        if (FAILED(wave->Load(key.c_str())))
            return 0;
    } else if (source && source->GetSamples()) {
        // A sample of the song's palette that was never saved to a file of its own.
        wave->CopyFrom(*source);
    } else {
        WriteDebugLog("Sample player: the sample file %s is missing; the clip stays silent\n", path);
        return 0;
    }
    if (wave->GetFrames() == 0 || !wave->GetSamples()) {
        WriteDebugLog("Sample player: the sample file %s holds no sound; the clip stays silent\n", path);
        return 0;
    }

    free->sample.samples = wave->GetSamples();
    free->sample.frames = wave->GetFrames();
    free->sample.channels = wave->GetChannels();
    free->wave = std::move(wave);
    free->key = key;
    free->holders = 1;
    if (nextSerial_ == 0)
        nextSerial_ = 1;
    serial = nextSerial_++;
    free->serial.store(serial, std::memory_order_release);
    return static_cast<uint32_t>(free - slots_) + 1;
}

void SampleBank::Release(uint32_t slotNumber)
{
    if (slotNumber == 0 || slotNumber > kSlots)
        return;
    Slot& slot = slots_[slotNumber - 1];
    if (slot.holders == 0 || --slot.holders > 0)
        return;
    slot.serial.store(0, std::memory_order_release);
    slot.sample = LoadedSample{};
    slot.wave.reset();
    slot.key.clear();
}

const LoadedSample* SampleBank::Find(uint32_t slotNumber, uint32_t serial) const
{
    if (slotNumber == 0 || slotNumber > kSlots || serial == 0)
        return nullptr;
    const Slot& slot = slots_[slotNumber - 1];
    return slot.serial.load(std::memory_order_acquire) == serial ? &slot.sample : nullptr;
}

uint32_t SampleBank::GetHolders(uint32_t slotNumber) const
{
    return slotNumber == 0 || slotNumber > kSlots ? 0 : slots_[slotNumber - 1].holders;
}
