// Weak stand-ins for the converters and the validation of the exporter that are built beside
// the traversal; their own definitions take the place of these at link time. A stand-in
// converter makes nothing and succeeds, the stand-in validation accepts every list.
#include "kgl_ps/kglpsExporter.h"

__attribute__((weak)) int kglpsExport::ValidateParts(std::vector<int>&) { return 1; }
__attribute__((weak)) int kglpsExport::ExportCurve(kglLeaf*, std::vector<int>*) { return 1; }
__attribute__((weak)) int kglpsExport::ExportSurface(kglLeaf*, std::vector<int>*) { return 1; }
