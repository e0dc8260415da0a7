// The planar surface tool: how typed sizes, corners and edge handles move the rectangle, and
// the bilinear control net written over it.
#include "tools/surfaces/MT_SurfPlane.h"

#include <algorithm>

#include "KGL_Lorix/kglLorix.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"

namespace {

constexpr uint32_t kPlaneNameText = 15557;
constexpr int32_t kLowestOrder = 2, kHighestOrder = 7;

const kglCurveToolClass planeClass{MT_SurfPlane::kToolId, kPlaneNameText, kglPrimitivesSubgroupText, "icoSurfPlane", 0,
                                   MT_SurfPlane::kToolId, 1, true, true, true, 0, kglCurveToolSurfaceKind,
                                   MT_KIND_SURFACE, kglSurfacesGroupText};

enum Point { P0, P1, P2, P3, E02, E13, E01, E23 };
// The corners at the ends of each edge handle's edge, in the order of the handles.
constexpr int kEdgeEnds[4][2] = {{P0, P2}, {P1, P3}, {P0, P1}, {P2, P3}};

}  // namespace

MT_SurfPlane::MT_SurfPlane() : kglSurfaceTool(planeClass, params, PARAM_COUNT)
{
    kglSetDoubleParam(params[WIDTH], 15546, 0, &width, 0.1, 1.0);
    kglSetDoubleParam(params[HEIGHT], 15547, 0, &height, 0.1, 1.0);
    for (int i = WIDTH; i <= HEIGHT; i++)
        kglSetBounds(params[i], false, -10.0, false, 10.0);
    for (int i = C0; i <= H23; i++)
        kglSetPointParam(params[i], 15548 + (i - C0) + (i > C3), MTP_FLAG_HIDDEN, &points[i - C0]);
    params[C3].flags |= MTP_FLAG_INPUT;
    params[C3].prompt = kglLoadString(15552);
    params[H13].promptSource = HEIGHT;
    params[H23].promptSource = WIDTH;
    for (int i = 0; i < 2; i++) {
        kglSetIntParam(params[COUNT_U + i], 16779 + i, &counts[i], 2, 10);
        kglSetIntParam(params[ORDER_U + i], 16781 + i, &orders[i], kLowestOrder, kHighestOrder);
        params[ORDER_U + i].upperOn = 1;
    }
}

kglRebuild MT_SurfPlane::Rebuild(int index)
{
    MoveCorners(index);
    return BuildNet();
}

void MT_SurfPlane::MoveCorners(int index)
{
    for (kglVector4& p : points)
        p.z = 0;
    if (index >= COUNT_U)
        return;
    kglVector4* c = points;
    switch (index) {
        case -1:
        case WIDTH:
        case HEIGHT:
            c[P1] = c[P2] = c[P3] = c[P0];
            c[P1].y = c[P3].y = c[P0].y + height;
            c[P2].x = c[P3].x = c[P0].x + width;
            break;
        case C0: c[P1].x = c[P0].x, c[P2].y = c[P0].y; break;
        case C1: c[P0].x = c[P1].x, c[P3].y = c[P1].y; break;
        case C2: c[P0].y = c[P2].y, c[P3].x = c[P2].x; break;
        case C3: c[P1].y = c[P3].y, c[P2].x = c[P3].x; break;
        case H02: c[P0].y = c[P2].y = c[E02].y; break;
        case H13: c[P1].y = c[P3].y = c[E13].y; break;
        case H01: c[P0].x = c[P1].x = c[E01].x; break;
        case H23: c[P2].x = c[P3].x = c[E23].x; break;
        default: break;
    }
    for (int e = 0; e < 4; e++) {
        const kglVector4 &a = c[kEdgeEnds[e][0]], &b = c[kEdgeEnds[e][1]];
        c[E02 + e] = a + (b - a) / 2;
    }
    if (index >= C0) {
        width = c[P2].x - c[P0].x;
        height = c[P1].y - c[P0].y;
    }
    if (index != WIDTH && index != HEIGHT) {
        server->RefreshParam(this, WIDTH, 0);
        server->RefreshParam(this, HEIGHT, 0);
    }
}

// A count below its order is raised to it for the build only (a negative count, taken as
// unsigned, stays too large and fails the build); orders and counts a file brings outside what
// the page allows are held within it, so a hostile file cannot ask for an unbounded net.
kglRebuild MT_SurfPlane::BuildNet()
{
    if (counts[0] == 0 || counts[1] == 0) {
        EmptyLeaf();
        return kglRebuild::Rebuilt;
    }
    uint32_t n[2], order[2];
    for (int i = 0; i < 2; i++) {
        order[i] = uint32_t(std::clamp(orders[i], kLowestOrder, kHighestOrder));
        n[i] = std::max(uint32_t(counts[i]), order[i]);
    }
    kglLKLD_NurbsSurfDesc* s = Surface();
    if (!s || n[0] > kglMostNetPoints || n[1] > kglMostNetPoints || !s->mshPoints.SetCount(n[0] * n[1], 0) ||
        !kglSetClampedNet(*s, order[0], order[1], n[0], n[1])) {
        EmptyLeaf();
        return kglRebuild::Refused;
    }
    const kglVector4* c = points;
    for (uint32_t i = 0; i < n[1]; i++)
        for (uint32_t j = 0; j < n[0]; j++) {
            const double u = double(j) / (n[0] - 1), v = double(i) / (n[1] - 1);
            kglVector4 p = c[P0] * ((1 - u) * (1 - v)) + c[P2] * (u * (1 - v));
            p = p + c[P1] * ((1 - u) * v) + c[P3] * (u * v);
            s->mshPoints[i * n[0] + j] = p;
        }
    return kglRebuild::Rebuilt;
}

bool MT_SurfPlane::HandlePosition(int param, int, kglVector4& position) const
{
    if (param < C0 || param > H23)
        return false;
    position = points[param - C0];
    return true;
}

// The corners as points, and the middle four fifths of each edge as that edge's handle, drawn
// in front of the surface.
void MT_SurfPlane::DrawHandles(kglLorix& d, kglWorld& world)
{
    world.BeginHighlight(1);
    for (int k = P0; k <= P3; k++)
        kglDrawHandlePoint(d, C0 + k, points[k]);
    world.EndHighlight();
    world.PushDepthOffset(1);
    world.BeginHighlight(4);
    d.SetLineWidth(2);
    for (int e = 0; e < 4; e++) {
        const kglVector4 &a = points[kEdgeEnds[e][0]], &b = points[kEdgeEnds[e][1]];
        kglDrawHandleLine(d, H02 + e, a + (b - a) * 0.1, b - (b - a) * 0.1);
    }
    world.EndHighlight();
    world.PushDepthOffset(0);
    d.SetLineWidth(1);
}

intptr_t MT_SurfPlane::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        case MT_MSG_COPY_MATRIX: CopyMatrixToWorld(); return 0;
        case MT_MSG_EDIT_POINTS:
            if (auto* list = reinterpret_cast<kglFastMesh<kglVector4*>*>(a))
                for (kglVector4& p : points)
                    list->Append(&p);
            return 0;
        default: return DefaultProc(message, a, b);
    }
}
