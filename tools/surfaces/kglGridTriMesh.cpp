// The triangle mesh of a regular grid of points.
#include "tools/surfaces/kglGridTriMesh.h"

#include <algorithm>

#include "mesh/kglLKLD_TriMesh.h"

namespace {

// Where the edges of one grid lie in the edge list.
struct GridEdges {
    // Points per grid row (nu) and rows of points (nv); each is at least 2, or the unsigned
    // subtractions below wrap.
    uint32_t nu, nv;

    // Three edges per cell (left, diagonal, lower) plus the row's right border. For nu = 3 that is
    // 7.
    uint32_t RowStride() const { return 3 * (nu - 1) + 1; }
    int32_t Left(uint32_t row, uint32_t column) const { return int32_t(row * RowStride() + 3 * column); }
    int32_t Diagonal(uint32_t row, uint32_t column) const { return Left(row, column) + 1; }
    int32_t Lower(uint32_t row, uint32_t column) const { return Left(row, column) + 2; }
    // The left edge of the next cell, or the row's right border after its last cell.
    int32_t Right(uint32_t row, uint32_t column) const { return Left(row, column) + 3; }
    // The cell's upper edge is the lower edge of the cell above. For the top row of cells it falls
    // in the top-border block that follows the last row's right border.
    int32_t Upper(uint32_t row, uint32_t column) const
    {
        return row + 2 < nv ? Lower(row + 1, column) : int32_t((nv - 1) * RowStride() + column);
    }
    // The rows of cells plus nu - 1 top-border edges. For nu = 3, nv = 2 that is 7 + 2 = 9, which
    // is 2 cells × 3 edges + 1 right border + 2 top edges.
    uint32_t Count() const { return (nv - 1) * RowStride() + nu - 1; }
};

// The corner k of a triangle record is joined to corner k - 1 by its edge slot k.
void SetTriangle(kglLKLD_TriMesh_Triangle& t, const int32_t corners[3], const int32_t sides[3], const kglVector4& n)
{
    // The same normal goes to all three corners, so each triangle shades flat.
    for (int k = 0; k < 3; k++) {
        t.nVertIdx[k] = corners[k];
        t.nEdgeIdx[k] = sides[k];
        t.vNormals[k] = n;
    }
}

}  // namespace

bool kglGridToTriMesh(kglLKLD_TriMesh& mesh, const kglFastMesh<kglVector4>& points, uint32_t nu, uint32_t nv)
{
    mesh.Clear();
    const GridEdges grid{nu, nv};
    // There are two triangles per cell, so the triangle array is 2 * cells long.
    const uint32_t cells = (nu - 1) * (nv - 1);
    if (!mesh.mshVertices.SetCount(points.GetCount(), 0) || !mesh.mshVertSel.SetCount(points.GetCount(), 1) ||
        !mesh.mshTriangles.SetCount(2 * cells, 1) || !mesh.mshEdges.SetCount(grid.Count(), 1)) {
        // A failed sizing leaves no partly sized arrays behind.
        mesh.Clear();
        return false;
    }
    std::copy(points.begin(), points.end(), mesh.mshVertices.begin());
    // Writes edge index with its two vertices and its two triangles. -1 marks a border side with
    // no second triangle.
    auto edge = [&mesh](int32_t index, int32_t a, int32_t b, int32_t t0, int32_t t1) {
        mesh.mshEdges[uint32_t(index)] = {{a, b}, {t0, t1}, TRIMESH_EDGE_SOFT};
    };
    const auto* p = points.begin();
    for (uint32_t row = 0; row + 1 < nv; row++) {
        for (uint32_t column = 0; column + 1 < nu; column++) {
            // i is the cell's lower-left vertex and up is the vertex one row above it.
            const int32_t i = int32_t(row * nu + column), up = i + int32_t(nu);
            // The cell's first triangle, numbered row of cells by row. For nu = 3, row 1, column
            // 0, it is 2 * (2 + 0) = 4.
            const int32_t t = int32_t(2 * (row * (nu - 1) + column));
            // One normal per cell, from the cell's upper side and its left side taken from the
            // upper-left corner. The second triangle reuses it.
            kglVector4 n = kglVec3Cross(p[up + 1] - p[up], p[i] - p[up]);
            n.Normalize();
            n.w = 1;
            const int32_t first[3] = {i, up, up + 1}, second[3] = {i, up + 1, i + 1};
            const int32_t firstSides[3] = {grid.Diagonal(row, column), grid.Left(row, column), grid.Upper(row, column)};
            const int32_t secondSides[3] = {grid.Lower(row, column), grid.Diagonal(row, column), grid.Right(row, column)};
            SetTriangle(mesh.mshTriangles[uint32_t(t)], first, firstSides, n);
            SetTriangle(mesh.mshTriangles[uint32_t(t + 1)], second, secondSides, n);
            // The left edge's other triangle is t - 1, the second triangle of the cell to the
            // left, whose Right slot is this edge.
            edge(grid.Left(row, column), i, up, t, column > 0 ? t - 1 : -1);
            edge(grid.Diagonal(row, column), i, up + 1, t, t + 1);
            // t - 2(nu - 1) is the first triangle of the cell below. Its Upper slot resolves to
            // this Lower index because row + 1 < nv.
            edge(grid.Lower(row, column), i, i + 1, t + 1, row > 0 ? t - 2 * int32_t(nu - 1) : -1);
        }
        // The row's last vertex; the right border runs from it straight up, next to the last
        // cell's second triangle.
        const int32_t last = int32_t(row * nu + nu - 1);
        edge(grid.Right(row, nu - 2), last, last + int32_t(nu), int32_t(2 * (row * (nu - 1) + nu - 2)) + 1, -1);
    }
    for (uint32_t column = 0; column + 1 < nu; column++) {
        // k walks the top row of points. Each top edge belongs only to the first triangle of the
        // topmost cell under it.
        const int32_t k = int32_t((nv - 1) * nu + column);
        edge(grid.Upper(nv - 2, column), k, k + 1, int32_t(2 * ((nv - 2) * (nu - 1) + column)), -1);
    }
    return true;
}
