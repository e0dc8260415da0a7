// The triangle mesh's consistency report: counts, index ranges, coincident and repeated
// vertices, faces and edges. Every pair test is quadratic, as befits a debugging aid.
#include <cstdlib>

#include "core/kglDebug.h"
#include "mesh/kglLKLD_TriMesh.h"

namespace {

// Tests each axis on its own, a box rather than a sphere: points 0.01 apart on every axis count as
// near though their distance is about 0.017.
bool Near(const kglVector4& a, const kglVector4& b, double d)
{
    return std::abs(a.x - b.x) <= d && std::abs(a.y - b.y) <= d && std::abs(a.z - b.z) <= d;
}

// Each corner of one must be among the other's, so order is ignored: 1, 2, 3 matches 3, 1, 2, and
// 1, 1, 2 also matches 1, 2, 2.
bool SameCorners(const int32_t a[3], const int32_t b[3])
{
    for (int i = 0; i < 3; ++i)
        if (a[i] != b[0] && a[i] != b[1] && a[i] != b[2])
            return false;
    for (int i = 0; i < 3; ++i)
        if (b[i] != a[0] && b[i] != a[1] && b[i] != a[2])
            return false;
    return true;
}

// Prints only nonzero counts, so a section without findings prints only its heading.
void CountLine(const char* format, int count)
{
    if (count)
        kglDebugPrintf(format, count);
}

}  // namespace

// Reports only through debug output and returns 1 whatever it finds.
int kglLKLD_TriMesh::Check()
{
    const uint32_t nv = mshVertices.GetCount(), ne = mshEdges.GetCount(), nt = mshTriangles.GetCount();
    kglDebugPrintf("\nCheck() ---> START\n");
    kglDebugPrintf("\nVertices:  %d \n", nv);
    kglDebugPrintf("Edges:     %d \n", ne);
    kglDebugPrintf("Triangles: %d \n", nt);
    if (!nv)
        kglDebugPrintf("\nEmpty TriMesh (no vertices)\n");
    if (!ne)
        kglDebugPrintf("No edges in TriMesh (call CreateEdgeList)\n");
    if (!nt)
        kglDebugPrintf("No triangles in TriMesh \n");
    if (mshVertSel.GetCount() != nv)
        kglDebugPrintf("ERROR!!! [mshVertSel]: Wrong dimension (%d)\n", mshVertSel.GetCount());

    kglDebugPrintf("\nChecking vertices list ...\n");
    int coincident = 0;
    // Each pair is counted once: n vertices at one place count n(n - 1) / 2.
    for (uint32_t i = 0; i < nv; ++i)
        for (uint32_t j = i + 1; j < nv; ++j)
            coincident += Near(mshVertices[i], mshVertices[j], 0.01);
    CountLine("\tThere are %d coincident vertices\n", coincident);

    kglDebugPrintf("\nChecking triangles list ...\n");
    for (uint32_t i = 0; i < nt; ++i)
        for (int j = 0; j < 3; ++j) {
            const kglLKLD_TriMesh_Triangle& t = mshTriangles[i];
            // The unsigned cast turns a negative index into a huge one, so it is reported as out
            // of range too; edge indices are checked only when an edge list exists.
            if (uint32_t(t.nVertIdx[j]) >= nv)
                kglDebugPrintf("\tERROR!!! [mshTriangles]: Triangle n.%d has vertex %d inconsistent (index = %d)\n", i, j,
                               t.nVertIdx[j]);
            if (ne && uint32_t(t.nEdgeIdx[j]) >= ne)
                kglDebugPrintf("\tERROR!!! [mshTriangles]: Triangle n.%d has edge %d inconsistent (index = %d)\n", i, j,
                               t.nEdgeIdx[j]);
        }
    int duplicated = 0, degenerate = 0;
    for (uint32_t i = 0; i < nt; ++i) {
        const int32_t* a = mshTriangles[i].nVertIdx;
        for (uint32_t j = i + 1; j < nt; ++j)
            duplicated += SameCorners(a, mshTriangles[j].nVertIdx);
        degenerate += a[0] == a[1] || a[1] == a[2] || a[2] == a[0];
    }
    CountLine("\tThere are %d duplicated faces\n", duplicated);
    CountLine("\tThere are %d triangles referencing the same point twice (degenerated triangles)\n", degenerate);

    kglDebugPrintf("\nChecking edges list ...\n");
    int nearEnds = 0, sameEnds = 0, twins = 0;
    for (uint32_t i = 0; i < ne; ++i) {
        const kglLKLD_TriMesh_Edge& e = mshEdges[i];
        for (int j = 0; j < 2; ++j) {
            if (uint32_t(e.nVertIdx[j]) >= nv)
                kglDebugPrintf("\tERROR!!! [mshEdges]: Edge n.%d has vertex %d inconsistent (index = %d)\n", i, j,
                               e.nVertIdx[j]);
            // -1 passes here as a missing triangle, but the next test refuses it in slot 0.
            if (nt && (e.nTriIdx[j] >= int32_t(nt) || e.nTriIdx[j] < -1))
                kglDebugPrintf("\tERROR!!! [mshEdges]: Edge n.%d has triangle %d inconsistent (index = %d)\n", i, j,
                               e.nTriIdx[j]);
        }
        if (nt && e.nTriIdx[0] == -1)
            kglDebugPrintf("\tERROR!!! [mshEdges]: Edge n.%d has triangle 0 index equal to -1 (not permitted)\n", i);
        // Ends out of range were reported above and are not read; a squared distance below 1e-6
        // means the ends are closer than 0.001, so an edge with one vertex at both ends counts in
        // both tallies.
        if (uint32_t(e.nVertIdx[0]) < nv && uint32_t(e.nVertIdx[1]) < nv) {
            nearEnds += mshVertices[uint32_t(e.nVertIdx[0])].DistanceSquared(mshVertices[uint32_t(e.nVertIdx[1])]) < 1e-6;
            sameEnds += e.nVertIdx[0] == e.nVertIdx[1];
        }
        for (uint32_t k = i + 1; k < ne; ++k) {
            const kglLKLD_TriMesh_Edge& f = mshEdges[k];
            // An edge and its reverse count as twins.
            twins += (e.nVertIdx[0] == f.nVertIdx[0] && e.nVertIdx[1] == f.nVertIdx[1]) ||
                     (e.nVertIdx[0] == f.nVertIdx[1] && e.nVertIdx[1] == f.nVertIdx[0]);
        }
    }
    CountLine("\tThere are %d edges whose endpoints refer coincident points (degenerated triangles)\n", nearEnds);
    CountLine("\tThere are %d edges whose endpoints refer the same point (degenerated triangles)\n", sameEnds);
    CountLine("\tThere are %d duplicated edges\n", twins);
    kglDebugPrintf("Check() ---> END\n\n");
    return 1;
}
