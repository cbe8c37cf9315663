// Reading language tables of hostile shape: one header line of 65 KB (32,768 columns), alone and over
// rows of as many fields, in bytes of file per second.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "core/text_table.h"

namespace {

constexpr int kColumns = 32768;

// Each file is written once, to a temporary path, and removed when the program ends.
class BenchTable
{
public:
    explicit BenchTable(const std::string& contents) : size_(contents.size())
    {
        char pattern[] = "/tmp/pulsemill-bench-XXXXXX.csv";
        const int fd = mkstemps(pattern, 4);
        if (fd < 0)
            return;
        close(fd);
        path_ = pattern;
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out << contents;
        ok_ = static_cast<bool>(out);
    }
    ~BenchTable()
    {
        if (!path_.empty())
            std::remove(path_.c_str());
    }

    const std::string& Path() const { return path_; }
    size_t Size() const { return size_; }
    bool Ok() const { return ok_; }

private:
    std::string path_;
    size_t size_ = 0;
    bool ok_ = false;
};

// A header of kColumns names "a", the last one "a Verbose", over rows of one-letter fields.
std::string WideTable(int rows)
{
    std::string header;
    for (int column = 0; column + 1 < kColumns; ++column)
        header += "a,";
    std::string text = header + "a Verbose\n";
    std::string row;
    for (int column = 0; column + 1 < kColumns; ++column)
        row += "x,";
    row += "y\n";
    for (int r = 0; r < rows; ++r)
        text += row;
    return text;
}

void ReadTable(benchmark::State& state, const BenchTable& table)
{
    if (!table.Ok()) {
        state.SkipWithError("cannot write the benchmark's table");
        return;
    }
    for (auto _ : state) {
        cCSVTextTable texts(table.Path().c_str(), 1, "a");
        if (texts.GetColumns() != kColumns) {
            state.SkipWithError("the table did not load");
            return;
        }
        benchmark::DoNotOptimize(texts.GetText(0));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * table.Size()));
}

void ReadWideHeader(benchmark::State& state)
{
    static const BenchTable table(WideTable(0));
    ReadTable(state, table);
}

void ReadWideHeaderOverRows(benchmark::State& state)
{
    static const BenchTable table(WideTable(16));
    ReadTable(state, table);
}

BENCHMARK(ReadWideHeader)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadWideHeaderOverRows)->Unit(benchmark::kMillisecond);

} // namespace
