// Gives the global text manager a language table of the test's own for the life of the object.
#pragma once
#include <cstdio>
#include <string>

#include "common/test_environment.h"
#include "core/global_scope.h"
#include "core/text_manager.h"

class ScopedLanguageTable
{
public:
    explicit ScopedLanguageTable(const std::string& contents, const char* language = "English")
    {
        WriteWholeFile(File(), contents);
        saved = GetGlobalScope().textManager;
        GetGlobalScope().textManager = new TextManager(language);
    }
    ~ScopedLanguageTable()
    {
        delete GetGlobalScope().textManager;
        GetGlobalScope().textManager = saved;
        std::remove(File().c_str());
    }
    ScopedLanguageTable(const ScopedLanguageTable&) = delete;
    ScopedLanguageTable& operator=(const ScopedLanguageTable&) = delete;

private:
    static std::string File() { return TestFolder() + "Language/Language.csv"; }

    TextManager* saved = nullptr;
};
