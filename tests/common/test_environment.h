// Every test runs in a fresh folder of its own, with its own registry file, a new debug log and the globals built.
#pragma once
#include <string>

// The folder the running test works in (its working folder), with a trailing '/'.
const std::string& TestFolder();
// A folder that lasts the whole test program, with a trailing '/': for what the code under test keeps for the
// whole run once it has seen it (the CD drive list), and so the test program makes once.
const std::string& RunFolder();
// Reads a whole file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);
// Writes a whole file, making its folders.
void WriteWholeFile(const std::string& path, const std::string& contents);
