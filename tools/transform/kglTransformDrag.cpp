// Drag geometry and space changes of the rotate and scale tools.
#include "tools/transform/kglTransformDrag.h"

#include "core/kglLinePlane.h"
#include "nurbs/kglGeomUtil.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglPickRay.h"
#include "scene/kglWorld.h"
#include "tools/transform/kglTransformTool.h"

namespace {

kglMatrix44 FrameInverse(kglTransformTool& tool)
{
    kglMatrix44 frame, inverse;
    tool.ReferenceFrame(frame);
    frame.Invert(inverse);
    return inverse;
}

}  // namespace

bool kglFramePointUnderMouse(kglTransformTool& tool, const kglPickRay& ray, const kglVector4& base,
                             const kglVector4& direction, bool alongLine, kglVector4& point)
{
    const kglMatrix44 inverse = FrameInverse(tool);
    kglWorld* world = tool.server ? tool.server->GetWorld() : nullptr;
    kglSnap* snap = world ? world->GetSnap() : nullptr;
    kglVector4 found;
    // A snapping candidate near the cursor wins over the line or plane and is returned without
    // grid snapping.
    if (snap && snap->FindPointAtPixel(ray.x, ray.y, &found)) {
        inverse.TransformPointsInPlace(&found, 1);
        point = found;
        return true;
    }
    kglVector4 origin = ray.origin, along = ray.direction;
    // The ray is carried into the reference frame, where base and direction are given.
    inverse.TransformPointsInPlace(&origin, 1);
    inverse.TransformVectorsInPlace(&along, 1);
    kglVector4 result = base;
    if (alongLine) {
        kglVector4 onRay;
        // Only the point on the drag line is kept; its partner on the ray is not used.
        kglClosestPointsOfLines(&base, &direction, &origin, &along, &result, &onRay);
    } else {
        const kglVector4 normal = kglUnitVector(direction);
        // Plane n·p + d = 0 through base: normal (0,0,1), base (0,0,5) gives d -5.
        const kglVector4 plane{normal.x, normal.y, normal.z, -kglVec3Dot(normal, base)};
        if (!kglIntersectLinePlane(&origin, &along, &plane, nullptr, &result))
            return false;
    }
    result.w = 1;
    if (snap)
        snap->SnapToGrid(&result.x, &result.y, &result.z);
    point = result;
    return true;
}

kglVector4 kglViewDirectionInFrame(kglTransformTool& tool)
{
    // Without a server the view frame stays right x, up y, so the viewer lies along +z before the
    // frame change.
    kglVector4 viewFrame[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}};
    if (tool.server)
        tool.server->GetViewFrame(viewFrame, 0);
    kglVector4 toViewer = kglVec3Cross(viewFrame[0], viewFrame[1]);
    FrameInverse(tool).TransformVectorsInPlace(&toViewer, 1);
    return kglUnitVector(toViewer);
}

kglMatrix44 kglInNodeSpace(const kglMatrix44& world, const kglMatrix44& global, const kglMatrix44& globalInverse)
{
    kglMatrix44 m = globalInverse;
    m.PreMultiply(world);
    m.PreMultiply(global);
    return m;
}

const kglMatrix44& kglNodeSpaces::In(const kglMatrix44& global, const kglMatrix44& globalInverse)
{
    // The first call always computes; after that only an equal global matrix reuses the product,
    // and the inverse passed in is taken to belong to it.
    if (!made || !(global == lastGlobal)) {
        change = kglInNodeSpace(world, global, globalInverse);
        lastGlobal = global;
        made = true;
    }
    return change;
}

void kglEnableToolParam(kglModelingServer& server, kglModelingTool* tool, kglMTParameter& param, int index,
                        bool enabled)
{
    // Flag and server state change together, so the stored record and the page agree.
    param.flags = enabled ? param.flags & ~MTP_FLAG_DISABLED : param.flags | MTP_FLAG_DISABLED;
    server.SetParamState(tool, index, enabled);
}
