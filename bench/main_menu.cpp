// The main menu on Mesa at 1024x768: the CPU time of one frame of its slide (the picture of the track screen
// under its tint, the side frames, the seven entries and the bars), the slide restarted every 60 frames so the
// frames measured are moving ones; and the snapshot of the track screen it takes as it opens.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "arranger/main_menu.h"
#include "arranger/track_grid.h"
#include "audio/sound_driver.h"
#include "core/global_scope.h"
#include "skin_screen.h"
#include "song/palette_lists.h"
#include "song/song_data.h"

namespace {

struct MenuScreen
{
    MenuScreen()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (!TheScreen().Ready())
            return;
        PrepareSongScreen();
        grid.Build();
        menu = new cMainMenu(&grid, nullptr);
    }
    ~MenuScreen()
    {
        delete menu;
        GetSoundDriver().CloseOutput();
    }
    TrackGrid grid;
    cMainMenu* menu = nullptr;
};

MenuScreen& TheMenu()
{
    static MenuScreen screen;
    return screen;
}

void MainMenuSlideFrame(benchmark::State& state)
{
    MenuScreen& screen = TheMenu();
    if (!screen.menu) {
        state.SkipWithError("no device or no skin");
        return;
    }
    screen.menu->CaptureTrackScreen();
    int frame = 0;
    Frames(state, [&] {
        if (frame++ % 60 == 0)
            screen.menu->BeginShow();
        screen.menu->Render(0.0f, 0.0f);
    });
}
BENCHMARK(MainMenuSlideFrame)->Unit(benchmark::kMillisecond);

void MainMenuSnapshot(benchmark::State& state)
{
    MenuScreen& screen = TheMenu();
    if (!screen.menu) {
        state.SkipWithError("no device or no skin");
        return;
    }
    Frames(state, [&] { screen.menu->CaptureTrackScreen(); });
}
BENCHMARK(MainMenuSnapshot)->Unit(benchmark::kMillisecond);

} // namespace
