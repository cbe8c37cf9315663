// Shared by the settings and shortcut tests: restarting the globals on a registry file of the test's making.
#pragma once
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

// The registry file of the running test.
std::string RegistryFile();
// Values in the registry under the settings' key, written and read without the globals.
void StoreDword(const char* name, int32_t value);
void StoreText(const char* name, const std::string& text);
// The number of values the registry file holds.
int CountStoredValues();
// The index of the setting with this name in the settings list; -1 when there is none.
int SettingIndex(const char* name);

// Each test starts the globals afresh on an empty registry; the program's end and a new start are
// DestroyStaticGlobals and ConstructStaticGlobals.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override;
    // The end of one run and the start of the next, with the registry as it stands.
    static void Restart();
};
