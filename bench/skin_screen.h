// The screen the drawing benchmarks draw on: the long-lived globals in a folder and registry of their own, a
// hidden 1024 x 768 device and the graphics managers with the generated skin loaded, built once; and a loop of
// whole frames, reported in frames per second.
#pragma once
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
#include "song/palette_lists.h"
#include "song/song_data.h"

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

inline Screen& TheScreen()
{
    static Screen screen;
    return screen;
}

// What the screens of a song need besides the device: the screen's size, the palettes and an empty song.
inline void PrepareSongScreen()
{
    GlobalScope& scope = GetGlobalScope();
    scope.screenWidth = 1024.0f;
    scope.screenHeight = 768.0f;
    CreatePaletteLists(scope);
    GetSongData().Init();
}

// Whole frames of draw, cleared and presented.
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
