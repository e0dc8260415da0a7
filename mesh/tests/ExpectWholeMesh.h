// The check every mesh test makes after an operation: the winged edges and the faces agree.
#pragma once

#include <gtest/gtest.h>

#include "mesh/kglLKLD_PolyMesh.h"

// The mesh's vertex, edge and face counts, compared in one go.
struct MeshCounts {
    uint32_t v, e, f;
    bool operator==(const MeshCounts&) const = default;
};

inline MeshCounts MeshCountsOf(kglLKLD_PolyMesh& m)
{
    return {m.nVertices, m.nEdges, m.nFaces};
}

inline void ExpectWhole(kglLKLD_PolyMesh& mesh)
{
    EXPECT_EQ(mesh.CheckConsistency(0), 1);
    EXPECT_EQ(mesh.CheckFaces(), 1);
}
