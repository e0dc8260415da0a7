// The switches of one import from the kernel into the model, read from and written to the
// "Import" section of an INI file. Other modules build this record in their own memory, so the
// order of the fields is fixed.
#pragma once

#include <cstdint>

#include "core/kglString.h"
#include "kgl_ps/kglpsExport.h"

class KGLPS_API kglpsImportOptions {
public:
    kglpsImportOptions();
    kglpsImportOptions(const kglpsImportOptions&) = default;
    kglpsImportOptions& operator=(const kglpsImportOptions&) = default;

    // Keys present in the file's "Import" section override the fields; both answer 1.
    int Load(const kglString& file);
    int Save(const kglString& file);

    int32_t FileLog = 0;
    int32_t DebugLog = 0;
    int32_t CreateTopGroup = 1;
    kglString TopGroupName;
    int32_t Merging = 0;  // kept for the files that hold it; no step reads it
    int32_t ScaleToUnits = 1;
    int32_t RotateYToZ = 0;
    int32_t SetDescIdAttrs = 0;
    int32_t SetTagsOnDescs = 0;
    int32_t StoreBodiesOnLeaf = 0;
    int32_t KeepFailedDescs = 0;
    // The unit index forced on the world; negative keeps the world's.
    int32_t ForceUnits = -1;
    double ForceUnitsCustomConv = 1.0;
    kglString ForceUnitsCustomName;

    static kglString strINI_Import;
    static kglString strINI_FileLog;
    static kglString strINI_DebugLog;
    static kglString strINI_CreateTopGroup;
    static kglString strINI_TopGroupName;
    static kglString strINI_Merging;
    static kglString strINI_ScaleToUnits;
    static kglString strINI_RotateYToZ;
    static kglString strINI_SetDescIdAttrs;
    static kglString strINI_SetTagsOnDescs;
    static kglString strINI_StoreBodiesOnLeaf;
    static kglString strINI_KeepFailedDescs;
    static kglString strINI_ForceUnits;
    static kglString strINI_ForceUnitsCustConv;
    static kglString strINI_ForceUnitsCustName;
};
