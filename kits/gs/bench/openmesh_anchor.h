// OpenMesh's quadric decimater called directly, beside the mesh decimation benchmark.
#pragma once

#include <cstddef>
#include <vector>

namespace gs_openmesh_anchor {

// Builds a triangle mesh from the points (three doubles each) and corners (three per triangle),
// removes the ratio of its triangles by quadric collapses and answers the faces left.
size_t DecimateQuadric(const std::vector<double>& xyz, const std::vector<unsigned>& corners, double ratio);

}  // namespace gs_openmesh_anchor
