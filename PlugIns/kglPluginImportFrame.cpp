// The group name, batch check and selection that frame every plug-in import.
#include "PlugIns/kglPluginImportFrame.h"

#include <string_view>

#include "PlugIns/kglPluginServices.h"
#include "core/kglString.h"
#include "scene/kglGroup.h"
#include "scene/kglMain.h"
#include "scene/kglWorld.h"
#include "scene/kglWorldServer.h"

void kglPluginImportGroupName(const char16_t* fileName, const char16_t* bare, const char16_t* suffix,
                              kglString* name)
{
    // With no '/' or '\' the bare name is used and the suffix is not added; otherwise
    // "/a/plan.dxf" gives "plan.dxf" plus the suffix, extension kept.
    const std::u16string_view path(fileName);
    const size_t slash = path.find_last_of(u"/\\");
    if (slash == std::u16string_view::npos) {
        name->Set(bare);
        return;
    }
    name->Set(path.substr(slash + 1));
    *name += suffix;
}

bool kglPluginIsBatchMode()
{
    kglMain* main = kglHostGetMain();
    // Without a main object the host is not taken to be in batch mode.
    return main && main->IsBatchMode();
}

void kglPluginSelectImported(kglWorld* world, uint32_t flags, kglGroup* group)
{
    // world is used only when the flag is set and must then be non-null; a world without a server
    // selects nothing.
    if (flags & WORLD_LOAD_SELECT)
        if (kglWorldServer* server = world->GetWorldServer())
            server->CollectNode(group);
}
