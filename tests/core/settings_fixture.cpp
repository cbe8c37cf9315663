// Restarting the globals on a registry of the test's making.
#include "settings_fixture.h"

#include <stdlib.h>

#include <cstdio>
#include <cstring>

#include "common/test_environment.h"
#include "core/global_scope.h"
#include "core/preferences.h"
#include "app/static_globals.h"
#include "platform/registry/registry.h"

namespace {

// A failed assertion ends only this function, not the test that called it, and no value is stored
// then.
void Store(const char* name, DWORD type, const void* data, DWORD size)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, Preferences::kRegistryKey, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueEx(key, name, type, static_cast<const uint8_t*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
}

} // namespace

std::string RegistryFile()
{
    // The variable may be unset, and a std::string must not be built from a null pointer.
    const char* path = getenv("PULSEMILL_REGISTRY");
    return path ? path : "";
}

void StoreDword(const char* name, int32_t value)
{
    Store(name, REG_DWORD, &value, sizeof(value));
}

void StoreText(const char* name, const std::string& text)
{
    // The stored size includes the terminating zero.
    Store(name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

int CountStoredValues()
{
    int count = 0;
    const std::string text = ReadWholeFile(RegistryFile());
    // Visits the start of each line; a line beginning with a quote is a value.
    for (size_t pos = 0; pos < text.size(); pos = text.find('\n', pos) + 1) {
        if (text[pos] == '"')
            ++count;
        // Without this exit, npos + 1 would wrap to 0 and the count would start over for ever.
        if (text.find('\n', pos) == std::string::npos)
            break;
    }
    return count;
}

int SettingIndex(const char* name)
{
    const auto& settings = GetGlobalScope().settings;
    for (size_t i = 0; i < settings.size(); ++i)
        if (std::strcmp(settings[i]->name, name) == 0)
            return static_cast<int>(i);
    return -1;
}

void SettingsTest::SetUp()
{
    // Destroying the globals writes the settings, so the file is removed afterwards; the new
    // globals then find nothing stored.
    DestroyStaticGlobals();
    std::remove(RegistryFile().c_str());
    ConstructStaticGlobals();
}

void SettingsTest::Restart()
{
    DestroyStaticGlobals();
    ConstructStaticGlobals();
}
