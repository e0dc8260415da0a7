// The polygon box: its parameter records, the corner, size, height and face-handle rules, the six
// faces built pairwise and welded, and its corner and face handles.
#include "mesh/tools/MT_PolyCube.h"

#include <algorithm>
#include <cmath>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglMatrix44.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "scene/draw/kglHandles.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"

namespace {

// Size text ids, in the x, z, y order that SIZE_X to SIZE_Y and the face-handle pairs use.
constexpr uint32_t kCubeSizeTexts[3] = {15823, 15824, 15825};  // x, z, y
// The faces meet where their border points lie this close.
constexpr double kCubeWeld = 0.00001;
// Compared with a squared length, so the z edge must be longer than 0.001.
constexpr double kCubeShortestZEdge = 1e-6;  // squared
constexpr float kCubeFaceHandleWidth = 2.0f;

const kglPolyPrimitiveClass cubeClass = {MT_PolyCube::kToolId, 15837, "icoPolyCube", true, true};

// The sizes listed x, y, z on the page.
const int32_t kCubeDisplayOrder[MT_PolyCube::PARAM_COUNT] = {0, 2, 1, 3, 4, 5, 6, 7, 8, 9, 10,
                                                             11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

// Each face handle: the axis bit it moves, whether its face lies away from P0, and the corners
// the edge-middle handle is drawn on.
struct CubeFace {
    int bit;
    bool far;
    int drawn[4];
};
// Near and far faces for each axis, in the order of the face handle parameters from X_AT_P0, so
// face f / 2 picks the x, z or y size text.
constexpr CubeFace kCubeFaces[6] = {{MT_PolyCube::BIT_X, false, {0, 2, 6, 3}}, {MT_PolyCube::BIT_X, true, {1, 4, 7, 5}},
                                    {MT_PolyCube::BIT_Z, false, {0, 1, 4, 2}}, {MT_PolyCube::BIT_Z, true, {3, 5, 7, 6}},
                                    {MT_PolyCube::BIT_Y, false, {0, 1, 5, 3}}, {MT_PolyCube::BIT_Y, true, {2, 4, 7, 6}}};

double& CubeAxis(kglVector4& p, int bit)
{
    return bit == MT_PolyCube::BIT_X ? p.x : bit == MT_PolyCube::BIT_Y ? p.y : p.z;
}

}  // namespace

MT_PolyCube::MT_PolyCube() : kglPolyPrimitive(cubeClass, params, PARAM_COUNT)
{
    // Sizes indexed by parameter index, in the x, z, y order of the size texts.
    double* sizes[3] = {&sizeX, &sizeZ, &sizeY};
    for (int i = SIZE_X; i <= SIZE_Y; i++)
        kglSetPolySizeParam(params[i], kCubeSizeTexts[i], sizes[i], false, -20, 20);
    // Corner 0 is set first, because CornerFromP0 builds every other corner from it.
    corners[0] = {0, 0, 0, 1};
    for (int k = 0; k < 8; k++) {
        corners[k] = CornerFromP0(k);
        kglSetPolyHandleParam(params[P0 + k], 15826 + uint32_t(k), &corners[k], -1, P0 + k == P7);
    }
    int32_t* divisions[3] = {&divisionsX, &divisionsY, &divisionsZ};
    for (int i = 0; i < 3; i++)
        kglSetIntParam(params[DIVISIONS_X + i], 15834 + uint32_t(i), divisions[i], 1, 10);
    // The height handle is tied to SIZE_Z and starts by moving along +z.
    kglSetPolyHandleParam(params[HEIGHT_INPUT], 15743, &heightInput, SIZE_Z, true);
    kglSetPolyHandleDirection(params[HEIGHT_INPUT], {0, 0, 1, 1});
    for (int f = 0; f < 6; f++) {
        faceHandles[f] = {0, 0, 0, 1};
        // The face handles start at the origin; FollowHandle then places them at the face middles.
        kglSetPolyHandleParam(params[X_AT_P0 + f], kCubeSizeTexts[f / 2], &faceHandles[f], f / 2, false);
    }
}

intptr_t MT_PolyCube::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    if (message == MT_MSG_PARAM_ORDER)
        return intptr_t(kCubeDisplayOrder);
    return DefaultProc(message, a, b);
}

kglVector4 MT_PolyCube::CornerFromP0(int k) const
{
    const int bits = kBits[k];
    // The corner's bits choose which sizes are added to P0. A corner with the x and z bits lies at
    // (x0 + sizeX, y0, z0 + sizeZ).
    return {corners[0].x + (bits & BIT_X ? sizeX : 0), corners[0].y + (bits & BIT_Y ? sizeY : 0),
            corners[0].z + (bits & BIT_Z ? sizeZ : 0), 1};
}

void MT_PolyCube::PlaceCorners(int bit)
{
    // Corner 0 is never moved, and only corners carrying the bit are placed again.
    for (int k = 1; k < 8; k++)
        if (kBits[k] & bit)
            corners[k] = CornerFromP0(k);
}

void MT_PolyCube::FollowHandle(int index)
{
    constexpr int kAll = BIT_X | BIT_Y | BIT_Z;
    if (index == SIZE_X) {
        PlaceCorners(BIT_X);
    } else if (index == SIZE_Z) {
        PlaceCorners(BIT_Z);
    } else if (index == SIZE_Y) {
        PlaceCorners(BIT_Y);
    } else if (index >= P0 && index <= P7) {
        // The dragged corner's opposite stays; a size turns negative once it is passed.
        const int moved = index - P0, bits = kBits[moved];
        // Example: with the x bit set, m.x 5 and o.x 2 give sizeX 3. Dragged to m.x 1 they give
        // sizeX -1, and P0.x becomes 1 - (-1) = 2, the opposite corner's x.
        const kglVector4 &m = corners[moved], &o = corners[7 - moved];
        sizeX = (bits & BIT_X) ? m.x - o.x : o.x - m.x;
        sizeY = (bits & BIT_Y) ? m.y - o.y : o.y - m.y;
        sizeZ = (bits & BIT_Z) ? m.z - o.z : o.z - m.z;
        corners[0] = {m.x - (bits & BIT_X ? sizeX : 0), m.y - (bits & BIT_Y ? sizeY : 0),
                      m.z - (bits & BIT_Z ? sizeZ : 0), 1};
        PlaceCorners(kAll);
    } else if (index == HEIGHT_INPUT) {
        sizeZ = heightInput.z - corners[0].z;
        PlaceCorners(BIT_Z);
    } else if (index >= X_AT_P0 && index <= Y_AT_P2) {
        const CubeFace& face = kCubeFaces[index - X_AT_P0];
        // Every corner on the handle's side of that axis takes the handle's coordinate on it, so a
        // near-face drag also moves P0.
        for (int k = 0; k < 8; k++)
            if (bool(kBits[k] & face.bit) == face.far)
                CubeAxis(corners[k], face.bit) = CubeAxis(faceHandles[index - X_AT_P0], face.bit);
    }
    // The height handle follows P7 except while it is the handle being dragged.
    if (index != HEIGHT_INPUT)
        heightInput = corners[7];
    const kglVector4 zEdge = corners[3] - corners[0];
    // The height direction follows the P0 to P3 edge, and is kept as it was while that edge is too
    // short to give a direction.
    if (kglVec3LengthSq(zEdge) > kCubeShortestZEdge)
        kglSetPolyHandleDirection(params[HEIGHT_INPUT], kglUnitVector(zEdge));
    const kglVector4* P = corners;
    // Each face handle is the middle of a diagonal of its face.
    faceHandles[0] = (P[0] + P[6]) * 0.5;
    faceHandles[1] = (P[1] + P[7]) * 0.5;
    faceHandles[2] = (P[0] + P[4]) * 0.5;
    faceHandles[3] = (P[3] + P[7]) * 0.5;
    faceHandles[4] = (P[0] + P[5]) * 0.5;
    faceHandles[5] = (P[2] + P[7]) * 0.5;
    // The sizes are taken back from the face handles, so a face drag updates them. Near x face at
    // 1 and far at 4 gives sizeX 3.
    sizeX = faceHandles[1].x - faceHandles[0].x;
    sizeZ = faceHandles[3].z - faceHandles[2].z;
    sizeY = faceHandles[5].y - faceHandles[4].y;
    RefreshPage();
}

// A pair whose faces would have no width along a side is left out: welding would fold its
// points together into faces that repeat a corner.
bool MT_PolyCube::AddFacePair(const kglVector4& du, uint32_t nu, const kglVector4& dv, uint32_t nv, bool swapped,
                              const kglVector4& offset)
{
    // Skipping the pair counts as success, so the build goes on.
    if (!(kglLength3(du) > kCubeWeld && kglLength3(dv) > kCubeWeld))
        return true;
    const kglVector4& o = corners[0];
    // c is the number of grid points in one row along dv.
    const uint32_t c = nv + 1;
    kglLKLD_PolyMesh faces[2];
    for (int side = 0; side < 2; side++) {
        kglPolyArrays grid;
        if (!grid.Reserve((nu + 1) * c, nu * nv))
            return false;
        for (uint32_t i = 0; i <= nu; i++)
            for (uint32_t j = 0; j <= nv; j++) {
                const kglVector4 p = o + du * double(i) + dv * double(j);
                grid.Point(p.x, p.y, p.z);
            }
        for (uint32_t i = 0; i < nu; i++)
            for (uint32_t j = 0; j < nv; j++) {
                // Grid indices of a cell. With nu = nv = 1, c = 2, and a, b, d, e are 0, 1, 2, 3;
                // swapped gives the reverse winding.
                const unsigned a = i * c + j, b = a + 1, d = a + c, e = d + 1;
                if (swapped)
                    grid.Quad(d, e, b, a, side == 1);
                else
                    grid.Quad(a, b, e, d, side == 1);
            }
        kglMatrix44 moved;
        // The second face of the pair is the first moved by offset.
        if (side == 1)
            moved.Translate(offset);
        if (!grid.Build(faces[side], side == 1 ? &moved : nullptr))
            return false;
    }
    return mesh->Merge(&faces[0], 0, 1, nullptr) && mesh->Merge(&faces[1], 0, 1, nullptr);
}

bool MT_PolyCube::BuildMesh()
{
    const uint32_t nx = uint32_t(divisionsX), ny = uint32_t(divisionsY), nz = uint32_t(divisionsZ);
    const kglVector4 dx{sizeX / nx, 0, 0, 0}, dy{0, sizeY / ny, 0, 0}, dz{0, 0, sizeZ / nz, 0};
    // Bottom and top, the x-facing pair, and the y-facing pair; the weld then joins their shared
    // borders. Any failure clears the mesh.
    const bool built = AddFacePair(dx, nx, dy, ny, false, {0, 0, sizeZ, 1}) &&
                       AddFacePair(dy, ny, dz, nz, false, {sizeX, 0, 0, 1}) &&
                       AddFacePair(dx, nx, dz, nz, true, {0, sizeY, 0, 1}) && mesh->WeldVerts(kCubeWeld, 1, nullptr);
    if (!built) {
        mesh->Clear();
        return false;
    }
    // Every edge is made hard and every vertex sharp.
    kglRingForEach(mesh->pEdges, [](kglLKLD_PM_WEdge* e) {
        e->ClearFlags(PM_EDGE_SMOOTH);
        e->pHeadVert->nFlags |= PM_VERT_SHARP;
        e->pTailVert->nFlags |= PM_VERT_SHARP;
    });
    return true;
}

// The corners, then, while no input is being picked, the face handles but the two the view
// looks straight through.
void MT_PolyCube::DrawHandles(kglLorix& d, kglWorld& world)
{
    for (int k = 0; k < 8; k++)
        DrawPoint(d, P0 + k, corners[k]);
    // While an input is being picked, only the corners are drawn.
    if (server->IsInputLoopRunning())
        return;
    world.EndHighlight();
    world.BeginHighlight(3);
    d.SetLineWidth(kCubeFaceHandleWidth);
    static constexpr int kBitOfAxis[3] = {BIT_X, BIT_Y, BIT_Z};
    // The pair whose axis the view looks along is left out.
    const int hidden = kBitOfAxis[kglViewAxisOfNode(*server, *resultLeaf)];
    for (int f = 0; f < 6; f++) {
        const CubeFace& face = kCubeFaces[f];
        if (face.bit == hidden)
            continue;
        // Each face handle is named by its parameter index, so a pick reaches FollowHandle with
        // that index.
        d.PushName(unsigned(X_AT_P0 + f));
        kglDrawEdgeMidHandle(d, face.drawn[0], face.drawn[1], face.drawn[2], face.drawn[3], corners);
        d.PopName();
    }
    d.SetLineWidth(1.0f);
}
