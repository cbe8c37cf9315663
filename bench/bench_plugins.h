// The program's plug-ins and the benchmarks' further builds of the delay (under other ids) in one folder.
#pragma once
#include <filesystem>
#include <string>

#include "platform/files/paths.h"

// Copied once: a library is mapped from its file while loaded, so the file may not be written again.
inline std::string BenchPluginFolder()
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::current_path() / "fx-plugins";
    std::error_code ec;
    fs::create_directories(folder, ec);
    for (const std::string& from : {ExecutableFolder() + "Pulsemill/plugins", ExecutableFolder() + "bench-plugins"}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(from, ec))
            fs::copy_file(entry.path(), folder / entry.path().filename(), fs::copy_options::skip_existing, ec);
    }
    return folder.string();
}
