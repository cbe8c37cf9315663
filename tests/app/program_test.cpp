// The real program, started headless from a copy of its folder: it starts, draws frames, ends on a
// desktop request with status 0, and leaves its debug log (with the frames it drew) and its settings behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/debug_log_text.h"
#include "common/test_environment.h"
#include "core/preferences.h"
#include "platform/registry/registry.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// How long a program may take to show its window, and a stopped one to write its settings and go: bounds on a
// hang, not speed goals (every setting writes the registry file through fsync, which a busy machine makes slow,
// and the sanitizers' leak check runs at the end).
constexpr auto kStartWait = std::chrono::seconds(60);
constexpr auto kExitWait = std::chrono::seconds(15);

// Values in a registry file: one line each, starting with the quoted name.
size_t RegistryValueCount(const std::string& file)
{
    const std::string text = ReadWholeFile(file);
    size_t count = 0;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        if (text[pos] == '"')
            ++count;
        pos = end + 1;
    }
    return count;
}

// Writes one setting into another registry file through the registry itself.
bool SetRegistryDword(const std::string& file, const char* name, uint32_t value)
{
    const std::string own = getenv("PULSEMILL_REGISTRY");
    setenv("PULSEMILL_REGISTRY", file.c_str(), 1);
    HKEY key = nullptr;
    bool done = RegCreateKeyEx(HKEY_LOCAL_MACHINE, Preferences::kRegistryKey, &key) == ERROR_SUCCESS;
    if (done) {
        done = RegSetValueEx(key, name, REG_DWORD, reinterpret_cast<const uint8_t*>(&value), sizeof(value)) ==
               ERROR_SUCCESS;
        RegCloseKey(key);
    }
    setenv("PULSEMILL_REGISTRY", own.c_str(), 1);
    return done;
}

// One setting of another registry file, read through the registry itself; -1 when it is not there.
int64_t GetRegistryDword(const std::string& file, const char* name)
{
    const std::string own = getenv("PULSEMILL_REGISTRY");
    setenv("PULSEMILL_REGISTRY", file.c_str(), 1);
    HKEY key = nullptr;
    int64_t result = -1;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, Preferences::kRegistryKey, &key) == ERROR_SUCCESS) {
        uint32_t value = 0;
        DWORD type = 0;
        DWORD size = sizeof(value);
        if (RegQueryValueEx(key, name, &type, reinterpret_cast<uint8_t*>(&value), &size) == ERROR_SUCCESS)
            result = value;
        RegCloseKey(key);
    }
    setenv("PULSEMILL_REGISTRY", own.c_str(), 1);
    return result;
}

// Each test copies the staged program into its own fresh folder and gives it a registry file of its own.
class ProgramRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder_ = TestFolder() + "Pulsemill/";
        std::error_code ec;
        fs::copy(PULSEMILL_STAGE_DIR, folder_, fs::copy_options::recursive, ec);
        ASSERT_FALSE(ec) << ec.message();
        // The reports of whatever ran the staged program before (the demo song's writer among them) go, whatever
        // the case of their folder's name: the program writes into the one it finds.
        fs::remove_all(folder_ + "bin", ec);
        fs::remove_all(folder_ + "Bin", ec);
        registry_ = TestFolder() + "program-registry.txt";
    }

    void Start()
    {
        std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                        "PULSEMILL_REGISTRY=" + registry_, "HOME=" + TestFolder()};
        // Everything else of this process's environment, the Mesa settings of the test environment among it.
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("SDL_", 0) != 0 && entry.rfind("PULSEMILL_", 0) != 0 && entry.rfind("HOME=", 0) != 0)
                env.push_back(entry);
        }
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = folder_ + "pulsemill";
        char* argv[] = {program.data(), nullptr};
        // Started from another folder: the program must find its files beside itself.
        ASSERT_EQ(posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    }

    std::string Log() const { return DebugLogIn(folder_); }

    // After a run: nothing of the skin was missing, and the texture report lists every sheet of the screen size.
    void ExpectWholeSkinLoaded(const std::string& screen) const
    {
        const std::string log = Log();
        for (const char* complaint : {"Couldn't find sprite", "Could not find font", "Could not open", "Unable to find",
                                      "skipped", "in SpriteManager", "in TextureManager", "in FontManager",
                                      "Couldn't read the CD indicator"})
            EXPECT_EQ(log.find(complaint), std::string::npos) << complaint << " in\n" << log;
        size_t sheets = 0;
        // Sheets and pictures in folders of their own below it (the CD indicator, the profile pictures) are loaded
        // too.
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder_ + "Bitmaps/" + screen))
            sheets += entry.path().extension() == ".bmp" ? 1 : 0;
        EXPECT_GT(sheets, 0u);
        const std::string report = ReadWholeFile(folder_ + "bin/debug.txt");
        EXPECT_EQ(report.rfind("Texture Manager report - " + std::to_string(sheets) + " textures", 0), 0u) << report;
    }

    bool WaitForLog(const std::string& text, std::chrono::seconds limit)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            if (Log().find(text) != std::string::npos)
                return true;
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return Log().find(text) != std::string::npos;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // The exit status, or -1 when the program did not end within the time.
    int WaitForExit(std::chrono::milliseconds limit)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    void TearDown() override
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    std::string folder_;
    std::string registry_;
    pid_t pid_ = 0;
};

TEST_F(ProgramRun, StartsHeadlessAndEndsOnSigtermLeavingLogAndSettings)
{
    Start();
    ASSERT_TRUE(WaitForLog("Main window 1024x768", kStartWait)) << Log();
    ASSERT_TRUE(WaitForLog("First frame drawn\n", kStartWait)) << Log();
    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(kExitWait), 0);

    const std::string log = Log();
    EXPECT_EQ(log.rfind("Begin debug log compiled at ", 0), 0u);
    unsigned frames = 0;
    const size_t end = log.find("The message loop ends after ");
    ASSERT_NE(end, std::string::npos) << log;
    ASSERT_EQ(std::sscanf(log.c_str() + end, "The message loop ends after %u frames", &frames), 1);
    EXPECT_GE(frames, 1u);
    ASSERT_TRUE(fs::exists(registry_));
    EXPECT_EQ(RegistryValueCount(registry_), 52u);
    ExpectWholeSkinLoaded("1024x768");
}

TEST_F(ProgramRun, TheResolutionSettingSizesTheWindow)
{
    ASSERT_EQ(SetRegistryDword(registry_, "Resolution", 1), true);
    Start();
    ASSERT_TRUE(WaitForLog("Main window 1280x960", kStartWait)) << Log();
    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(kExitWait), 0);
    ExpectWholeSkinLoaded("1280x960");
}

TEST_F(ProgramRun, LoadsTheSamplePlayerFromItsPluginsFolder)
{
    Start();
    ASSERT_TRUE(WaitForLog("Plug-in \"Sample Player\" (id 20) loaded from sampleplayer.so\n", kStartWait)) << Log();
    ASSERT_TRUE(WaitForLog("Main window 1024x768", kStartWait)) << Log();
    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(kExitWait), 0);
    EXPECT_EQ(Log().find("left out"), std::string::npos) << Log();
}

TEST_F(ProgramRun, TheFirstRunLoadsTheDemoSongAndTheSecondDoesNot)
{
    Start();
    ASSERT_TRUE(WaitForLog("First frame drawn\n", kStartWait)) << Log();
    EXPECT_NE(Log().find("Loaded the demo song DEMO SONGS\\DEVEZURE.pm7\n"), std::string::npos) << Log();
    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(kExitWait), 0) << "the song just loaded has no unsaved changes";
    EXPECT_EQ(GetRegistryDword(registry_, "Load Demo Song"), 0);
    ExpectWholeSkinLoaded("1024x768");

    // The second run's log on its own.
    fs::remove_all(folder_ + "bin");
    Start();
    ASSERT_TRUE(WaitForLog("First frame drawn\n", kStartWait)) << Log();
    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(kExitWait), 0);
    EXPECT_EQ(Log().find("demo song"), std::string::npos) << Log();
}

} // namespace
