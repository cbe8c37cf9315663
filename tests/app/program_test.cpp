// The real program, started headless from a copy of its folder: it starts, draws frames, ends on a
// desktop request with status 0, and leaves its debug log and its settings behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

// Only a hung program fails on these limits, never a slow one (the sanitizers' exit-time leak check, a busy
// machine): how fast the program starts and ends is a matter for bench/.
constexpr std::chrono::seconds kStartLimit(60);
constexpr std::chrono::seconds kExitLimit(30);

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
        fs::remove_all(folder_ + "bin", ec);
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
    ASSERT_TRUE(WaitForLog("Main window 1024x768", kStartLimit)) << Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // frames run
    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(kExitLimit), 0);

    EXPECT_EQ(Log().rfind("Begin debug log compiled at ", 0), 0u);
    ASSERT_TRUE(fs::exists(registry_));
    EXPECT_EQ(RegistryValueCount(registry_), 52u);
}

TEST_F(ProgramRun, TheResolutionSettingSizesTheWindow)
{
    ASSERT_EQ(SetRegistryDword(registry_, "Resolution", 1), true);
    Start();
    ASSERT_TRUE(WaitForLog("Main window 1280x960", kStartLimit)) << Log();
    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(kExitLimit), 0);
}

} // namespace
