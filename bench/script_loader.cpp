// Loading a generated 2,000-line layout script (nested blocks, numbers, texts, vectors) through the
// global scope's lexer, as screens load their layouts.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/global_scope.h"
#include "core/lexer.h"
#include "core/script.h"
#include "app/static_globals.h"

namespace {

// LayoutText builds the script as text, Setting writes it into a fresh working folder and
// constructs the globals, and the benchmark then loads that file again and again with the global
// lexer. Each load includes opening the file by its relative path, so the working folder must stay
// as Setting left it.
constexpr int kLines = 2000;

// Screens of panels of buttons, every button a block of nine lines.
std::string LayoutText()
{
    std::string text = "// Generated layout\n";
    int lines = 1;
    int screen = 0;
    // A full screen takes 2 + 4 * (2 + 6 * 8) = 202 lines. Nine of them and the heading make 1819;
    // the tenth stops after four buttons of its last panel, at 2005. Opening and closing lines are
    // counted together, and the closing braces are still written after an early stop, so the
    // blocks balance.
    while (lines < kLines) {
        text += "Screen = \"Screen" + std::to_string(screen++) + "\" {\n";
        lines += 2;
        for (int panel = 0; panel < 4 && lines < kLines; ++panel) {
            text += "    Panel = \"Panel" + std::to_string(panel) + "\" {\n";
            lines += 2;
            for (int button = 0; button < 6 && lines < kLines; ++button) {
                char block[512];
                // Comment marks inside a text, a real comment and a negative Y (-7 in panel 0)
                // exercise the lexer's special cases. A block is about 250 characters, well within
                // the buffer.
                std::snprintf(block, sizeof(block),
                              "        Button = \"Button%d\" {\n"
                              "            X = %d;\n"
                              "            Y = %d;\n"
                              "            Width = %d.5;\n"
                              "            Colour = vector(%d, 128, 0.5);\n"
                              "            Text = \"Play /* not a comment */\";\n"
                              "            Enabled = true; /* shown at start */\n"
                              "        }\n",
                              button, button * 40, panel * 32 - 7, 64 + button, button * 20);
                text += block;
                lines += 8;
            }
            text += "    }\n";
        }
        text += "}\n";
    }
    return text;
}

// The globals live in a folder of their own for the run, with their own registry file.
class Setting
{
public:
    Setting()
    {
        char pattern[] = "/tmp/pulsemill-bench-XXXXXX";
        if (!mkdtemp(pattern) || chdir(pattern) != 0)
            std::abort();
        folder = pattern;
        // Replaces any registry path already set, whereas a video driver chosen outside is kept.
        // Both must be set before the globals are constructed.
        setenv("PULSEMILL_REGISTRY", (folder + "/registry.txt").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ConstructStaticGlobals();
        std::filesystem::create_directories("Scripts/Layouts");
        std::ofstream("Scripts/Layouts/Generated.script", std::ios::binary) << LayoutText();
    }
    ~Setting()
    {
        // The globals go first, while the folder of their registry file still exists.
        DestroyStaticGlobals();
        if (chdir("/tmp") == 0) {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    }

private:
    std::string folder;
};

void LoadLayoutScript2000Lines(benchmark::State& state)
{
    // Static, so the setup runs once and outside the timed loop.
    static Setting setting;
    Lexer& lexer = GetGlobalScope().lexer;
    size_t tokens = 0;
    for (auto _ : state) {
        Script script;
        lexer.LoadScript("Scripts\\Layouts\\Generated.script", script, true);
        tokens = script.GetTokens().size();
        benchmark::DoNotOptimize(script.GetRoot());
    }
    state.counters["tokens"] = static_cast<double>(tokens);
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(LoadLayoutScript2000Lines)->Unit(benchmark::kMillisecond);

} // namespace
