// The check every mesh test makes after an operation: the winged edges and the faces agree.
#pragma once

#include <gtest/gtest.h>

#include "mesh/kglLKLD_PolyMesh.h"

inline void ExpectWhole(kglLKLD_PolyMesh& mesh)
{
    EXPECT_EQ(mesh.CheckConsistency(0), 1);
    EXPECT_EQ(mesh.CheckFaces(), 1);
}
