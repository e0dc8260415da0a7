// The NURBS box: its parameters, the corner, height and face handles, the six faces written on
// the corners, and the handles drawn on the box.
#include "tools/surfaces/MT_SolidCube.h"

#include <cmath>

#include "KGL_Lorix/kglLorix.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/draw/kglHandles.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "tools/surfaces/kglSolidPrimitive.h"

namespace {

constexpr uint32_t kCubeNameText = 15745, kCubeFaceNameText = 15746, kCubeCornerText = 15743, kCubeCornerHelpText = 15744;
constexpr uint32_t kCubeSizeText[3] = {15733, 15734, 15735};  // x, z, y
constexpr int kCubeFaces = 6;
constexpr double kCubeShortestEdge = 1e-6;  // squared
constexpr float kCubeHandleWidth = 2.0f;

const kglCurveToolClass cubeClass = kglPrimitiveClass(MT_SolidCube::kToolId, kCubeNameText, "icoSolidCube", true);

// The corner bit of each axis: x, z, y as the sizes run.
constexpr int kCubeAxisBit[3] = {1, 2, 4};
double& CubeAlong(kglVector4& p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.z : p.y;
}

// The corners of each face in the order its patch takes them: y-min, x-min, z-min, x-max,
// z-max, y-max.
constexpr int kCubeFaceCorners[kCubeFaces][4] = {{0, 1, 3, 2}, {2, 6, 4, 0}, {4, 5, 1, 0}, {1, 5, 7, 3}, {2, 3, 7, 6}, {6, 7, 5, 4}};
// The face handles' corners for the edge-middle drawing, x-min to y-max, and the opposite
// corners whose middle is the face's middle.
constexpr int kCubeHandleCorners[kCubeFaces][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
// The sizes shown as x, y, z.
const int32_t kCubeDisplayOrder[MT_SolidCube::PARAM_COUNT] = {0, 2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};

}  // namespace

MT_SolidCube::MT_SolidCube() : kglSurfaceTool(cubeClass, params, PARAM_COUNT)
{
    double* sizes[3] = {&sizeX, &sizeZ, &sizeY};
    for (int i = SIZE_X; i <= SIZE_Y; i++) {
        kglSetDoubleParam(params[i], kCubeSizeText[i], 0, sizes[i], 0.1, 1.0);
        kglSetBounds(params[i], false, -10.0, false, 10.0);
    }
    for (int k = 0; k < 8; k++) {
        corners[k] = {0, 0, 0, 1};
        kglSetPointParam(params[CORNER_0 + k], kCubeCornerText, MTP_FLAG_HIDDEN, &corners[k]);
    }
    params[CORNER_7].flags |= MTP_FLAG_INPUT;
    params[CORNER_7].prompt = kglLoadString(kCubeCornerHelpText);
    kglSetPointParam(params[HEIGHT_POINT], kCubeCornerText, MTP_FLAG_HIDDEN | MTP_FLAG_INPUT, &heightPoint, SIZE_Z);
    kglSetPickAxis(params[HEIGHT_POINT], {0, 0, 1, 1});
    for (int f = 0; f < kCubeFaces; f++) {
        faceHandles[f] = {0, 0, 0, 1};
        kglSetPointParam(params[X_MIN + f], kCubeSizeText[f / 2], MTP_FLAG_HIDDEN, &faceHandles[f], f / 2);
    }
}

kglRebuild MT_SolidCube::Rebuild(int index)
{
    kglCopyLocalMatrixToWorld(*server, *resultLeaf);
    FollowHandles(index);
    RefreshPage();
    if (!WriteFaces()) {
        EmptyLeaf();
        return kglRebuild::Refused;
    }
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    resultLeaf->SendKernel(LK_MSG_ENSURE_PK_BODIES);
    return kglRebuild::Rebuilt;
}

void MT_SolidCube::FollowHandles(int index)
{
    if (index >= CORNER_0 && index <= CORNER_7) {
        // The moved corner's x, y and z go to the corners on its side along each axis.
        const int moved = index - CORNER_0;
        for (int axis = 0; axis < 3; axis++)
            for (int k = 0; k < 8; k++)
                if ((k & kCubeAxisBit[axis]) == (moved & kCubeAxisBit[axis]))
                    CubeAlong(corners[k], axis) = CubeAlong(corners[moved], axis);
    } else if (index >= X_MIN && index <= Y_MAX) {
        const int axis = (index - X_MIN) / 2, side = (index - X_MIN) % 2 ? kCubeAxisBit[axis] : 0;
        for (int k = 0; k < 8; k++)
            if ((k & kCubeAxisBit[axis]) == side)
                CubeAlong(corners[k], axis) = CubeAlong(faceHandles[index - X_MIN], axis);
    }
    if (index == CORNER_7) {
        sizeX = corners[7].x - corners[0].x;
        sizeZ = corners[7].z - corners[0].z;
        sizeY = corners[7].y - corners[0].y;
    } else if (index == HEIGHT_POINT)
        sizeZ = heightPoint.z - corners[0].z;
    if (index < CORNER_0 || index == CORNER_7 || index == HEIGHT_POINT)
        PlaceCorners();
    const kglVector4 zEdge = corners[2] - corners[0];
    if (kglVec3Dot(zEdge, zEdge) > kCubeShortestEdge)
        kglSetPickAxis(params[HEIGHT_POINT], kglUnitOrSame(zEdge));
    sizeX = corners[1].x - corners[0].x;
    sizeZ = corners[2].z - corners[0].z;
    sizeY = corners[4].y - corners[0].y;
    for (int f = 0; f < kCubeFaces; f++) {
        const int* c = kCubeHandleCorners[f];
        faceHandles[f] = (corners[c[0]] + corners[c[2]]) * 0.5;
    }
}

void MT_SolidCube::PlaceCorners()
{
    for (int k = 1; k < 8; k++)
        corners[k] = corners[0] + kglVector4{k & 1 ? sizeX : 0, k & 4 ? sizeY : 0, k & 2 ? sizeZ : 0, 1};
}

// Six surfaces in the leaf, made anew when it holds another number; a box that is not finite
// leaves them empty.
bool MT_SolidCube::WriteFaces()
{
    auto* data = reinterpret_cast<kglLKLD_NurbsSurf*>(resultLeaf->SendKernel(LK_MSG_GET_DATA));
    if (!data)
        return false;
    if (data->mshpSurfs.GetCount() != kCubeFaces) {
        EmptyLeaf();
        for (int f = 0; f < kCubeFaces; f++) {
            kglLKLD_NurbsSurfDesc* s = kglNewSurface(*resultLeaf);
            if (!s)
                return false;
            s->strName.Set(kglLoadString(kCubeFaceNameText));
        }
    }
    bool finite = true;
    for (const kglVector4& c : corners)
        finite = finite && kglFinite3(c);
    for (int f = 0; f < kCubeFaces; f++) {
        kglLKLD_NurbsSurfDesc& s = *data->mshpSurfs[uint32_t(f)];
        const int* q = kCubeFaceCorners[f];
        if (!finite)
            s.Clear();
        else if (!kglSetBilinearPatch(s, corners[q[0]], corners[q[1]], corners[q[3]], corners[q[2]]))
            return false;
    }
    return true;
}

bool MT_SolidCube::HandlePosition(int param, int, kglVector4& position) const
{
    if (param >= CORNER_0 && param <= CORNER_7)
        position = corners[param - CORNER_0];
    else if (param >= X_MIN && param <= Y_MAX)
        position = faceHandles[param - X_MIN];
    else
        return false;
    return true;
}

// The corners, then the face handles on top of the box, but for the two faces the view looks
// straight through.
void MT_SolidCube::DrawHandles(kglLorix& d, kglWorld& world)
{
    d.VertexColor(world.colors.color7);
    for (int k = 0; k < 8; k++)
        kglDrawHandlePoint(d, CORNER_0 + k, corners[k]);
    d.PushAndEnableService(kglLX_DepthTest, 0);
    d.SetLineWidth(kCubeHandleWidth);
    // The handle pairs run x, z, y; the view's axes x, y, z.
    static constexpr int kPairOfAxis[3] = {0, 2, 1};
    const int hidden = kPairOfAxis[kglViewAxisOfNode(*server, *resultLeaf)];
    for (int f = 0; f < kCubeFaces; f++) {
        if (f / 2 == hidden)
            continue;
        kglHandleName name(d, X_MIN + f);
        const int* c = kCubeHandleCorners[f];
        kglDrawEdgeMidHandle(d, c[0], c[1], c[2], c[3], corners);
    }
    d.SetLineWidth(1.0f);
    d.PopService(kglLX_DepthTest);
}

intptr_t MT_SolidCube::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        case MT_MSG_COPY_MATRIX:
            if (server && resultLeaf)
                kglCopyLocalMatrixToWorld(*server, *resultLeaf);
            return 0;
        case MT_MSG_PARAM_ORDER: return intptr_t(kCubeDisplayOrder);
        default: return DefaultProc(message, a, b);
    }
}
