// Test mesh kinds and the logging receiver.
#include "nurbs/tess/tests/kglTestMeshKinds.h"

#include "scene/testing/kglTestLeafKinds.h"

// Appends the face's vertices in their stored order and always reports 1; the second argument is
// ignored.
int kglTestPMFace::GetVertices(kglFastMesh<kglLKLD_PM_WVert*>* out, int)
{
    for (kglTestPMVert* v : verts)
        out->Append(v);
    return 1;
}

void kglTestPolyMesh::Set(const std::vector<kglVector4>& points, const std::vector<std::vector<int>>& faceList)
{
    // Clearing first lets BuildPrimitive call Set again without stale vertices or faces.
    verts.clear();
    faces.clear();
    for (const kglVector4& p : points) {
        verts.push_back(std::make_unique<kglTestPMVert>());
        verts.back()->position = p;
        // The texture coordinates copy x and y, so (0.25, 0.5, z) gets uv (0.25, 0.5).
        verts.back()->uv = {p.x, p.y};
    }
    for (size_t i = 0; i < verts.size(); ++i)
        verts[i]->next = verts[(i + 1) % verts.size()].get();
    for (const std::vector<int>& f : faceList) {
        faces.push_back(std::make_unique<kglTestPMFace>());
        for (int v : f)
            faces.back()->verts.push_back(verts[size_t(v)].get());
    }
    for (size_t i = 0; i < faces.size(); ++i)
        faces[i]->next = faces[(i + 1) % faces.size()].get();
}

int kglTestPolyMesh::BuildPrimitive(kglFastMesh<kglVector4>* points, kglFastMesh<uint32_t>* faceVertices,
                                    kglFastMesh<uint32_t>* faceSizes, kglFastMesh<kglVector2>* texCoords, void*)
{
    std::vector<kglVector4> p(points->begin(), points->end());
    builtSizes.assign(faceSizes->begin(), faceSizes->end());
    builtVertices.assign(faceVertices->begin(), faceVertices->end());
    builtTexCoords.assign(texCoords->begin(), texCoords->end());
    std::vector<std::vector<int>> f;
    size_t at = 0;
    // The sizes split the flat vertex list in order: sizes {3, 4} give vertices 0..2 to the first
    // face and 3..6 to the second.
    for (uint32_t size : builtSizes) {
        f.emplace_back(builtVertices.begin() + long(at), builtVertices.begin() + long(at + size));
        at += size;
    }
    Set(p, f);
    return 1;
}

int kglTestPolyMesh::WeldVertices(double distance, int, kglFastMesh<kglLKLD_PM_WVert*>*)
{
    welds.push_back(distance);
    return 1;
}

int kglTestPolyMesh::SetSmoothingAngle(double angle, void*)
{
    angles.push_back(angle);
    return 1;
}

void kglTestTriMesh2::ComputeNormals(int)
{
    normals.SetCount(0, 0);
    // Appends one (0, 0, 1) normal for each three position floats, so 9 floats give three normals.
    for (uint32_t i = 0; i < positions.GetCount(); i += 3) {
        normals.Append(0);
        normals.Append(0);
        normals.Append(1);
    }
}

void kglTestPM2::GetFaces(kglFastMesh<Face*>* out)
{
    // Handles start at 1, so no face is null; GetFaceVertexCount and TriangulateFace subtract one.
    for (size_t i = 0; i < counts.size(); ++i)
        out->Append(reinterpret_cast<Face*>(i + 1));
}

uint32_t kglTestPM2::GetFaceVertexCount(Face* face) { return counts[reinterpret_cast<size_t>(face) - 1]; }

bool kglTestPM2::TriangulateFace(Face* face, float* buffer)
{
    const size_t f = reinterpret_cast<size_t>(face) - 1;
    // Fans the corners from corner 0, so a 5-corner face gives (0,1,2), (0,2,3) and (0,3,4);
    // counts below 3 write nothing but still return true.
    for (uint32_t t = 0; t + 2 < counts[f]; ++t)
        for (uint32_t c = 0; c < 3; ++c) {
            const uint32_t corner = c == 0 ? 0 : t + c;
            // Each triangle takes 24 floats and each corner 8: corner, corner squared, face index,
            // normal (0, 0, 1), then two -1 values.
            float* k = buffer + 24 * t + 8 * c;
            k[0] = float(corner), k[1] = float(corner * corner), k[2] = float(f);
            k[3] = 0, k[4] = 0, k[5] = 1, k[6] = k[7] = -1;
        }
    return true;
}

kglTestMeshKernel::kglTestMeshKernel(int32_t k) : kind(k) {}

intptr_t kglTestMeshKernel::Proc(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
    case LK_MSG_RELEASE: delete this; return 1;
    case LK_MSG_CLONE: return reinterpret_cast<intptr_t>(new kglTestMeshKernel(kind));
    case LK_MSG_GET_KIND: return kind;
    case LK_MSG_GET_CLASS: return LEAF_CLASS_GEOMETRY;
    case LK_MSG_DEFAULT_NAME: return reinterpret_cast<intptr_t>(u"Mesh");
    case LK_MSG_GET_DATA:
        // Any kind other than 7, 8 and 15 falls to the second polygon mesh, which kind 16 uses.
        switch (kind) {
        case 7: return reinterpret_cast<intptr_t>(static_cast<kglLKLD_TriMesh*>(&tri));
        case 8: return reinterpret_cast<intptr_t>(static_cast<kglLKLD_PolyMesh*>(&poly));
        case 15: return reinterpret_cast<intptr_t>(static_cast<kglLKLD_TriMesh2*>(&tri2));
        default: return reinterpret_cast<intptr_t>(static_cast<kglLKLD_PolyMesh2*>(&pm2));
        }
    default: return DefaultProc(message, a, b);
    }
}

void kglRegisterTestMeshKinds()
{
    // The stand-ins of the built-in kinds, with the mesh kinds' places taken by these.
    kglInitTestLeafKinds();
    // These kernels are created once, so repeated registration reuses the same objects.
    static kglTestMeshKernel tri(7), poly(8), tri2(15), pm2(16);
    kglLeafKernel* builtIns[kglBuiltInLeafKinds];
    for (int i = 0; i < kglBuiltInLeafKinds; i++)
        builtIns[i] = kglTestPrototype(i);
    // The three mesh kernels replace the prototypes in slots 4, 6 and 13; kind 16 is registered on
    // its own afterwards.
    builtIns[4] = &tri;
    builtIns[6] = &poly;
    builtIns[13] = &tri2;
    kglInitLeafKernels(builtIns);
    kglRegisterLeafKernel(&pm2);
}

kglLeaf* kglNewTestMeshLeaf(int32_t kind)
{
    kglRegisterTestMeshKinds();
    return kglNewLeafByKind(kind);
}

kglTestMeshKernel* kglTestMeshKernelOf(kglLeaf* leaf) { return static_cast<kglTestMeshKernel*>(leaf->kernel); }

int32_t kglTestLeafTessCB::Begin()
{
    calls.push_back('B');
    // Each call is logged before stopAt is checked, so the stopping call still appears in calls.
    return stopAt == 'B' ? 0 : 1;
}

int32_t kglTestLeafTessCB::End()
{
    calls.push_back('E');
    return stopAt == 'E' ? 0 : 1;
}

int32_t kglTestLeafTessCB::Vertex(const kglLeafTess_VertexData* vertex)
{
    calls.push_back('V');
    vertices.push_back(*vertex);
    return stopAt == 'V' ? 0 : 1;
}

int32_t kglTestLeafTessCB::Primitive(const kglFastMesh<kglLeafTess_VertexData>* records)
{
    calls.push_back('P');
    primitives.emplace_back(records->begin(), records->end());
    return stopAt == 'P' ? 0 : 1;
}

int32_t kglTestLeafTessCB::Polygon(const kglFastMesh<uint32_t>* vertices)
{
    calls.push_back('G');
    polygons.emplace_back(vertices->begin(), vertices->end());
    return stopAt == 'G' ? 0 : 1;
}
