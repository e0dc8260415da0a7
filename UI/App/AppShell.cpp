// The shell's small services to other parts of the program: folders made from Windows paths, the
// images folder kept to its size, file names probed, and the folders reported to others.
#include "UI/App/App.h"

#include "UI/App/shell/kglRenderOutput.h"
#include "UI/App/shell/kglShellFolders.h"
#include "core/kglFileHelpers.h"
#include "core/kglFolders.h"

namespace {

// The native side's name of the Windows path, never null.
std::u16string Native(const char16_t* path)
{
    const kglString native = AppNativePath(kglString(path ? path : u""));
    return native.GetBuffer() ? native.GetBuffer() : u"";
}

}  // namespace

int App::CreateFolders(const char16_t* path, int lastIsFile)
{
    return kglCreateFolders(Native(path).c_str(), lastIsFile != 0);
}

void App::TrimImageFolder(int keep) { kglTrimImageFolder(kglGetFolder(KGL_FOLDER_IMAGES), keep); }

int App::FileExistsAnyExtension(const char16_t* path)
{
    return kglFileExistsAnyExtension(Native(path));
}

const char16_t* App::GetPellarFolder()
{
    pellarFolder = kglString(kglPellarFolder().c_str());
    return pellarFolder.GetBuffer() ? pellarFolder.GetBuffer() : u"";
}

bool App::HasPath12Folder() const { return kglHasSecurityFolder(); }
