// How fast the graphics layer draws and loads on Mesa: frames of 2,000 grid cells in batches and of 500 sprites
// drawn one by one (frames per second), and reading every sprite description of the skin at start-up.
#include <benchmark/benchmark.h>

#include "core/global_scope.h"
#include "gfx/batch_renderer.h"
#include "gfx/sprite_manager.h"
#include "skin_screen.h"

namespace {

constexpr int kGridCells = 2000;
constexpr int kSprites = 500;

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
