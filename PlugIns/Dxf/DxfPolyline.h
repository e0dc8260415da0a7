// The POLYLINE header as its sub-builders (curves, polygon meshes, polyface meshes and smooth
// meshes) receive it, and one VERTEX record.
#pragma once

#include "PlugIns/Dxf/DxfBuild.h"

struct DxfReader::Polyline {
    kglGroup* target = nullptr;
    DxfCommon common;
    double elevation = 0;
    int flags = 0;
    int counts[4] = {0, 0, 0, 0};  // M, N and the two densities
    int surfaceType = 0;
    int closed = 0;
    kglMatrix44 matrix;
    kglLayer* layer = nullptr;  // at top level
    int next = 0;               // the kind of the pair that ended the header
};

struct DxfReader::Vertex {
    kglVector4 point{0, 0, 0, 1};
    double bulge = 0;
    int indices[4] = {0, 0, 0, 0};
    int flags = 0;
    int hasFourth = 0;
};
