// Layout scripts: the resolution's own folder first, then the shared one, through the global lexer.
#include <gtest/gtest.h>

#include <string>

#include "common/debug_log_text.h"
#include "common/test_environment.h"
#include "core/global_scope.h"
#include "core/layout_scripts.h"
#include "core/script.h"

namespace {

// Writes small scripts into the layout folders, then checks which path FindLayoutScript picks and
// what LoadLayoutScript puts into a Script. Each file holds the name of its folder, so the loaded
// text shows which copy was read.
TEST(LayoutScripts, ResolutionFolderComesFirst)
{
    GetGlobalScope().resolution.BuildPaths();
    WriteWholeFile(TestFolder() + "Scripts/Layouts/1024x768/Both.script", "Where = \"resolution\";\n");
    WriteWholeFile(TestFolder() + "Scripts/Layouts/Both.script", "Where = \"shared\";\n");
    WriteWholeFile(TestFolder() + "Scripts/Layouts/Shared.script", "Where = \"shared\";\n");

    std::string path;
    EXPECT_TRUE(FindLayoutScript("Both", path));
    EXPECT_EQ(path, "Scripts\\Layouts\\1024x768\\Both.script");
    EXPECT_TRUE(FindLayoutScript("Shared", path));
    EXPECT_EQ(path, "Scripts\\Layouts\\Shared.script");
    EXPECT_FALSE(FindLayoutScript("Nowhere", path));
    EXPECT_FALSE(FindLayoutScript(nullptr, path));

    Script script;
    std::string where;
    ASSERT_TRUE(LoadLayoutScript("Both", script, true));
    EXPECT_TRUE(script.GetString("Where", where));
    EXPECT_EQ(where, "resolution");
    EXPECT_TRUE(script.IsResolutionSpecific());
    // The same Script is loaded again, so both its contents and its resolution mark must be
    // replaced.
    ASSERT_TRUE(LoadLayoutScript("Shared", script, true));
    EXPECT_TRUE(script.GetString("Where", where));
    EXPECT_EQ(where, "shared");
    EXPECT_FALSE(script.IsResolutionSpecific());
}

TEST(LayoutScripts, MissingLayoutOnlyStoresReportMissing)
{
    Script script;
    EXPECT_FALSE(LoadLayoutScript("Nowhere", script, false));
    // The flag is taken from the last argument even though the load failed, and it is what keeps
    // the lookup below from logging.
    EXPECT_FALSE(script.GetReportMissing());
    const DebugLogMark log;
    EXPECT_EQ(script.FindNode("Anything"), nullptr);
    EXPECT_EQ(log.Since(), "");
}

} // namespace
