// libFuzzer target of the four mesh readers: any bytes loaded as the "ldat" record of a
// triangle mesh, a polygon mesh, a point mesh and a second triangle mesh load or fail without a
// crash, a hang, a leak or an allocation beyond the input's size, and whatever loaded gives its
// normals, its box and its record again.
#include "core/fuzz/FuzzInputFile.h"
#include "core/kglBBox.h"
#include "core/kglFile.h"
#include "core/kglStream.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/kglLKLD_TriMesh.h"
#include "mesh/kglLKLD_TriMesh2.h"
#include "mesh/kinds/kglBuiltInMeshKinds.h"
#include "scene/kglLeafKernel.h"

#include <cstdint>
#include <cstdlib>

namespace {

struct Harness {
    Harness()
    {
        // Read as the program's start reads it, which keeps the kinds' places in the target.
        if (!kglBuiltInMeshKindsNamed)
            abort();
        kglInitLeafKernels(kglBuiltInLeafKernels());
    }
    FuzzInputFile input{"input.bin"};
    FuzzInputFile output{"output.bin"};
};

// The walks the drawing makes over a loaded polygon mesh, whose wings the file chose.
void WalkPolyMesh(kglLKLD_PolyMesh& mesh)
{
    kglRingForEach(mesh.pFaces, [](kglLKLD_PM_WFace* f) {
        kglVector4 n;
        kglFastMesh<kglLKLD_PM_WVert*> verts;
        f->GetNormal(&n);
        f->GetCenter(&n);
        if (f->GetVerts(&verts, 0))
            for (kglLKLD_PM_WVert* v : verts)
                v->GetCornerNormal(&n, f);
    });
    kglRingForEach(mesh.pVerts, [](kglLKLD_PM_WVert* v) {
        kglVector4 n;
        v->GetNormal(&n);
    });
    kglRingForEach(mesh.pEdges, [](kglLKLD_PM_WEdge* e) { e->ClassifySmooth(0.5); });
}

void LoadAndUse(const Harness& h, int kind)
{
    kglLeafKernel* kernel = kglCreateKernelByKind(kind);
    if (!kernel)
        abort();
    kglStream* in = kglStreamOpen(h.input.wide.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, KGL_FILE_SHARE_READ,
                                  KGL_FILE_ATTRIBUTE_NORMAL);
    if (!in)
        abort();
    kernel->Send(LK_MSG_LOAD, in);
    kglStreamClose(in);
    void* data = reinterpret_cast<void*>(kernel->Send(LK_MSG_GET_DATA));
    switch (kind) {
    case 7:
        static_cast<kglLKLD_TriMesh*>(data)->ComputeNormals(nullptr);
        static_cast<kglLKLD_TriMesh*>(data)->CreateEdgeList(0);
        break;
    case 8: WalkPolyMesh(*static_cast<kglLKLD_PolyMesh*>(data)); break;
    case 15: static_cast<kglLKLD_TriMesh2*>(data)->ComputeNormals(nullptr); break;
    default: break;
    }
    kglBBox box;
    kernel->Send(LK_MSG_BOUNDING_BOX, &box);
    kglStream* out = kglStreamOpen(h.output.wide.c_str(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0,
                                   KGL_FILE_ATTRIBUTE_NORMAL);
    if (!out)
        abort();
    kernel->Send(LK_MSG_SAVE, out);
    kglStreamClose(out);
    kernel->Send(LK_MSG_RELEASE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness h;
    h.input.Write(data, size);
    for (int kind : {7, 8, 9, 15})
        LoadAndUse(h, kind);
    return 0;
}
