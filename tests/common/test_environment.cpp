// The test process's own folder, registry file and globals.
#include "test_environment.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/log/debug_log.h"
#include "app/static_globals.h"

namespace {

std::string g_folder;

class ProcessEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/pulsemill-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        g_folder = std::string(made) + "/";
        ASSERT_EQ(chdir(made), 0);
        setenv("PULSEMILL_REGISTRY", (g_folder + "registry.txt").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // Mesa's rasteriser and shader-cache threads still running at exit can make the leak check's
        // stop-the-world scan fail; the software rasteriser then draws on the calling thread.
        setenv("LP_NUM_THREADS", "0", 0);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        BeginDebugLog();
        ConstructStaticGlobals();
    }

    void TearDown() override
    {
        DestroyStaticGlobals();
        if (chdir("/tmp") == 0) {
            std::error_code ec;
            std::filesystem::remove_all(g_folder, ec);
        }
    }
};

const auto* g_environment = ::testing::AddGlobalTestEnvironment(new ProcessEnvironment);

} // namespace

const std::string& TestFolder()
{
    return g_folder;
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteWholeFile(const std::string& path, const std::string& contents)
{
    std::error_code ec;
    const std::filesystem::path where(path);
    if (where.has_parent_path())
        std::filesystem::create_directories(where.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}
