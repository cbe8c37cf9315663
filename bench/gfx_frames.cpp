// How fast the graphics layer draws and loads on Mesa: frames of 2,000 grid cells in batches and of 500 sprites
// drawn one by one (frames per second), and reading every sprite description of the skin at start-up.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/static_globals.h"
#include "core/global_scope.h"
#include "gfx/batch_renderer.h"
#include "gfx/font.h"
#include "gfx/graphics_managers.h"
#include "gfx/sprite_manager.h"
#include "gfx/texture_manager.h"
#include "headless_device.h"
#include "platform/files/paths.h"
#include "platform/log/debug_log.h"

namespace {

constexpr int kGridCells = 2000;
constexpr int kSprites = 500;

// The globals, a hidden 1024 x 768 device and the graphics managers with the skin loaded, built once; the run
// keeps to a folder of its own, with its own settings file.
class Screen
{
public:
    Screen()
    {
        skin_ = ExecutableFolder() + "Pulsemill/Bitmaps/1024x768";
        char pattern[] = "/tmp/pulsemill-bench-XXXXXX";
        if (const char* folder = mkdtemp(pattern); folder && chdir(folder) == 0)
            folder_ = folder;
        setenv("PULSEMILL_REGISTRY", (folder_.empty() ? std::string("registry.txt") : folder_ + "/registry.txt").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        BeginDebugLog();
        ConstructStaticGlobals();
        headless_ = new HeadlessDevice;
        device_ = headless_->device;
        if (!device_)
            return;
        GlobalScope& scope = GetGlobalScope();
        scope.device = device_;
        scope.mainWindow = HandleFromWindow(headless_->window);
        MakeManagers();
    }

    ~Screen()
    {
        GlobalScope& scope = GetGlobalScope();
        ReleaseGraphicsManagers(scope);
        scope.device = nullptr;
        delete headless_;
        DestroyStaticGlobals();
        std::error_code ec;
        if (!folder_.empty() && chdir("/tmp") == 0)
            std::filesystem::remove_all(folder_, ec);
    }

    bool Ready() const
    {
        const SpriteManager* sprites = GetGlobalScope().spriteManager;
        return device_ && sprites && sprites->GetCount() > 0;
    }
    IDirect3DDevice9* Device() const { return device_; }

    void MakeManagers()
    {
        GlobalScope& scope = GetGlobalScope();
        ReleaseGraphicsManagers(scope);
        scope.batchRenderer = new BatchRenderer;
        scope.textureManager = new TextureManager(device_, kTextureCapacity);
        scope.fontManager = new FontManager;
        scope.spriteManager = new SpriteManager(kSpriteCapacity);
        scope.spriteManager->LoadFolder(skin_.c_str(), true);
    }

    const Sprite* Find(const char* name) const { return GetGlobalScope().spriteManager->FindSprite(name, false); }

private:
    std::string skin_;
    std::string folder_;
    HeadlessDevice* headless_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
};

Screen& TheScreen()
{
    static Screen screen;
    return screen;
}

template <class Draw> void Frames(benchmark::State& state, Draw draw)
{
    Screen& screen = TheScreen();
    if (!screen.Ready()) {
        state.SkipWithError("no device or no skin");
        return;
    }
    IDirect3DDevice9* device = screen.Device();
    for (auto _ : state) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF1A1C20, 1.0f, 0);
        device->BeginScene();
        draw();
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void GridCellsInBatches(benchmark::State& state)
{
    const Sprite* cell = TheScreen().Find("SoundClipEmpty");
    Frames(state, [cell] {
        BatchRenderer& renderer = *GetGlobalScope().batchRenderer;
        renderer.BeginBatch(cell->texture);
        for (int i = 0; i < kGridCells; ++i)
            cell->DrawScaledInBatch(static_cast<float>(i % 17) * 60.0f, static_cast<float>(i / 17 % 27) * 28.0f,
                                    1.0f, 1.0f, 0xFFFFFFFF);
        renderer.EndBatch();
    });
}
BENCHMARK(GridCellsInBatches)->Unit(benchmark::kMillisecond);

void SpritesOneByOne(benchmark::State& state)
{
    const Sprite* sprites[] = {TheScreen().Find("SquareButtonOff"), TheScreen().Find("PlayButtonOn"),
                               TheScreen().Find("DialNormal"), TheScreen().Find("BlankButtonOff")};
    Frames(state, [&sprites] {
        for (int i = 0; i < kSprites; ++i)
            sprites[i % 4]->Draw(static_cast<float>(i % 25) * 40.0f, static_cast<float>(i / 25) * 36.0f, 0xFFFFFFFF);
    });
}
BENCHMARK(SpritesOneByOne)->Unit(benchmark::kMillisecond);

// Start-up reads every description of the bitmap folder and makes its textures and fonts.
void LoadTheSkin(benchmark::State& state)
{
    Screen& screen = TheScreen();
    if (!screen.Ready()) {
        state.SkipWithError("no device or no skin");
        return;
    }
    for (auto _ : state)
        screen.MakeManagers();
}
BENCHMARK(LoadTheSkin)->Unit(benchmark::kMillisecond);

} // namespace
