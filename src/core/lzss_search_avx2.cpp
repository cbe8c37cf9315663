// The encoder's search and item loop built with AVX2 (this file alone is compiled with -mavx2); called only after
// the processor was asked whether it has it.
#include "core/lzss_search.h"

uint32_t EncodeRunAvx2(const uint8_t* window, uint32_t i, uint32_t stop, uint32_t end, LZSSRunState& out)
{
    return lzss_search::EncodeRun(window, i, stop, end, out);
}
