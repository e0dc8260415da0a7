// The bridge's entries of the object factory's table: the program's importer and exporter, with
// the options the program imports and exports with, read from its settings file, and the model
// partition made in the session the importer starts. This sits in a static library beside the
// scene model because the table lives in the program, not in the shared bridge.
#include "kgl_ps/factory/kglpsMainFactories.h"

#include "core/kglFolders.h"
#include "kgl_ps/kglpsExporter.h"
#include "kgl_ps/kglpsImporter.h"
#include "kgl_ps/kglpsSession.h"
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

kglpsImport* NewProgramImporter()
{
    kglpsImportOptions options;
    options.SetDescIdAttrs = 1;
    options.SetTagsOnDescs = 1;
    options.Load(kglString(kglGetFolder(KGL_FOLDER_SETTINGS)));
    return new kglpsImport(options);
}

int32_t NewModelPartition()
{
    int32_t partition = 0;
    return kglpsSession::Started() && PK_PARTITION_create_empty(&partition) == PK_ERROR_no_errors ? partition : 0;
}

void DeleteProgramBridge(kglpsImport* importer, kglpsExport* exporter)
{
    delete importer;
    delete exporter;
}

}  // namespace

extern "C" const int kglPsFactoriesNamed =
    (kglGetMainFactories().newPsImport = NewProgramImporter, kglGetMainFactories().newPsExport = NewProgramExporter,
     kglGetMainFactories().deletePs = DeleteProgramBridge,
     kglGetMainFactories().newModelPartition = NewModelPartition, 1);
