// The 3D backdrop on Mesa at 1024x768: a frame that draws only the turning mesh (its update, its subsets and the
// return to the 2D states), beside an empty frame of the same clear and present.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "gfx/background_3d.h"
#include "platform/files/paths.h"
#include "skin_screen.h"

namespace {

void EmptyFrame(benchmark::State& state)
{
    Frames(state, [] {});
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMillisecond);

void BackdropFrame(benchmark::State& state)
{
    if (!TheScreen().Ready()) {
        state.SkipWithError("no device or no skin");
        return;
    }
    const std::string mesh = ExecutableFolder() + "Pulsemill/Meshes\\bigbackground.x";
    auto backdrop = std::make_unique<Background3D>(mesh.c_str(), -16.5f);
    if (!backdrop->HasMesh()) {
        state.SkipWithError("no mesh");
        return;
    }
    Frames(state, [&] {
        backdrop->Update();
        backdrop->Render();
    });
}
BENCHMARK(BackdropFrame)->Unit(benchmark::kMillisecond);

} // namespace
