// The plug-in build: a library with its own copies of core sources loads with dlopen, runs them, and shows
// nothing but its entry points.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "common/debug_log_text.h"
#include "common/test_environment.h"

namespace {

std::string TestPluginPath()
{
    return std::string(PULSEMILL_STAGE_DIR) + "/../testing/plugins/testplugin.so";
}

class PluginBuild : public ::testing::Test
{
protected:
    void SetUp() override
    {
        library_ = dlopen(TestPluginPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
    }
    void TearDown() override
    {
        if (library_)
            dlclose(library_);
    }
    void* library_ = nullptr;
};

TEST_F(PluginBuild, RunsItsOwnCopiesOfTheCoreSources)
{
    using RunFunction = int (*)(const char*);
    auto run = reinterpret_cast<RunFunction>(dlsym(library_, "TestPluginRun"));
    ASSERT_NE(run, nullptr) << dlerror();
    WriteWholeFile(TestFolder() + "Scripts/Plugin.script", "value = 42;\n");

    // Recorded at 1, undone to 0, redone to 1; the script's value read through the plug-in's lexer.
    EXPECT_EQ(run("Scripts\\Plugin.script"), 1042);
    EXPECT_TRUE(DebugLogHas("Test plug-in: counter 1, value 42\n"));
}

TEST_F(PluginBuild, ExportsOnlyItsEntryPoints)
{
    for (const char* hidden : {"WriteDebugLog", "_ZN11UndoManager4UndoEv", "_Z10NativePathRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"})
        EXPECT_EQ(dlsym(library_, hidden), nullptr) << hidden;
}

// The pass-through effect that ships: its sixteen entry points and nothing else, not even the base's own code.
TEST(PassThroughLibrary, ExportsItsSixteenEntryPointsOnly)
{
    const std::string path = std::string(PULSEMILL_STAGE_DIR) + "/plugins/neutralfx.so";
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* entry : {"QueryPlugin", "SetGlobalScope", "SetModuleAddress", "InitialisePlugin",
                              "GetRiffDataSizePlugin", "SendMessagePlugin", "GetFocusID", "RenderPlugin",
                              "ProcessSoundMixPlugin", "UpdateRiffPositionPlugin", "FrameMovePlugin",
                              "RestoreDeviceObjectsPlugin", "InvalidateDeviceObjectsPlugin", "DeleteDeviceObjectsPlugin",
                              "FinalCleanupPlugin", "SetRiffDataPlugin"})
        EXPECT_NE(dlsym(library, entry), nullptr) << entry;
    for (const char* absent : {"SendApplicationMessage", "GetApplicationMessage", "SetDefaultValues", "GetClipInfo",
                               "WriteDebugLog", "_ZN11cRavoPlugin13SetCollapsedEbbb", "_ZN11UndoManager4UndoEv"})
        EXPECT_EQ(dlsym(library, absent), nullptr) << absent;
    using Query = uint32_t (*)(char*);
    char info[256] = {};
    info[5] = 'x';
    EXPECT_EQ(reinterpret_cast<Query>(dlsym(library, "QueryPlugin"))(info), 0x46580004u);
    EXPECT_STREQ(info, "None");
    EXPECT_EQ(info[5], 0) << "four zero bytes follow the name";
    dlclose(library);
}

} // namespace
