// The export settings of the Dxf plug-in: kept for the life of the process, never saved; the
// export dialog shows and sets them and the writer reads them.
#pragma once

struct DxfExportOptions {
    int polyMesh = 1;
    int nurbsSurfaces = 1;
    int accurateTessellation = 0;
    double tessellationTolerance = 0.01;
    int nurbsCurves = 1;
    int curvesAsSpline = 1;
    int curvesAsPolyline = 0;
    int curvesAsLines = 0;
    double curveTolerance = 0.01;
    int dimensions = 1;
    int referenceView = 1;  // 0 perspective, 1 top/bottom, 2 front/back, 3 left/right
    int welding = 0;
    double weldingTolerance = 0.01;
    int precision = 15;
    int version = 3;  // 0 R12, 1 R13, 2 R14, 3 2000

    // 1 when something would be written: meshes, surfaces, curves or dimensions.
    int AnyEntity() const { return polyMesh || nurbsSurfaces || nurbsCurves || dimensions; }
};

extern DxfExportOptions dxfExportOptions;
