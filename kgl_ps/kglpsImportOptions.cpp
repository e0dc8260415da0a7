// The import options: defaults, and the "Import" section of an INI file read and written key by
// key in the order of the fields.
#include "kgl_ps/kglpsImportOptions.h"

#include "kgl_ps/kglpsProfile.h"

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

// The integer fields after TopGroupName, in field order.
struct Key {
    const kglString* name;
    int32_t Options::*field;
};
const Key kMiddleKeys[] = {
    {&Options::strINI_Merging, &Options::Merging},
    {&Options::strINI_ScaleToUnits, &Options::ScaleToUnits},
    {&Options::strINI_RotateYToZ, &Options::RotateYToZ},
    {&Options::strINI_SetDescIdAttrs, &Options::SetDescIdAttrs},
    {&Options::strINI_SetTagsOnDescs, &Options::SetTagsOnDescs},
    {&Options::strINI_StoreBodiesOnLeaf, &Options::StoreBodiesOnLeaf},
    {&Options::strINI_KeepFailedDescs, &Options::KeepFailedDescs},
    {&Options::strINI_ForceUnits, &Options::ForceUnits},
};

}  // namespace

kglpsImportOptions::kglpsImportOptions() = default;

int kglpsImportOptions::Load(const kglString& file) {
    const kglString& s = strINI_Import;
    kglpsProfileReadInt(s, strINI_FileLog, FileLog, file);
    kglpsProfileReadInt(s, strINI_DebugLog, DebugLog, file);
    kglpsProfileReadInt(s, strINI_CreateTopGroup, CreateTopGroup, file);
    kglpsProfileReadString(s, strINI_TopGroupName, TopGroupName, file);
    for (const Key& key : kMiddleKeys) kglpsProfileReadInt(s, *key.name, this->*key.field, file);
    kglpsProfileReadReal(s, strINI_ForceUnitsCustConv, ForceUnitsCustomConv, file);
    kglpsProfileReadString(s, strINI_ForceUnitsCustName, ForceUnitsCustomName, file);
    return 1;
}

int kglpsImportOptions::Save(const kglString& file) {
    const kglString& s = strINI_Import;
    kglpsProfileWriteInt(s, strINI_FileLog, FileLog, file);
    kglpsProfileWriteInt(s, strINI_DebugLog, DebugLog, file);
    kglpsProfileWriteInt(s, strINI_CreateTopGroup, CreateTopGroup, file);
    kglpsProfileWriteString(s, strINI_TopGroupName, TopGroupName, file);
    for (const Key& key : kMiddleKeys) kglpsProfileWriteInt(s, *key.name, this->*key.field, file);
    kglpsProfileWriteReal(s, strINI_ForceUnitsCustConv, ForceUnitsCustomConv, file);
    kglpsProfileWriteString(s, strINI_ForceUnitsCustName, ForceUnitsCustomName, file);
    return 1;
}
