// What a POLYLINE header hands to the builder of its kind.
#pragma once

#include "PlugIns/Dwg/DwgReader.h"
#include "core/kglMatrix44.h"

struct DwgReader::Polyline {
    kglGroup* group = nullptr;  // the block being defined, null at top level
    uint64_t handle = 0;
    int colour = 256;
    int flags = 0;
    int curveType = 0;
    int closed = 0;
    bool flat = false;  // a 2D polyline
    double thickness = 0;
    kglMatrix44 matrix;
    // Mesh counts M, N and their densities; vertex and face counts of a polyface.
    int counts[4] = {};
    int vertices = 0;
    int faces = 0;
    uint64_t firstVertex = 0;
    uint64_t lastVertex = 0;
};
