// The export options: defaults, and the "Export" section of an INI file read and written key by
// key in the order of the fields.
#include "kgl_ps/kglpsExportOptions.h"

#include <cstdio>
#include <string>

#include "core/kglSettings.h"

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

// The keyed fields in field order; the sewing bound, the one real, has no integer member.
struct Key {
    const kglString* name;
    int32_t Options::*field;
};
const Key kKeys[] = {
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
    {&Options::strINI_SewGapBound, nullptr},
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
static_assert(sizeof kKeys / sizeof kKeys[0] == 29, "every field but CheckGeomBody has a key");

constexpr int kBufferSize = 256;

std::u16string Widen(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; *text; ++text)
        out += *text < 0x80 ? char(*text) : '?';
    return out;
}

std::string FormatBound(double value)
{
    char text[kBufferSize];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

void LoadBound(double& bound, const char16_t* file)
{
    char16_t read[kBufferSize];
    kglGetPrivateProfileString(Options::strINI_Export.GetBuffer(), Options::strINI_SewGapBound.GetBuffer(),
                               Widen(FormatBound(bound).c_str()).c_str(), read, kBufferSize, file);
    double value = 0;
    if (std::sscanf(Narrow(read).c_str(), "%lf", &value) == 1)
        bound = value;
}

}  // namespace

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

kglpsExportOptions& kglpsExportOptions::operator=(const kglpsExportOptions& other) = default;

int kglpsExportOptions::Load(const kglString& file)
{
    if (file.IsEmpty())
        return 1;
    for (const Key& key : kKeys) {
        if (key.field)
            this->*key.field =
                kglGetPrivateProfileInt(strINI_Export.GetBuffer(), key.name->GetBuffer(), this->*key.field,
                                        file.GetBuffer());
        else
            LoadBound(SewGapBound, file.GetBuffer());
    }
    return 1;
}

int kglpsExportOptions::Save(const kglString& file)
{
    if (file.IsEmpty())
        return 1;
    for (const Key& key : kKeys) {
        std::string text = key.field ? std::to_string(this->*key.field) : FormatBound(SewGapBound);
        kglWritePrivateProfileString(strINI_Export.GetBuffer(), key.name->GetBuffer(), Widen(text.c_str()).c_str(),
                                     file.GetBuffer());
    }
    return 1;
}
