// The switches of one export from the model to the kernel. Other modules build this record in
// their own memory and write its fields by position, so the order and width of the fields are
// fixed; each field is named after its key in the "Export" section of an INI file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/kglString.h"
#include "kgl_ps/kglpsExport.h"

class KGLPS_API kglpsExportOptions {
public:
    kglpsExportOptions();
    kglpsExportOptions(const kglpsExportOptions&) = default;
    kglpsExportOptions& operator=(const kglpsExportOptions& other);

    // Keys present in the file's "Export" section override the fields; absent keys (or a
    // missing file) leave them as they are. Both answer 1.
    int Load(const kglString& file);
    // Writes every keyed field; CheckGeomBody has no key and is never written.
    int Save(const kglString& file);

    int32_t FileLog;
    int32_t DebugLog;
    int32_t ExportOnlySelected;
    int32_t ExportHiddenEntities;
    int32_t ScaleToMeters;
    int32_t UseLocalCoords;
    int32_t ExportCurves;
    int32_t ExportSurfaces;
    int32_t ExportPolyMeshes;
    int32_t ExportPointMeshes;
    int32_t ExportColors;
    int32_t SewBodies;
    int32_t CreateBodiesFromDescs;
    int32_t PSBOutputPreproc;
    // Positive: a length in model units; negative: a multiple of the model tolerance; zero:
    // the model tolerance.
    double SewGapBound;
    int32_t HealBodies;
    int32_t ForceRepairOnHealing;
    int32_t RepairFaultyEntities;
    int32_t AcceptFaultyEntities;
    int32_t ForceOneSolidAtLeast;
    int32_t ForceExactlyOneSolid;
    int32_t RotateZToY;
    int32_t ExportAsAssembly;
    int32_t SetDescIdAttrs;
    int32_t SetTagsOnDescs;
    int32_t MergeEdgesAlsoClosed;
    int32_t CheckGeomBody;
    int32_t SetUnicodeNames;
    int32_t TransmitVersion;
    int32_t CreateInfoFile;

    static kglString strINI_Export;
    static kglString strINI_FileLog;
    static kglString strINI_DebugLog;
    static kglString strINI_ExportOnlySelected;
    static kglString strINI_ExportHiddenEntities;
    static kglString strINI_ScaleToMeters;
    static kglString strINI_UseLocalCoords;
    static kglString strINI_ExportCurves;
    static kglString strINI_ExportSurfaces;
    static kglString strINI_ExportPolyMeshes;
    static kglString strINI_ExportPointMeshes;
    static kglString strINI_ExportColors;
    static kglString strINI_SewBodies;
    static kglString strINI_CreateBodiesFromDescs;
    static kglString strINI_PSBOutputPreproc;
    static kglString strINI_SewGapBound;
    static kglString strINI_HealBodies;
    static kglString strINI_ForceRepairOnHealing;
    static kglString strINI_RepairFaultyEntities;
    static kglString strINI_AcceptFaultyEntities;
    static kglString strINI_ForceOneSolidAtLeast;
    static kglString strINI_ForceExactlyOneSolid;
    static kglString strINI_RotateZToY;
    static kglString strINI_ExportAsAssembly;
    static kglString strINI_SetDescIdAttrs;
    static kglString strINI_SetTagsOnDescs;
    static kglString strINI_MergeEdgesAlsoClosed;
    static kglString strINI_SetUnicodeNames;
    static kglString strINI_TransmitVersion;
    static kglString strINI_CreateInfoFile;
};

static_assert(offsetof(kglpsExportOptions, SewGapBound) == 56, "the sewing bound follows 14 flags");
static_assert(offsetof(kglpsExportOptions, CreateInfoFile) == 120, "30 fields in their fixed order");
