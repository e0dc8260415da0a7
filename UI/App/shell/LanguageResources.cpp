// Language choice and the resource module's path. A module built as a winelib library carries
// the ".so" suffix; both names are accepted.
#include "UI/App/shell/LanguageResources.h"

#include "core/kglDebug.h"
#include "core/kglFileHelpers.h"
#include "core/kglFolders.h"
#include "core/kglSettings.h"

// Every list index starts at -1. The codes name the resource folders, and the empty code stands
// for the system's own language.
const kglLanguage kglLanguages[kglLanguageCount] = {
    {-1, u"", u"Default (system)"}, {-1, u"zh", u"Chinese"},  {-1, u"en", u"English"},
    {-1, u"fr", u"French"},         {-1, u"de", u"German"},   {-1, u"it", u"Italian"},
    {-1, u"ja", u"Japanese"},       {-1, u"ko", u"Korean"},   {-1, u"pt", u"Portuguese"},
    {-1, u"es", u"Spanish"},
};

namespace {

// The plain module name is tried before the ".so" one; the first that exists wins.
const char16_t* const moduleNames[] = {u"Drovane.dll", u"Drovane.dll.so"};

// Appends the code and "/" to base as given, with no separator added between them, so "R/" and
// "fr" give "R/fr/".
kglString Folder(const char16_t* base, const char16_t* code) {
    kglString folder(base);
    folder += code;
    folder += u"/";
    return folder;
}

// Codes name folders: anything that could leave the resource folder is no code.
bool IsPlainCode(const char16_t* code) {
    // Null or empty codes are refused. Any "/", "\" or "." also refuses the code, which rules out
    // "..".
    if (!code || !*code) return false;
    for (const char16_t* c = code; *c; c++)
        if (*c == '/' || *c == '\\' || *c == '.') return false;
    return true;
}

}  // namespace

bool LanguageResources::GetModulePath(const char16_t* resourceFolder, const char16_t* code, kglString& path) {
    // Emptied first, so a failed lookup leaves path empty.
    path.Empty();
    if (!IsPlainCode(code)) return false;
    kglString folder = Folder(resourceFolder, code);
    for (const char16_t* name : moduleNames) {
        kglString candidate = folder + name;
        if (kglFileExists(candidate.GetBuffer())) {
            path = candidate;
            return true;
        }
    }
    return false;
}

bool LanguageResources::HasModule(const char16_t* resourceFolder, const char16_t* code) {
    kglString path;
    return GetModulePath(resourceFolder, code, path);
}

// Takes code as given, without checking it; Load passes only "en" or a code whose module exists.
void LanguageResources::SetLanguage(const char16_t* resourceFolder, const char16_t* docsFolder,
                                    const char16_t* code) {
    languageCode = code;
    languageFolder = Folder(resourceFolder, code);
    languageDocsFolder = Folder(docsFolder, code);
}

bool LanguageResources::FileExists(const char16_t* name, bool docs, kglString& path) const {
    path = (docs ? languageDocsFolder : languageFolder) + name;
    if (kglFileExists(path.GetBuffer())) return true;
    // Falls back to the English folder when the localized file is missing.
    path = (docs ? defaultDocsFolder : defaultFolder) + name;
    return kglFileExists(path.GetBuffer());
}

uintptr_t LanguageResources::Load(const char16_t* systemLanguage, kglModuleLoader loadModule) {
    const char16_t* resources = kglGetFolder(KGL_FOLDER_RESOURCES);
    const char16_t* docs = kglGetFolder(KGL_FOLDER_DOCS);
    defaultFolder = Folder(resources, u"en");
    defaultDocsFolder = Folder(docs, u"en");

    // The configured code is read into 16 characters at most.
    char16_t configured[16] = {};
    kglGetPrivateProfileString(u"Misc", u"Language", u"", configured, 16, kglGetFolder(KGL_FOLDER_SETTINGS));
    const char16_t* code = u"en";
    // A configured code is used only when its module exists. A system language of "en" is not
    // checked, since English is the fallback anyway.
    if (*configured && HasModule(resources, configured))
        code = configured;
    else if (systemLanguage && kglWcsICmp(systemLanguage, u"en") != 0 && HasModule(resources, systemLanguage))
        code = systemLanguage;
    SetLanguage(resources, docs, code);

    kglString path;
    // Only English is never checked before this point, so a missing English module is reported
    // here.
    if (!GetModulePath(resources, code, path)) {
        kglDebugPrintf("[Resources] no resource module for language %s\n", languageCode.ToUtf8().c_str());
        // Module is reset to 0, so GetModule also answers 0 after a failed load.
        return module = 0;
    }
    module = loadModule(path.GetBuffer());
    if (!module) kglDebugPrintf("[Resources] resource module %s could not be loaded\n", path.ToUtf8().c_str());
    return module;
}
