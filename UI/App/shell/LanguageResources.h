// The choice of the user-interface language and of the resource module that carries its texts,
// menus and dialogs: one module per language, in a folder named by the language code.
#pragma once

#include <cstdint>

#include "core/kglString.h"

struct kglLanguage {
    int listIndex;  // the preferences dialog's list entry, from -1
    const char16_t* code;  // empty: the system's language
    const char16_t* name;
};

inline constexpr int kglLanguageCount = 10;
extern const kglLanguage kglLanguages[kglLanguageCount];

// Loads a module by its native path; 0 when it cannot be loaded.
using kglModuleLoader = uintptr_t (*)(const char16_t* path);

class LanguageResources {
public:
    // Chooses the language ("Misc"/"Language" of the settings file when its module exists, else
    // the system language when its module exists, else English), then loads its module.
    // systemLanguage is the two-letter name of the system default locale. Answers the module,
    // 0 when it could not be loaded.
    uintptr_t Load(const char16_t* systemLanguage, kglModuleLoader loadModule);

    const kglString& GetLanguageCode() const { return languageCode; }
    uintptr_t GetModule() const { return module; }

    static bool HasModule(const char16_t* resourceFolder, const char16_t* code);
    // The module's path in path, empty when there is none.
    static bool GetModulePath(const char16_t* resourceFolder, const char16_t* code, kglString& path);
    void SetLanguage(const char16_t* resourceFolder, const char16_t* docsFolder, const char16_t* code);
    // The localized file of that name (docs: from the documentation folders), else the English
    // one; path holds the last path tried.
    bool FileExists(const char16_t* name, bool docs, kglString& path) const;

private:
    uintptr_t module = 0;
    kglString defaultFolder;
    kglString defaultDocsFolder;
    kglString languageFolder;
    kglString languageDocsFolder;
    kglString languageCode;
};
