// The bridge's exporter and importer as the program uses them for leaves (each leaf in its own
// frame, hidden entities exported too), handed to the main record for as long as a test or fuzz
// run holds this, and taken back when it ends.
#pragma once

#include "kgl_ps/kglpsExporter.h"
#include "kgl_ps/kglpsImporter.h"
#include "scene/kglMain.h"

#include <memory>

struct kglpsTestBridge {
    kglpsTestBridge()
    {
        kglpsExportOptions exports;
        exports.UseLocalCoords = 1;
        exports.ExportHiddenEntities = 1;
        exporter = std::make_unique<kglpsExport>(exports);
        importer = std::make_unique<kglpsImport>(kglpsImportOptions());
        kglGetMain()->psExport = exporter.get();
        kglGetMain()->psImport = importer.get();
    }
    ~kglpsTestBridge()
    {
        kglGetMain()->psExport = nullptr;
        kglGetMain()->psImport = nullptr;
    }
    kglpsTestBridge(const kglpsTestBridge&) = delete;
    kglpsTestBridge& operator=(const kglpsTestBridge&) = delete;

    std::unique_ptr<kglpsExport> exporter;
    std::unique_ptr<kglpsImport> importer;
};
