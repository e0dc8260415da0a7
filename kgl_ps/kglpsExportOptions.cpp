// The export options: defaults, and the "Export" section of an INI file read and written key by
// key in the order of the fields.
#include "kgl_ps/kglpsExportOptions.h"

#include "kgl_ps/kglpsProfile.h"

// Keeps the default export switches and moves them to and from the "Export" section of an INI
// file. Each key name is a static string. The table kKeys pairs each name with the member it
// fills. Load and Save pass the section name, that table and this object to the shared profile
// reader and writer, which walk the pairs in table order. CheckGeomBody has no row, so INI files
// never change it: it keeps its constructor value of 1 unless code sets it.
kglString kglpsExportOptions::strINI_Export(u"Export");
kglString kglpsExportOptions::strINI_FileLog(u"FileLog");
kglString kglpsExportOptions::strINI_DebugLog(u"DebugLog");
kglString kglpsExportOptions::strINI_ExportOnlySelected(u"ExportOnlySelected");
kglString kglpsExportOptions::strINI_ExportHiddenEntities(u"ExportHiddenEntities");
kglString kglpsExportOptions::strINI_ScaleToMeters(u"ScaleToMeters");
kglString kglpsExportOptions::strINI_UseLocalCoords(u"UseLocalCoords");
kglString kglpsExportOptions::strINI_ExportCurves(u"ExportCurves");
kglString kglpsExportOptions::strINI_ExportSurfaces(u"ExportSurfaces");
kglString kglpsExportOptions::strINI_ExportPolyMeshes(u"ExportPolyMeshes");
kglString kglpsExportOptions::strINI_ExportPointMeshes(u"ExportPointMeshes");
kglString kglpsExportOptions::strINI_ExportColors(u"ExportColors");
kglString kglpsExportOptions::strINI_SewBodies(u"SewBodies");
kglString kglpsExportOptions::strINI_CreateBodiesFromDescs(u"CreateBodiesFromDescs");
kglString kglpsExportOptions::strINI_PSBOutputPreproc(u"PSBOutputPreproc");
kglString kglpsExportOptions::strINI_SewGapBound(u"SewGapBound");
kglString kglpsExportOptions::strINI_HealBodies(u"HealBodies");
kglString kglpsExportOptions::strINI_ForceRepairOnHealing(u"ForceRepairOnHealing");
kglString kglpsExportOptions::strINI_RepairFaultyEntities(u"RepairFaultyEntities");
kglString kglpsExportOptions::strINI_AcceptFaultyEntities(u"AcceptFaultyEntities");
kglString kglpsExportOptions::strINI_ForceOneSolidAtLeast(u"ForceOneSolidAtLeast");
kglString kglpsExportOptions::strINI_ForceExactlyOneSolid(u"ForceExactlyOneSolid");
kglString kglpsExportOptions::strINI_RotateZToY(u"RotateZToY");
kglString kglpsExportOptions::strINI_ExportAsAssembly(u"ExportAsAssembly");
kglString kglpsExportOptions::strINI_SetDescIdAttrs(u"SetDescIdAttrs");
kglString kglpsExportOptions::strINI_SetTagsOnDescs(u"SetTagsOnDescs");
kglString kglpsExportOptions::strINI_MergeEdgesAlsoClosed(u"MergeEdgesAlsoClosed");
kglString kglpsExportOptions::strINI_SetUnicodeNames(u"SetUnicodeNames");
kglString kglpsExportOptions::strINI_TransmitVersion(u"TransmitVersion");
kglString kglpsExportOptions::strINI_CreateInfoFile(u"CreateInfoFile");

namespace {

using Options = kglpsExportOptions;

// The keyed fields in field order; CheckGeomBody has no key.
const kglpsProfileKey<Options> kKeys[] = {
    {&Options::strINI_FileLog, &Options::FileLog},
    {&Options::strINI_DebugLog, &Options::DebugLog},
    {&Options::strINI_ExportOnlySelected, &Options::ExportOnlySelected},
    {&Options::strINI_ExportHiddenEntities, &Options::ExportHiddenEntities},
    {&Options::strINI_ScaleToMeters, &Options::ScaleToMeters},
    {&Options::strINI_UseLocalCoords, &Options::UseLocalCoords},
    {&Options::strINI_ExportCurves, &Options::ExportCurves},
    {&Options::strINI_ExportSurfaces, &Options::ExportSurfaces},
    {&Options::strINI_ExportPolyMeshes, &Options::ExportPolyMeshes},
    {&Options::strINI_ExportPointMeshes, &Options::ExportPointMeshes},
    {&Options::strINI_ExportColors, &Options::ExportColors},
    {&Options::strINI_SewBodies, &Options::SewBodies},
    {&Options::strINI_CreateBodiesFromDescs, &Options::CreateBodiesFromDescs},
    {&Options::strINI_PSBOutputPreproc, &Options::PSBOutputPreproc},
    {&Options::strINI_SewGapBound, &Options::SewGapBound},
    {&Options::strINI_HealBodies, &Options::HealBodies},
    {&Options::strINI_ForceRepairOnHealing, &Options::ForceRepairOnHealing},
    {&Options::strINI_RepairFaultyEntities, &Options::RepairFaultyEntities},
    {&Options::strINI_AcceptFaultyEntities, &Options::AcceptFaultyEntities},
    {&Options::strINI_ForceOneSolidAtLeast, &Options::ForceOneSolidAtLeast},
    {&Options::strINI_ForceExactlyOneSolid, &Options::ForceExactlyOneSolid},
    {&Options::strINI_RotateZToY, &Options::RotateZToY},
    {&Options::strINI_ExportAsAssembly, &Options::ExportAsAssembly},
    {&Options::strINI_SetDescIdAttrs, &Options::SetDescIdAttrs},
    {&Options::strINI_SetTagsOnDescs, &Options::SetTagsOnDescs},
    {&Options::strINI_MergeEdgesAlsoClosed, &Options::MergeEdgesAlsoClosed},
    {&Options::strINI_SetUnicodeNames, &Options::SetUnicodeNames},
    {&Options::strINI_TransmitVersion, &Options::TransmitVersion},
    {&Options::strINI_CreateInfoFile, &Options::CreateInfoFile},
};
// The count is 29 because the class has 30 fields and one has no key. A new keyed field needs
// three changes: a static string, a row in kKeys and a higher number here. Without all three the
// build stops.
static_assert(sizeof kKeys / sizeof kKeys[0] == 29, "every field but CheckGeomBody has a key");

}  // namespace

// Defaults that are on: scaling to meters, every output kind (curves, surfaces, poly and point
// meshes), colours, sewing, bodies from descriptions, healing with forced repair, repairing and
// accepting faulty entities, the geometry check and Unicode names. Everything else is off.
// SewGapBound 0.0 makes GetSewTol answer the model tolerance times the scale.
kglpsExportOptions::kglpsExportOptions()
    : FileLog(0), DebugLog(0), ExportOnlySelected(0), ExportHiddenEntities(0), ScaleToMeters(1),
      UseLocalCoords(0), ExportCurves(1), ExportSurfaces(1), ExportPolyMeshes(1), ExportPointMeshes(1),
      ExportColors(1), SewBodies(1), CreateBodiesFromDescs(1), PSBOutputPreproc(0), SewGapBound(0.0),
      HealBodies(1), ForceRepairOnHealing(1), RepairFaultyEntities(1), AcceptFaultyEntities(1),
      ForceOneSolidAtLeast(0), ForceExactlyOneSolid(0), RotateZToY(0), ExportAsAssembly(0), SetDescIdAttrs(0),
      SetTagsOnDescs(0), MergeEdgesAlsoClosed(0), CheckGeomBody(1), SetUnicodeNames(1), TransmitVersion(0),
      CreateInfoFile(0)
{
}

// Copies member by member. The static key strings are shared by all objects and are not part of
// the copy.
kglpsExportOptions& kglpsExportOptions::operator=(const kglpsExportOptions& other) = default;

// An empty path is not treated as an error: no fields change and the answer is still 1. A caller
// therefore cannot tell a skipped load from a real one by the result.
int kglpsExportOptions::Load(const kglString& file)
{
    if (file.IsEmpty())
        return 1;
    // Reads into *this in place, through the member pointers of kKeys, under the section named by
    // strINI_Export.
    kglpsProfileReadKeys<Options>(strINI_Export, kKeys, *this, file);
    return 1;
}

// As with Load, an empty path writes nothing and still answers 1.
int kglpsExportOptions::Save(const kglString& file)
{
    if (file.IsEmpty())
        return 1;
    // Writes the rows in kKeys order, so the keys appear in the file in field order.
    kglpsProfileWriteKeys<Options>(strINI_Export, kKeys, *this, file);
    return 1;
}
