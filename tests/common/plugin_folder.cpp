// Plug-in folders and debug-log lines for tests.
#include "plugin_folder.h"

#include <filesystem>
#include <sstream>

#include "platform/log/debug_log.h"
#include "debug_log_text.h"
#include "test_environment.h"

// Builds library paths from two directories fixed at compile time, fills a folder below
// TestFolder() with copies of chosen libraries, and reads back debug-log lines from a given
// offset.
std::string TestPluginLibrary(const std::string& file)
{
    return std::string(PULSEMILL_TEST_PLUGIN_DIR) + "/" + file;
}

std::string ShippedPluginLibrary(const std::string& file)
{
    return std::string(PULSEMILL_STAGE_DIR) + "/plugins/" + file;
}

std::string MakePluginFolder(const std::string& folder, const std::vector<std::string>& libraries)
{
    const std::filesystem::path where = std::filesystem::path(TestFolder()) / folder;
    // Emptying the folder first drops libraries left by an earlier call. Two libraries with the
    // same file name make copy_file throw.
    std::filesystem::remove_all(where);
    std::filesystem::create_directories(where);
    // Copies, not links: the loader knows a library by its file, and each folder is to load its own.
    for (const std::string& library : libraries)
        std::filesystem::copy_file(library, where / std::filesystem::path(library).filename());
    return where.string();
}

size_t DebugLogSize()
{
    return DebugLogText().size();
}

std::vector<std::string> DebugLogLinesSince(size_t mark, const std::string& prefix)
{
    const std::string log = DebugLogText();
    // substr throws for a start past the end, so a log shorter than the mark gives no lines.
    std::istringstream text(mark < log.size() ? log.substr(mark) : std::string());
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        // An empty prefix matches every line.
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line);
    }
    return lines;
}
