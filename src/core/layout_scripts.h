// Finding and loading layout scripts: "Scripts\Layouts\<resolution>\<name>.script" first, then
// "Scripts\Layouts\<name>.script", under the application folder.
#pragma once
#include <string>

class Script;

// path := the first of the two layout files that exists; false when neither does or name is null.
bool FindLayoutScript(const char* name, std::string& path);
// Loads the layout through the global scope's lexer; when no file exists only reportMissing is
// stored in the script and the result is false.
bool LoadLayoutScript(const char* name, Script& script, bool reportMissing);
