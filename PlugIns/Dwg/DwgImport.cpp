// The frame of a DWG import: options and dialog, the file, the new group the reader fills, the
// warning for releases the reader does not read, and the post-processing of the group.
#include "PlugIns/Dwg/DwgPlugin.h"
#include "PlugIns/Dwg/DwgReader.h"
#include "PlugIns/kglPluginImportPost.h"
#include "PlugIns/kglPluginServices.h"
#include "core/kglStream.h"
#include "core/kglString.h"
#include "scene/kglGroup.h"
#include "scene/kglMain.h"
#include "scene/kglWorld.h"

namespace {

// Import flag of the world: no dialog or message box.
constexpr uint32_t kQuiet = 0x80;
// The host's text that a drawing's release is not read.
constexpr uint32_t kReleaseWarningId = 17970;

// The one reader of the plug-in.
DwgReader reader;

}  // namespace

void DwgImportGroupName(const char16_t* fileName, kglString* name)
{
    kglPluginImportGroupName(fileName, u"DWG", u" (DWG)", name);
}

int I_DWG::Import(kglGroup* root, const char16_t* fileName)
{
    cancelled = 0;
    kglWorld* world = root ? root->GetWorld() : nullptr;
    if (!world || !dwgImportOptions)
        return 0;
    const uintptr_t owner = kglHostGetMainWindow();
    int dialogResult = 1;
    dwgImportOptions->Load();
    const uint32_t flags = world->GetLoadFlags();
    const bool quiet = kglPluginIsBatchMode() || (flags & kQuiet);
    if (!quiet && dwgUserInterface.importDialog)
        dialogResult = dwgUserInterface.importDialog(owner, dwgImportOptions);
    if (dialogResult != 1) {
        cancelled = 1;
        return 0;
    }
    if (!fileName)
        return 0;
    kglStream* stream =
        kglStreamOpen(fileName, KGL_GENERIC_READ, KGL_OPEN_EXISTING, KGL_FILE_SHARE_READ, KGL_FILE_ATTRIBUTE_NORMAL);
    if (!stream)
        return 0;
    reader.options = dwgImportOptions;
    reader.weldVertices = dwgWelding.weldVertices;
    reader.weldTolerance = dwgWelding.weldTolerance;
    reader.Attach(stream);
    kglGroup* group = kglHostNewGroup();
    if (!group) {
        kglStreamClose(stream);
        return 0;
    }
    DwgImportGroupName(fileName, reinterpret_cast<kglString*>(group->Send(NODE_MSG_GET_NAME)));
    reader.SetTarget(world, group);
    kglImportSettings.world = world;
    root->Send(NODE_MSG_ADD_CHILD, group);

    const int result = reader.Import();
    if (!result && reader.errorCode == DWG_ERROR_RELEASE) {
        kglMain* main = kglHostGetMain();
        const char16_t* text = main ? main->LoadString(kReleaseWarningId) : nullptr;
        if (!quiet && dwgUserInterface.warn)
            dwgUserInterface.warn(owner, text ? text : u"");
        cancelled = 1;
    }
    kglPluginImportPost(group);
    kglStreamClose(stream);
    kglPluginSelectImported(world, flags, group);
    return result;
}
