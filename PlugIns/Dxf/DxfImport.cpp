// The frame of a DXF import: options and dialog, the file, the units the file is read in, the
// new group the reader fills, and the post-processing of that group.
#include "PlugIns/Dxf/DxfPlugin.h"
#include "PlugIns/Dxf/DxfReader.h"
#include "PlugIns/kglPluginImportPost.h"
#include "PlugIns/kglPluginServices.h"
#include "core/kglStream.h"
#include "core/kglString.h"
#include "scene/kglGroup.h"
#include "scene/kglMain.h"
#include "scene/kglWorld.h"

namespace {

// Import flags of the world: the document keeps its units; no dialog or question.
constexpr uint32_t kKeepDocumentUnits = 0x20, kQuiet = 0x80;
// The host's texts of the unit question: its caption and the question.
constexpr uint32_t kUnitsCaptionId = 9526, kUnitsQuestionId = 9527;

// The one reader of the plug-in.
DxfReader reader;

// The world's units while a file is read in its own, put back afterwards when asked.
struct SavedUnits {
    int32_t unit;
    double factor;
};

const char16_t* HostText(uint32_t id)
{
    kglMain* main = kglHostGetMain();
    const char16_t* text = main ? main->LoadString(id) : nullptr;
    return text ? text : u"";
}

// After reading in the file's units into a document that keeps its own: offers to scale the
// group from file units to document units.
void OfferUnitConversion(kglWorld* world, const SavedUnits& saved, double fileUnitLength, bool quiet)
{
    *world->GetUnit() = saved.unit;
    *world->GetCustomUnitFactor() = saved.factor;
    if (dxfImportOptions->units == saved.unit)
        return;
    const double ratio = world->FromUnits(1.0) / fileUnitLength;
    if (ratio == 1.0 || quiet || !dxfUserInterface.askYesNo)
        return;
    if (!dxfUserInterface.askYesNo(kglHostGetMainWindow(), HostText(kUnitsQuestionId), HostText(kUnitsCaptionId)))
        return;
    kglImportTransform& s = kglImportSettings;
    s.value = float(ratio);
    s.scaleMode = 1;
    s.sizeMode = 0;
    s.swapYZ = s.invertX = s.invertY = s.invertZ = 0;
}

}  // namespace

void DxfImportGroupName(const char16_t* fileName, kglString* name)
{
    kglPluginImportGroupName(fileName, u"DXF", u" (DXF ASCII)", name);
}

int I_DXF::Import(kglGroup* root, const char16_t* fileName)
{
    kglWorld* world = root ? root->GetWorld() : nullptr;
    if (!world || !dxfImportOptions)
        return 0;
    cancelled = 0;
    const uintptr_t owner = kglHostGetMainWindow();
    int dialogResult = 1;
    dxfImportOptions->Load();
    const uint32_t flags = world->GetLoadFlags();
    const bool quiet = kglPluginIsBatchMode() || (flags & kQuiet);
    if (!quiet && dxfUserInterface.importDialog)
        dialogResult = dxfUserInterface.importDialog(owner, dxfImportOptions);
    if (!dialogResult) {
        cancelled = 1;
        return 0;
    }
    if (!fileName)
        return 0;
    kglStream* stream =
        kglStreamOpen(fileName, KGL_GENERIC_READ, KGL_OPEN_EXISTING, KGL_FILE_SHARE_READ, KGL_FILE_ATTRIBUTE_NORMAL);
    if (!stream)
        return 0;
    kglGroup* group = kglHostNewGroup();
    if (!group) {
        kglStreamClose(stream);
        return 0;
    }
    reader.options = dxfImportOptions;
    reader.weldVertices = dxfWelding.weldVertices;
    reader.weldTolerance = dxfWelding.weldTolerance;
    reader.Open(stream);

    const SavedUnits saved{*world->GetUnit(), *world->GetCustomUnitFactor()};
    *world->GetUnit() = dxfImportOptions->units;
    *world->GetCustomUnitFactor() = world->ToUnits(1.0, dxfImportOptions->units);
    const double fileUnitLength = world->FromUnits(1.0);

    DxfImportGroupName(fileName, reinterpret_cast<kglString*>(group->Send(NODE_MSG_GET_NAME)));
    reader.world = world;
    reader.targetGroup = group;
    kglImportSettings.world = world;
    root->Send(NODE_MSG_ADD_CHILD, group);

    world->NotifyEvent(0, reinterpret_cast<intptr_t>(u"Loading DXF File..."), 0);
    const int result = reader.Run();
    world->NotifyEvent(2, 0, 0);

    if (flags & kKeepDocumentUnits)
        OfferUnitConversion(world, saved, fileUnitLength, quiet);
    kglPluginImportPost(group);
    kglPluginSelectImported(world, flags, group);
    kglImportSettings.value = 1.0f;
    kglImportSettings.scaleMode = 0;
    kglStreamClose(stream);
    return result;
}
