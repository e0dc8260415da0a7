// A regular grid of points as a triangle mesh: two triangles per cell, one normal per cell and
// the edge list with both triangles of every edge, all filled by position.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglVector.h"

class kglLKLD_TriMesh;

// The mesh becomes the grid of nu x nv points (row by row, u fastest; both counts 2 or more).
// Cell i (its first vertex) owns triangles (i, i + nu, i + nu + 1) and (i, i + nu + 1, i + 1);
// the edges run row of cells by row: each cell's left edge, diagonal and lower edge, then the
// row's right border, and last the top border. false, with the mesh cleared, when memory fails.
bool kglGridToTriMesh(kglLKLD_TriMesh& mesh, const kglFastMesh<kglVector4>& points, uint32_t nu, uint32_t nv);
