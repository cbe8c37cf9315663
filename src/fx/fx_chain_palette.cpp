// The FX-chain palette and its "FXPL" chunk.
#include "fx/fx_chain_palette.h"

#include <mutex>

#include "audio/sound_driver.h"
#include "platform/log/debug_log.h"

namespace {

// Keeps the song's chains in a palette that can be searched by content or position and stored as
// one chunk with its length in front. Write stores each chain after a header whose size it fills
// in last; Read builds chains until that size is used up and gathers the texts of missing effects.
// One global pointer, set by BindFXChainPalette, gives access to the palette in use and is reset
// when that palette is destroyed.
FXChainPalette* g_fxChainPalette = nullptr;

} // namespace

FXChainPalette::~FXChainPalette()
{
    Clear();
    if (g_fxChainPalette == this)
        g_fxChainPalette = nullptr;
}

FXChain* FXChainPalette::FindEqual(const FXChain& chain) const
{
    for (FXChain* listed : GetEntries()) {
        if (listed->IsEqual(chain))
            return listed;
    }
    return nullptr;
}

FXChain* FXChainPalette::GetAt(int32_t index) const
{
    int32_t at = 0;
    for (FXChain* listed : GetEntries()) {
        // The count goes up after the comparison, so index 0 is the first chain; a negative index
        // or one past the end matches nothing.
        if (at++ == index)
            return listed;
    }
    return nullptr;
}

HRESULT FXChainPalette::Write(FILE* file)
{
    if (!file)
        return E_FAIL;
    const long start = std::ftell(file);
    ChunkHead head{kChunkFXPL, 0};
    if (start < 0 || std::fwrite(&head, sizeof(head), 1, file) != 1)
        return E_FAIL;
    for (FXChain* chain : GetEntries()) {
        if (FAILED(chain->Write(file)))
            return E_FAIL;
    }
    const long end = std::ftell(file);
    // The size leaves out the 8-byte header: with start at 100 and end at 372 it is 372 - 100 - 8
    // = 264.
    head.size = static_cast<uint32_t>(end - start - static_cast<long>(sizeof(head)));
    if (std::fseek(file, start, SEEK_SET) != 0 || std::fwrite(&head, sizeof(head), 1, file) != 1 ||
        std::fseek(file, end, SEEK_SET) != 0)
        return E_FAIL;
    return S_OK;
}

HRESULT FXChainPalette::Read(FILE* file)
{
    if (!file)
        return E_FAIL;
    ChunkHead head{};
    if (std::fread(&head, sizeof(head), 1, file) != 1)
        return E_FAIL;
    if (head.id != kChunkFXPL) {
        WriteDebugLog("FX-chain palette: the chunk is not FXPL\n");
        return E_FAIL;
    }
    if (head.size == 0)
        return S_OK;
    // BytesLeft gives 0 when it cannot tell, so a chunk that is not empty is refused then too.
    if (head.size > BytesLeft(file)) {
        WriteDebugLog("FX-chain palette: a chunk of %u bytes runs past the end of the file\n", head.size);
        return E_FAIL;
    }
    const long start = std::ftell(file);
    while (std::ftell(file) - start < static_cast<long>(head.size)) {
        auto* chain = new FXChain;
        const HRESULT read = chain->Read(file);
        // A chain that reads past the chunk's own length is damaged too.
        if (FAILED(read) || std::ftell(file) - start > static_cast<long>(head.size)) {
            delete chain;
            return E_FAIL;
        }
        if (read == 1)
            missing_.insert(missing_.end(), chain->GetMissing().begin(), chain->GetMissing().end());
        Add(chain);
    }
    return S_OK;
}

FXChainPalette* GetFXChainPalette()
{
    return g_fxChainPalette;
}

void BindFXChainPalette(FXChainPalette* palette)
{
    g_fxChainPalette = palette;
}
