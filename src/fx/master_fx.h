// The master chain: an FX chain that owns one plug-in instance per effect for as long as the effect is in it,
// and runs every mixed block through its effects.
#pragma once
#include <cstdint>

#include "fx/fx_chain.h"

class MasterFX : public FXChain
{
public:
    static constexpr uint32_t kNoInstance = 0xFFFFFFFF;

    MasterFX();
    ~MasterFX() override;

    // Releases the old item's instance and takes one for the new item.
    void SetItem(int32_t slot, FXChainItem* item, bool deleteOld) override;
    // out = in, then every effect of the chain on out, whatever it reports.
    HRESULT Process(float* out, const float* in, int32_t count);
    // True when every effect that runs reported after its last block that it has finished.
    bool IsIdle() const;
    void ResetName();
    uint32_t GetInstance(int32_t slot) const { return slot >= 0 && slot < kSlots ? instances_[slot] : kNoInstance; }

private:
    uint32_t instances_[kSlots] = {kNoInstance, kNoInstance, kNoInstance, kNoInstance};
};

// The song's master chain, bound by the start-up sequence; null before.
MasterFX* GetMasterFX();
void BindMasterFX(MasterFX* chain);
