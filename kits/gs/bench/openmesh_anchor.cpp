// OpenMesh's quadric decimater on its own, for the mesh decimation benchmark.
#include "kits/gs/bench/openmesh_anchor.h"

#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#include <OpenMesh/Tools/Decimater/DecimaterT.hh>
#include <OpenMesh/Tools/Decimater/ModQuadricT.hh>

namespace gs_openmesh_anchor {

size_t DecimateQuadric(const std::vector<double>& xyz, const std::vector<unsigned>& corners, double ratio)
{
    // Points and normals in double precision, matching the input.
    struct Traits : OpenMesh::DefaultTraits {
        using Point = OpenMesh::Vec3d;
        using Normal = OpenMesh::Vec3d;
    };
    using Mesh = OpenMesh::TriMesh_ArrayKernelT<Traits>;
    Mesh mesh;
    std::vector<Mesh::VertexHandle> v;
    v.reserve(xyz.size() / 3);
    // An incomplete trailing triple of coordinates is ignored.
    for (size_t i = 0; i + 2 < xyz.size(); i += 3)
        v.push_back(mesh.add_vertex({xyz[i], xyz[i + 1], xyz[i + 2]}));
    // Each corner indexes v, so it must be below the number of points read.
    for (size_t t = 0; t + 2 < corners.size(); t += 3)
        mesh.add_face(v[corners[t]], v[corners[t + 1]], v[corners[t + 2]]);
    OpenMesh::Decimater::DecimaterT<Mesh> decimater(mesh);
    OpenMesh::Decimater::ModQuadricT<Mesh>::Handle quadric;
    decimater.add(quadric);
    decimater.initialize();
    // The target face count is rounded: 1000 faces with ratio 0.3 gives 700.5, truncated to 700.
    // The vertex target 0 leaves faces as the only limit.
    decimater.decimate_to_faces(0, size_t(double(mesh.n_faces()) * (1.0 - ratio) + 0.5));
    // Collected garbage removes the collapsed faces, so n_faces counts only those left.
    mesh.garbage_collection();
    return mesh.n_faces();
}

}  // namespace gs_openmesh_anchor
