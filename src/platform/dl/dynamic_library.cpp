// Shared libraries on dlopen and dlsym.
#include "platform/dl/dynamic_library.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>

namespace {

// Wraps the dl calls and lists a folder's libraries. The error text is kept per thread, and
// LoadLibrary clears it at the start of each call, so it describes only that thread's latest load.
thread_local std::string t_lastError;

} // namespace

HMODULE LoadLibrary(const char* path)
{
    t_lastError.clear();
    HMODULE module = path ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!module) {
        // dlerror clears its message once read, so it is called once and the text copied.
        const char* reason = path ? dlerror() : "no path";
        t_lastError = reason ? reason : "unknown error";
    }
    return module;
}

void* GetProcAddress(HMODULE module, const char* name)
{
    return module && name ? dlsym(module, name) : nullptr;
}

BOOL FreeLibrary(HMODULE module)
{
    return module && dlclose(module) == 0 ? TRUE : FALSE;
}

const char* GetLibraryError()
{
    return t_lastError.c_str();
}

std::vector<std::string> FindLibraries(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || it->path().extension() != ".so")
            continue;
        names.push_back(it->path().filename().string());
    }
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}
