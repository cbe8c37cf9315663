// Each test's own folder, registry file, debug log and globals, made before it starts and removed after it ends.
#include "test_environment.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/log/debug_log.h"
#include "app/static_globals.h"

namespace {

std::string g_folder;
std::string g_runFolder;

// The folders go on the memory file system when there is one: the registry flushes every write to the disk,
// which takes seconds a test on a busy disk and shows nothing the tests look at.
std::string FolderRoot()
{
    if (access("/dev/shm", W_OK | X_OK) == 0)
        return "/dev/shm";
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    return ec ? "/tmp" : temp.string();
}

// A fresh folder under FolderRoot(), with a trailing '/'; the tests cannot go on without one.
std::string MakeFolder()
{
    std::string pattern = FolderRoot() + "/pulsemill-test-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("pulsemill tests: no folder to work in");
        std::exit(1);
    }
    return pattern + "/";
}

void RemoveFolder(const std::string& folder)
{
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

class ProcessEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        g_runFolder = MakeFolder();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // The software rasteriser draws on the calling thread, and the shader cache stays off: test programs
        // running side by side do not each start a thread a core, nor write a cache outside their folders.
        setenv("LP_NUM_THREADS", "0", 0);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    }

    void TearDown() override { RemoveFolder(g_runFolder); }
};

// Every test starts as in a process of its own: an empty folder to work in, an empty registry, a log holding
// only its own lines, and the globals just built. Whatever it leaves behind goes with the folder.
class FreshStartForEveryTest : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        g_folder = MakeFolder();
        if (chdir(g_folder.c_str()) != 0) {
            std::perror("pulsemill tests: cannot work in the test's folder");
            std::exit(1);
        }
        setenv("PULSEMILL_REGISTRY", (g_folder + "registry.txt").c_str(), 1);
        // What the program keeps in the user's data folder (profile pictures, the trash) stays in the test's.
        setenv("XDG_DATA_HOME", (g_folder + "data-home").c_str(), 1);
        BeginDebugLog();
        ConstructStaticGlobals();
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        DestroyStaticGlobals();
        if (chdir(FolderRoot().c_str()) == 0)
            RemoveFolder(g_folder);
    }
};

const auto* g_environment = ::testing::AddGlobalTestEnvironment(new ProcessEnvironment);
const bool g_listening = (::testing::UnitTest::GetInstance()->listeners().Append(new FreshStartForEveryTest), true);

} // namespace

const std::string& TestFolder()
{
    return g_folder;
}

const std::string& RunFolder()
{
    return g_runFolder;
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
