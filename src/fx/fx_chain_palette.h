// The FX-chain palette: the song's FX chains, shared by the clips that point to them and stored as "FXPL", with
// the texts of effects that were missing while chains were read.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "fx/fx_chain.h"
#include "platform/win32.h"
#include "song/palette.h"

class FXChainPalette : public Palette<FXChain>
{
public:
    FXChainPalette() = default;
    ~FXChainPalette();

    // The first listed chain equal to chain; null when none.
    FXChain* FindEqual(const FXChain& chain) const;
    FXChain* GetAt(int32_t index) const;
    HRESULT Write(FILE* file);
    // 0, or E_FAIL for a chunk that is not "FXPL", runs past the file or holds a damaged chain; the chains read
    // before the damage stay listed.
    HRESULT Read(FILE* file);

    const std::vector<std::string>& GetMissing() const { return missing_; }
    void ClearMissing() { missing_.clear(); }
    void AddMissing(const std::vector<std::string>& texts) { missing_.insert(missing_.end(), texts.begin(), texts.end()); }

private:
    std::vector<std::string> missing_;
};

// The song's FX-chain palette, bound by the start-up sequence; null before.
FXChainPalette* GetFXChainPalette();
void BindFXChainPalette(FXChainPalette* palette);
