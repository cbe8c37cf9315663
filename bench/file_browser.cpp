// The file browser: listing a folder of 2,000 WAV files with every header read (goal: under 200 ms), and whole
// frames of the browser while a 200 MB WAV file loads on its worker behind the progress dialog (goal: every frame
// under 20 ms; the slowest frame is reported as max_ms, after two frames that upload the textures).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/wave_obj.h"
#include "core/global_scope.h"
#include "media/file_info_list.h"
#include "media/file_manager.h"
#include "media/file_palette_entries.h"
#include "skin_screen.h"
#include "song/palette.h"
#include "song/palette_lists.h"
#include "song/sample_palette.h"
#include "ui/interface_dialog.h"
#include "ui/interface_fonts.h"
#include "ui/interface_global.h"

namespace fs = std::filesystem;

namespace {

// Times the file browser and the file manager against real files in temporary folders that are
// written on first use. WavFolder and LargeWavFolder return an empty path when writing failed, and
// the benchmarks then skip. BrowserScreen sets up the interface root and a list for one folder,
// and its Frame draws both between the input state's begin and end calls. The root has to be bound
// before the list or file manager is made and unbound after they are gone. The two browser frame
// benchmarks also time each frame themselves, because an average would hide a single slow one.
constexpr int kWavFiles = 2000;
// 209,715,200 bytes, a whole number of the 1 MiB blocks written below, so the data length equals
// the size given in the header.
constexpr uint32_t kLargeWavBytes = 200u * 1024 * 1024;

// A folder of its own under /tmp, removed when the program ends.
class BenchFolder
{
public:
    BenchFolder()
    {
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array. On
        // failure path_ stays empty, and the destructor removes nothing.
        char pattern[] = "/tmp/pulsemill-bench-files-XXXXXX";
        if (const char* made = mkdtemp(pattern))
            path_ = made;
    }
    ~BenchFolder()
    {
        // The error_code overload reports failure without throwing, which matters inside a
        // destructor.
        std::error_code ec;
        if (!path_.empty())
            fs::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

const std::string& WavFolder()
{
    static BenchFolder folder;
    // A static initialiser runs once, so later calls reuse the files. One failed save makes the
    // result false for the rest of the run, and callers then get the empty path.
    static const bool written = [] {
        cWaveObj wave;
        // One short wave of 441 frames is saved under every name, from "Loop 0000.wav" to "Loop
        // 1999.wav".
        std::vector<float> values(2 * 441, 100.0f);
        wave.SetSamples(441, values.data(), false);
        wave.markers.Reset(wave.GetFrames());
        char name[64];
        for (int i = 0; i < kWavFiles; ++i) {
            std::snprintf(name, sizeof(name), "/Loop %04d.wav", i);
            if (wave.Save((folder.Path() + name).c_str()) != S_OK)
                return false;
        }
        return true;
    }();
    static const std::string none;
    return written ? folder.Path() : none;
}

const std::string& LargeWavFolder()
{
    static BenchFolder folder;
    static const bool written = [] {
        FILE* file = std::fopen((folder.Path() + "/large.wav").c_str(), "wb");
        if (!file)
            return false;
        // Eleven 32-bit words make the 44-byte WAV header, written in the machine's byte order,
        // which has to be little-endian for the format. The RIFF size leaves out its own first 8
        // bytes, so it is the data plus 36.
        const uint32_t header[11] = {0x46464952, 36 + kLargeWavBytes, 0x45564157, 0x20746D66, 16, 0x00020001,
                                     44100, 44100 * 4, 0x00100004, 0x61746164, kLargeWavBytes};
        std::fwrite(header, sizeof(header), 1, file);
        std::vector<char> block(1 << 20, 0);
        // 200 passes of 1 MiB of zeros; this counter hides the outer static of the same name.
        for (uint32_t written = 0; written < kLargeWavBytes; written += static_cast<uint32_t>(block.size()))
            std::fwrite(block.data(), 1, block.size(), file);
        // fclose flushes what is still buffered, so a write error that shows up only here also
        // marks the folder as not written.
        return std::fclose(file) == 0;
    }();
    static const std::string none;
    return written ? folder.Path() : none;
}

// The interface root and the palettes beside the screen's managers, for as long as a benchmark runs.
class BrowserScreen
{
public:
    explicit BrowserScreen(const std::string& folder)
    {
        // The order matters: the palette lists exist first, then the root is published in the
        // global scope and bound, and only then is the list made.
        GlobalScope& scope = GetGlobalScope();
        CreatePaletteLists(scope);
        root_ = std::make_unique<cInterfaceGlobal>();
        scope.interfaceRoot = root_.get();
        BindInterfaceRoot(root_.get());
        list_ = std::make_unique<cFileInfoListMulti>(nullptr, 666, 396, 3, FindInterfaceFont("Goth_bold_plugin_comp"),
                                                     0xC00, folder.c_str());
    }
    ~BrowserScreen()
    {
        // The list goes while the root is still bound. The global pointers are cleared before
        // root_ itself is freed, which happens after this body, so they never point at a destroyed
        // root.
        list_.reset();
        GlobalScope& scope = GetGlobalScope();
        if (scope.samplePalette)
            scope.samplePalette->Clear();
        BindInterfaceRoot(nullptr);
        scope.interfaceRoot = nullptr;
    }
    void Frame()
    {
        GlobalScope& scope = GetGlobalScope();
        scope.inputState.BeginFrame();
        root_->BeginFrame();
        // The list is drawn first, so whatever the root draws, such as a dialog, lies over it.
        list_->Render(263, 11);
        root_->Render(-1.0f, -1.0f);
        scope.inputState.EndFrame();
    }
    cFileInfoListMulti& List() { return *list_; }
    cInterfaceGlobal& Root() { return *root_; }

private:
    std::unique_ptr<cInterfaceGlobal> root_;
    std::unique_ptr<cFileInfoListMulti> list_;
};

void ListingOf2000WavFiles(benchmark::State& state)
{
    if (!TheScreen().Ready() || WavFolder().empty()) {
        state.SkipWithError("no device, no skin or no folder");
        return;
    }
    BrowserScreen screen(WavFolder());
    for (auto _ : state)
        screen.List().Refresh();
    // Checked after the timing, since a listing that missed files would look faster than it is.
    if (screen.List().GetEntryCount() != kWavFiles)
        state.SkipWithError("not every file was listed");
}
BENCHMARK(ListingOf2000WavFiles)->Unit(benchmark::kMillisecond);

void FramesWhileA200MBWavLoads(benchmark::State& state)
{
    if (!TheScreen().Ready() || LargeWavFolder().empty()) {
        state.SkipWithError("no device, no skin or no file");
        return;
    }
    BrowserScreen screen(LargeWavFolder());
    screen.List().Refresh();
    // The cast gives null when the first entry is not a WAV entry, and the benchmark stops before
    // anything is activated.
    auto* wav = dynamic_cast<cWavListEntry*>(screen.List().EntryAt(0));
    if (!wav) {
        state.SkipWithError("the file was not listed");
        return;
    }
    IDirect3DDevice9* device = TheScreen().Device();
    auto frame = [&] {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF1A1C20, 1.0f, 0);
        device->BeginScene();
        screen.Frame();
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    };
    // The first frames upload the browser's and the dialog's textures; they are not part of a load.
    wav->quiet = 1;
    wav->Activate();
    frame();
    frame();
    double slowest = 0.0;
    // Counts restarts only; the load begun before the loop is not included.
    int loads = 0;
    int over = 0;
    for (auto _ : state) {
        // Each load that ends is followed by the next, so every frame measured is one during a load.
        if (wav->GetLoadState() == cWavListEntry::LOAD_IDLE) {
            state.PauseTiming();
            // A finished load leaves its sample in the palette and may leave the dialog open. Both
            // are cleared before the same entry is activated again, with the benchmark's timer
            // paused.
            GetGlobalScope().samplePalette->Clear();
            if (cInterfaceDialog* dialog = screen.Root().GetDialog(); dialog && screen.Root().IsDialogOpen())
                SendMessage(dialog, &screen.Root(), MSG_DIALOG_CLOSED, 0);
            wav->quiet = 1;
            wav->Activate();
            ++loads;
            state.ResumeTiming();
        }
        // Starts after the restart above, so max_ms covers the frame alone. A frame of exactly 20
        // ms counts as over.
        const auto start = std::chrono::steady_clock::now();
        frame();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        slowest = std::max(slowest, took.count());
        over += took.count() >= 20.0 ? 1 : 0;
    }
    state.counters["max_ms"] = slowest;
    state.counters["loads"] = loads;
    state.counters["frames_over_20ms"] = over;
}
// The fixed count makes frames_over_20ms a number out of 300 that can be compared between runs.
BENCHMARK(FramesWhileA200MBWavLoads)->Unit(benchmark::kMillisecond)->Iterations(300);

// Whole frames of the file manager screen (component list, profile boxes, command bar) with the folder of 2,000
// WAV files shown (goal: under 4 ms of CPU a frame).
void FileManagerFramesWith2000Files(benchmark::State& state)
{
    if (!TheScreen().Ready() || WavFolder().empty()) {
        state.SkipWithError("no device, no skin or no folder");
        return;
    }
    // The profile pictures go into the benchmark's own folder.
    setenv("XDG_DATA_HOME", (fs::current_path() / "data-home").c_str(), 1);
    GlobalScope& scope = GetGlobalScope();
    CreatePaletteLists(scope);
    auto root = std::make_unique<cInterfaceGlobal>();
    scope.interfaceRoot = root.get();
    BindInterfaceRoot(root.get());
    {
        // The inner block destroys the file manager before the root is unbound and freed.
        cFileManager files(nullptr);
        FilePathHistory& history = files.GetFileList()->GetHistory();
        // Climbs to the drive list first, so that the absolute folder path is entered from the top
        // whatever folder the history began in.
        while (!history.IsDriveList())
            history.Up();
        history.Enter(WavFolder());
        files.Open();
        IDirect3DDevice9* device = TheScreen().Device();
        auto frame = [&] {
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF1A1C20, 1.0f, 0);
            device->BeginScene();
            scope.inputState.BeginFrame();
            root->BeginFrame();
            files.Render(0.0f, 73.0f);
            root->Render(-1.0f, -1.0f);
            scope.inputState.EndFrame();
            device->EndScene();
            device->Present(nullptr, nullptr, nullptr, nullptr);
        };
        // Two frames outside the timing take the cost of first drawing.
        frame();
        frame();
        for (auto _ : state)
            frame();
        if (files.GetFileList()->GetEntryCount() != kWavFiles)
            state.SkipWithError("not every file was listed");
    }
    BindInterfaceRoot(nullptr);
    scope.interfaceRoot = nullptr;
}
BENCHMARK(FileManagerFramesWith2000Files)->Unit(benchmark::kMillisecond)->Iterations(300);

// The same whole frames with nothing loading, to tell the load's share from the drawing's.
void FramesOfTheBrowserAlone(benchmark::State& state)
{
    if (!TheScreen().Ready() || LargeWavFolder().empty()) {
        state.SkipWithError("no device, no skin or no file");
        return;
    }
    BrowserScreen screen(LargeWavFolder());
    screen.List().Refresh();
    IDirect3DDevice9* device = TheScreen().Device();
    // Nothing is activated here, so no load runs. No frame is drawn before the loop either, so the
    // first timed frame includes anything still to be set up on first drawing.
    double slowest = 0.0;
    int over = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF1A1C20, 1.0f, 0);
        device->BeginScene();
        screen.Frame();
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        slowest = std::max(slowest, took.count());
        over += took.count() >= 20.0 ? 1 : 0;
    }
    state.counters["max_ms"] = slowest;
    state.counters["frames_over_20ms"] = over;
}
BENCHMARK(FramesOfTheBrowserAlone)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace
