// The samples the player's clips name, each loaded once and shared by every clip that names the same file.
//
// Loading and letting go happen on the main thread, in the host's messages; the mix only looks a sample up by
// the slot and serial its riff block holds, so it neither reads files nor takes a lock. A slot is published
// by its serial only once its data is in place.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class cWaveObj;

struct LoadedSample
{
    const float* samples = nullptr; // interleaved when stereo
    uint32_t frames = 0;
    uint32_t channels = 0;
};

class SampleBank
{
public:
    static constexpr uint32_t kSlots = 256;

    SampleBank();
    ~SampleBank();
    SampleBank(const SampleBank&) = delete;
    SampleBank& operator=(const SampleBank&) = delete;

    // One more holder of the sample of that file, loading it when no slot holds it yet; a file that is missing
    // takes a copy of source when one is given. Answers slot + 1 and its serial, or 0 when the file does not
    // load (one log line says why) or every slot is taken.
    uint32_t Acquire(const char* path, uint32_t& serial, const cWaveObj* source = nullptr);
    // One holder less; the last one frees the sample.
    void Release(uint32_t slot);
    // The sample that slot + 1 and serial name; null when the slot holds another sample or none.
    const LoadedSample* Find(uint32_t slot, uint32_t serial) const;
    uint32_t GetHolders(uint32_t slot) const;

private:
    struct Slot
    {
        std::atomic<uint32_t> serial{0}; // 0: empty
        LoadedSample sample;
        std::unique_ptr<cWaveObj> wave;
        std::string key;
        uint32_t holders = 0;
    };

    Slot slots_[kSlots];
    uint32_t nextSerial_ = 1;
};
