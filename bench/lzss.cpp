// LZSS packing and unpacking speed on a song-like body and on random bytes, 1 MB each.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "core/lzss.h"

namespace {

// Measures packing and unpacking on two fixed bodies of the same size, one with much repetition
// and one with almost none. Body builds both on its first call and keeps them. Pack and Unpack
// pass a codec method to Run, which wraps the strings in memory streams and returns what was
// written. Throughput is counted in unpacked bytes in both directions, so the two rates can be
// compared.
constexpr size_t kBodySize = 1 << 20;

void AppendU32(std::string* body, uint32_t value)
{
    // Appends the four bytes in the machine's own order.
    body->append(reinterpret_cast<const char*>(&value), sizeof(value));
}

void AppendF32(std::string* body, float value)
{
    body->append(reinterpret_cast<const char*>(&value), sizeof(value));
}

// What a song's chunk stream looks like: four-letter tags with sizes, small records of track and bar
// numbers, runs of envelope points, named clip records padded with zeros, and plug-in data.
std::string SongLikeBody()
{
    // A fixed seed gives the same body every run, so speeds and ratios stay comparable.
    std::mt19937 random(2024);
    std::string body;
    while (body.size() < kBodySize) {
        switch (random() % 5) {
        case 0:
            body += "TRAK";
            AppendU32(&body, 8);
            AppendF32(&body, 0.8f);
            AppendF32(&body, 0.5f);
            break;
        case 1:
            body += "CPHD";
            // The size 4 covers only the count that follows; the three CPOS records come after it
            // as chunks of their own, 12 bytes each.
            AppendU32(&body, 4);
            AppendU32(&body, 3);
            for (int k = 0; k < 3; ++k) {
                body += "CPOS";
                AppendU32(&body, 12);
                AppendU32(&body, random() % 99);
                AppendU32(&body, random() % 70);
                AppendU32(&body, 1);
            }
            break;
        case 2:
            body += "VPRF";
            AppendU32(&body, 8);
            AppendU32(&body, 1 + random() % 1120);
            AppendF32(&body, static_cast<float>(random() % 100) / 100.0f);
            break;
        case 3: {
            body += "CLIP";
            AppendU32(&body, 308);
            // The buffer starts as zeros and the name takes at most seven characters, as in "Clip
            // 63", so at least 301 zero bytes follow for the packer to shorten.
            std::string record(308, '\0');
            std::snprintf(record.data(), record.size(), "Clip %u", static_cast<unsigned>(random() % 64));
            body += record;
            break;
        }
        default:
            body += "RIFF";
            AppendU32(&body, 256);
            // About one byte in four is random and the rest are zero.
            for (int k = 0; k < 256; ++k)
                body += static_cast<char>(random() % 4 == 0 ? random() : 0);
        }
    }
    // The last record usually runs past the target, so the body is cut to exactly 1 MiB, possibly
    // in the middle of a record.
    body.resize(kBodySize);
    return body;
}

std::string RandomBody()
{
    std::mt19937 random(7);
    std::string body(kBodySize, '\0');
    for (char& c : body)
        c = static_cast<char>(random());
    return body;
}

// The codec works on streams; memory streams keep the disk out of the measurement.
std::string Run(HRESULT (LZSSCodec::*step)(FILE*, FILE*), const std::string& input, bool closesOutput)
{
    // The stream is opened for reading only, so the cast does not lead to a write into the const
    // input.
    FILE* in = fmemopen(const_cast<char*>(input.data()), input.size(), "rb");
    char* buffer = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&buffer, &size);
    LZSSCodec codec;
    // Compress closes its output when it succeeds and Decompress leaves it open, which
    // closesOutput tells apart. A failed step also leaves the closing to this line. Closing twice
    // would be undefined, and the buffer and size are settled only once the stream is closed.
    if (FAILED((codec.*step)(in, out)) || !closesOutput)
        std::fclose(out);
    std::fclose(in);
    std::string output(buffer, size);
    // open_memstream allocates the buffer with malloc and leaves it to the caller to free.
    std::free(buffer);
    return output;
}

std::string Pack(const std::string& input)
{
    return Run(&LZSSCodec::Compress, input, true);
}

std::string Unpack(const std::string& input)
{
    return Run(&LZSSCodec::Decompress, input, false);
}

const std::string& Body(bool random)
{
    static const std::string song = SongLikeBody();
    static const std::string noise = RandomBody();
    return random ? noise : song;
}

void BM_Pack(benchmark::State& state)
{
    const std::string& body = Body(state.range(0) != 0);
    size_t packed = 0;
    for (auto _ : state)
        packed = Pack(body).size();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
    // Packed size over original size: 0.25 would mean a quarter of the bytes, and above 1 the body
    // grew.
    state.counters["ratio"] = static_cast<double>(packed) / static_cast<double>(body.size());
}

void BM_Unpack(benchmark::State& state)
{
    const std::string& body = Body(state.range(0) != 0);
    const std::string packed = Pack(body);
    // Checks the round trip once before timing; after SkipWithError the loop below runs no
    // iterations.
    if (Unpack(packed) != body)
        state.SkipWithError("the unpacked body differs");
    for (auto _ : state)
        benchmark::DoNotOptimize(Unpack(packed).size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}

BENCHMARK(BM_Pack)->ArgName("random")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Unpack)->ArgName("random")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
