// The import options: defaults, and the "Import" section of an INI file read and written key by
// key in the order of the fields.
#include "kgl_ps/kglpsImportOptions.h"

#include "kgl_ps/kglpsProfile.h"

// Each of these static strings is an INI name: strINI_Import names the section and the other
// fourteen name one key per field. kKeys holds their addresses rather than copies, so the table
// does not depend on the order in which these strings are constructed.
kglString kglpsImportOptions::strINI_Import(u"Import");
kglString kglpsImportOptions::strINI_FileLog(u"FileLog");
kglString kglpsImportOptions::strINI_DebugLog(u"DebugLog");
kglString kglpsImportOptions::strINI_CreateTopGroup(u"CreateTopGroup");
kglString kglpsImportOptions::strINI_TopGroupName(u"TopGroupName");
kglString kglpsImportOptions::strINI_Merging(u"Merging");
kglString kglpsImportOptions::strINI_ScaleToUnits(u"ScaleToUnits");
kglString kglpsImportOptions::strINI_RotateYToZ(u"RotateYToZ");
kglString kglpsImportOptions::strINI_SetDescIdAttrs(u"SetDescIdAttrs");
kglString kglpsImportOptions::strINI_SetTagsOnDescs(u"SetTagsOnDescs");
kglString kglpsImportOptions::strINI_StoreBodiesOnLeaf(u"StoreBodiesOnLeaf");
kglString kglpsImportOptions::strINI_KeepFailedDescs(u"KeepFailedDescs");
kglString kglpsImportOptions::strINI_ForceUnits(u"ForceUnits");
kglString kglpsImportOptions::strINI_ForceUnitsCustConv(u"ForceUnitsCustomConv");
kglString kglpsImportOptions::strINI_ForceUnitsCustName(u"ForceUnitsCustomName");

namespace {

using Options = kglpsImportOptions;

// The keyed fields in field order.
const kglpsProfileKey<Options> kKeys[] = {
    {&Options::strINI_FileLog, &Options::FileLog},
    {&Options::strINI_DebugLog, &Options::DebugLog},
    {&Options::strINI_CreateTopGroup, &Options::CreateTopGroup},
    {&Options::strINI_TopGroupName, &Options::TopGroupName},
    {&Options::strINI_Merging, &Options::Merging},
    {&Options::strINI_ScaleToUnits, &Options::ScaleToUnits},
    {&Options::strINI_RotateYToZ, &Options::RotateYToZ},
    {&Options::strINI_SetDescIdAttrs, &Options::SetDescIdAttrs},
    {&Options::strINI_SetTagsOnDescs, &Options::SetTagsOnDescs},
    {&Options::strINI_StoreBodiesOnLeaf, &Options::StoreBodiesOnLeaf},
    {&Options::strINI_KeepFailedDescs, &Options::KeepFailedDescs},
    {&Options::strINI_ForceUnits, &Options::ForceUnits},
    {&Options::strINI_ForceUnitsCustConv, &Options::ForceUnitsCustomConv},
    {&Options::strINI_ForceUnitsCustName, &Options::ForceUnitsCustomName},
};

}  // namespace

// Defaults come from the member initializers in the header, such as CreateTopGroup and
// ScaleToUnits at 1, ForceUnits at -1 and ForceUnitsCustomConv at 1.0.
kglpsImportOptions::kglpsImportOptions() = default;

// Reads the keys in kKeys order and overwrites only the fields whose keys are present, so loading
// into a default record leaves absent keys at their defaults. The readers report nothing, so the
// answer is always 1.
int kglpsImportOptions::Load(const kglString& file) {
    kglpsProfileReadKeys<Options>(strINI_Import, kKeys, *this, file);
    return 1;
}

// Writes every field on each call, all fourteen keys. Reals go out in "%g", so a conversion of
// 1609.344 is stored as "1609.34".
int kglpsImportOptions::Save(const kglString& file) {
    kglpsProfileWriteKeys<Options>(strINI_Import, kKeys, *this, file);
    return 1;
}
