// The bridge's entries of the object factory's table: the program's exporter, with the options
// the program exports with, read from its settings file. This sits in a static library beside
// the scene model because the table lives in the program, not in the shared bridge.
#include "core/kglFolders.h"
#include "kgl_ps/kglpsExporter.h"
#include "scene/kglMainFactories.h"

namespace {

kglpsExport* NewProgramExporter()
{
    kglpsExportOptions options;
    options.SewGapBound = -5.0;
    options.UseLocalCoords = 1;
    options.ExportHiddenEntities = 1;
    options.SetDescIdAttrs = 1;
    options.SetTagsOnDescs = 1;
    options.Load(kglString(kglGetFolder(KGL_FOLDER_SETTINGS)));
    return new kglpsExport(options);
}

// The importer has no definition in the bridge yet; it is deleted here once it has.
void DeleteProgramBridge(kglpsImport*, kglpsExport* exporter) { delete exporter; }

}  // namespace

extern "C" const int kglPsFactoriesNamed =
    (kglGetMainFactories().newPsExport = NewProgramExporter, kglGetMainFactories().deletePs = DeleteProgramBridge, 1);
