// Plug-in folders for tests: copies of built libraries in a folder of the test's own, and the debug log's
// lines since a mark.
#pragma once
#include <string>
#include <vector>

// The path of a test library ("spy_alpha.so") and of a library the program folder ships ("sampleplayer.so").
std::string TestPluginLibrary(const std::string& file);
std::string ShippedPluginLibrary(const std::string& file);
// Makes the folder (below the test folder) afresh with copies of the libraries; returns the folder's path.
std::string MakePluginFolder(const std::string& folder, const std::vector<std::string>& libraries);

// Where the debug log ends now; the lines written after that point, those that start with prefix.
size_t DebugLogSize();
std::vector<std::string> DebugLogLinesSince(size_t mark, const std::string& prefix = "");
