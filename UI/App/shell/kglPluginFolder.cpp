// Plug-in libraries found in a folder and handed to the host protocol one by one.
#include "UI/App/shell/kglPluginFolder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>

#include "core/kglDebug.h"
#include "core/kglFile.h"
#include "scene/kglRenderer.h"

namespace {

bool IsTrailingBlank(char16_t c) { return c == '\r' || c == '\n' || c == '\t' || c == ' '; }

bool EndsWithNoCase(const std::string& text, const char* tail) {
    // Only the text is lowered, so the tail must be lower case: "Foo.DLL" matches ".dll".
    size_t n = std::char_traits<char>::length(tail);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; i++)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != tail[i]) return false;
    return true;
}

// "x.dll.so" matches through the second test, "x.dll" through the first.
bool IsPluginName(const std::string& name) { return EndsWithNoCase(name, ".dll") || EndsWithNoCase(name, ".dll.so"); }

}  // namespace

void kglAddAboutText(kglString& about, const char16_t* text) {
    if (!text) return;
    std::u16string_view view(text);
    while (!view.empty() && IsTrailingBlank(view.back())) view.remove_suffix(1);
    if (view.empty()) return;
    if (!about.IsEmpty()) about += u"\r\n\r\n";
    // The trimmed view does not end in a terminator, so it is copied into a string before the
    // kglString is made.
    about += kglString(std::u16string(view).c_str());
}

bool kglLoadPsPlugin(kglPluginOpener open) {
    const char* why = "";
    // The bare name is tried first, then the winelib name; why keeps the reason from the last
    // attempt.
    kglPluginProcFn proc = open(u"kgl_ps.dll", &why);
    if (!proc) proc = open(u"kgl_ps.dll.so", &why);
    if (!proc) {
        kglDebugPrintf("[Plugins] kgl_ps not loaded: %s\n", why);
        return false;
    }
    // The bridge is called with 1 and no settings or text, where folder libraries are called with
    // 0, the settings and a text.
    kglPluginHostLoad(proc, 1, nullptr, nullptr);
    return true;
}

int kglLoadPluginFolder(const char16_t* folder, kglPluginOpener open, kglRenderSettings* settings,
                        kglString& about) {
    std::string base = kglNativePath(folder);
    DIR* dir = opendir(base.c_str());
    if (!dir) {
        kglDebugPrintf("[Plugins] no plug-in folder %s\n", base.c_str());
        return 0;
    }
    int loaded = 0;
    while (dirent* entry = readdir(dir)) {
        std::string path = base + entry->d_name;
        struct stat st;
        // Names are tested before stat, so "." and ".." never reach it; a folder named like a
        // library, such as "x.dll", is passed over.
        if (!IsPluginName(entry->d_name) || stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
        const char* why = "";
        kglString widePath;
        widePath.SetUtf8(path.c_str());
        kglPluginProcFn proc = open(widePath.GetBuffer(), &why);
        if (!proc) {
            kglDebugPrintf("[Plugins] %s skipped: %s\n", path.c_str(), why);
            continue;
        }
        kglString text;
        // Each library's About text goes into a fresh string and is trimmed before it joins about.
        kglPluginHostLoad(proc, 0, settings, &text);
        kglAddAboutText(about, text.GetBuffer());
        loaded++;
    }
    closedir(dir);
    return loaded;
}

kglRenderer* kglChooseRenderer(int& rendererId, kglRenderSettings* settings) {
    kglRenderer* renderer = kglFindRenderer(rendererId);
    if (!renderer || rendererId == 0) return renderer;
    // Only an answer of 1 keeps the chosen renderer; any other answer falls back to renderer 0.
    if (renderer->MessageProc(RENDERER_MSG_START, reinterpret_cast<intptr_t>(settings), 0) == 1) return renderer;
    rendererId = 0;
    return kglFindRenderer(0);
}
