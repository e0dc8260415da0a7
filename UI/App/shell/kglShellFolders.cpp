// The sibling product's folder and the security folder, from the folder table.
#include "UI/App/shell/kglShellFolders.h"

#include "core/kglFileHelpers.h"
#include "core/kglFolders.h"

namespace {

constexpr int kFolderPellar = 7;

// The path less its last n components; a trailing '/' is kept.
std::u16string DropComponents(std::u16string path, int n)
{
    while (!path.empty() && path.back() == u'/')
        path.pop_back();
    for (int i = 0; i < n; ++i) {
        const size_t slash = path.find_last_of(u'/');
        path.resize(slash == std::u16string::npos ? 0 : slash);
    }
    return path + u"/";
}

bool Exists(const std::u16string& folder) { return !folder.empty() && kglFolderExists(kglString(folder.c_str())); }

}  // namespace

std::u16string kglPellarFolder()
{
    const std::u16string own = kglGetFolder(kFolderPellar);
    if (Exists(own))
        return own;
    const std::u16string root = kglGetFolder(KGL_FOLDER_INSTALL_ROOT);
    if (root.empty())
        return u"";
    const std::u16string beside = DropComponents(root, 2) + u"Pellar/";
    return Exists(beside) ? beside : u"";
}

bool kglHasSecurityFolder() { return Exists(kglGetFolder(KGL_FOLDER_SECURITY_2)); }
