// DWG entities that become NURBS curves or thickness surfaces: LINE, CIRCLE, ARC, ELLIPSE and
// LWPOLYLINE with its bulges as line and arc pieces.
#include "PlugIns/Dwg/DwgBuild.h"

#include <cmath>

#include "PlugIns/Dxf/DxfBuild.h"
#include "core/kglString.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNURBS.h"
#include "scene/kglLeaf.h"

// BeginEntity yields the handle and colour that AddLeaf later attaches to the leaf; any read
// failure returns 0 before a leaf exists.
int DwgReader::BuildLine(kglGroup* group)
{
    uint64_t handle;
    int16_t colour;
    if (!BeginEntity(group, &handle, &colour))
        return 0;
    kglVector4 ends[2];
    // Before release 2000 both ends are full points; from 2000 on a z-zero bit, when set, leaves
    // both z at 0, and each coordinate of the far end is read with the same coordinate of the near
    // end as its default.
    if (release < 2000) {
        if (!ReadPoint(&ends[0]) || !ReadPoint(&ends[1]))
            return 0;
    } else {
        int zZero;
        double x0, x1, y0, y1, z0 = 0, z1 = 0;
        if (!ReadBit(&zZero) || !ReadRawDouble(&x0) || !ReadDefaultDouble(&x1, x0) || !ReadRawDouble(&y0) ||
            !ReadDefaultDouble(&y1, y0) || (!zZero && (!ReadRawDouble(&z0) || !ReadDefaultDouble(&z1, z0))))
            return 0;
        ends[0] = kglVector4(x0, y0, z0, 1);
        ends[1] = kglVector4(x1, y1, z1, 1);
    }
    double t;
    kglVector4 n;
    if (!ReadThickness(&t) || !ReadExtrusion(&n) || !ReadEntityHandles())
        return 0;
    // A thickness makes a surface leaf (kind 1) extruded by the extrusion vector scaled by the
    // thickness, so n (0,0,1) with t 2 gives an offset of (0,0,2); with no thickness it is a plain
    // curve leaf (kind 0).
    kglLeaf* leaf = NewLeaf(t != 0 ? 1 : 0, "LINE");
    if (!leaf)
        return 0;
    // The two ends form an open order 2, straight, outline; on failure the half-made leaf is
    // dropped.
    if (!DxfAddOutline(leaf, ends, 2, nullptr, 2, 0, t, n * t))
        return DropLeaf(leaf);
    return AddLeaf(leaf, handle, colour, group);
}

// Circles and arcs share one reader: only arcs carry start and end angles, read after the
// extrusion.
int DwgReader::BuildConic(kglGroup* group, bool arc)
{
    uint64_t handle;
    int16_t colour;
    kglVector4 centre, n;
    double radius, t, start = 0, end = 0;
    if (!BeginEntity(group, &handle, &colour) || !ReadPoint(&centre) || !ReadBitDouble(&radius) ||
        !ReadThickness(&t) || !ReadExtrusion(&n) ||
        (arc && (!ReadBitDouble(&start) || !ReadBitDouble(&end))) || !ReadEntityHandles())
        return 0;
    // The shape is built flat around the origin; the angles are read in radians and passed in
    // degrees, so an arc from 0 to 1.5708 is built from 0 to about 90.
    DwgShape shape;
    if (!shape.nurbs ||
        !shape.Made(arc ? shape.nurbs->SetArc(start * kDwgRadToDeg, end * kDwgRadToDeg, radius, 0, 0)
                        : shape.nurbs->SetCircle(kglVector4(0, 0, 0, 1), radius)))
        return 0;
    // The extrusion frame together with the translation to the centre moves the flat points in
    // place, so the outline is handed over already placed rather than through a leaf matrix.
    kglMatrix44 m = DwgEntityMatrix(n);
    m.Translate(centre);
    kglFastMesh<kglVector4>& points = shape.Points();
    m.TransformPointsInPlace(points.ItemPtr(0), points.GetCount());
    kglLeaf* leaf = NewLeaf(t != 0 ? 1 : 0, arc ? "ARC" : "CIRCLE");
    if (!leaf)
        return 0;
    // The shape's own knots go with order 3, unlike the order 2 used for straight pieces.
    if (!DxfAddOutline(leaf, points.ItemPtr(0), points.GetCount(), shape.Knots().ItemPtr(0), 3, 0, t, n * t))
        return DropLeaf(leaf);
    return AddLeaf(leaf, handle, colour, group);
}

int DwgReader::BuildCircle(kglGroup* group)
{
    return BuildConic(group, false);
}

int DwgReader::BuildArc(kglGroup* group)
{
    return BuildConic(group, true);
}

int DwgReader::BuildEllipse(kglGroup* group)
{
    uint64_t handle;
    int16_t colour;
    kglVector4 centre, major, n;
    double ratio, start, end;
    if (!BeginEntity(group, &handle, &colour) || !ReadPoint(&centre) || !ReadPoint(&major) || !ReadPoint(&n) ||
        !ReadBitDouble(&ratio) || !ReadBitDouble(&start) || !ReadBitDouble(&end) || !ReadEntityHandles())
        return 0;
    // The major axis vector gives both the direction and the semi-major length a; the other
    // semi-axis is a times ratio.
    const double a = kglLength3(major);
    DwgShape shape;
    if (!shape.nurbs || !shape.Made(shape.nurbs->SetArcEx(start * kDwgRadToDeg, end * kDwgRadToDeg, a, a * ratio, 0, 0)))
        return 0;
    // The frame is x along the major axis, y = n × x and z = x × y; major (2,0,0) with n (0,0,1)
    // gives the unit axes and a = 2, so the ellipse lies in the xy plane around the centre.
    kglVector4 x = major;
    x.Normalize();
    kglVector4 y = kglVec3Cross(n, x);
    y.Normalize();
    kglVector4 z = kglVec3Cross(x, y);
    kglFastMesh<kglVector4>& points = shape.Points();
    DxfPlaceInFrame(points, x, y, z, centre);
    // No thickness is read, so an ellipse is always a curve leaf filled through DxfAddCurve.
    kglLeaf* leaf = NewLeaf(0, "ELLIPSE");
    if (!leaf)
        return 0;
    if (!DxfAddCurve(leaf, points.ItemPtr(0), points.GetCount(), shape.Knots().ItemPtr(0), 3, 0))
        return DropLeaf(leaf);
    return AddLeaf(leaf, handle, colour, group);
}

namespace {

// Names a description of a curve or (with a thickness) a surface leaf.
void NameDesc(void* desc, double thickness, const char* name)
{
    // The cast must match the leaf kind that NewLeaf picked from the same thickness: surface
    // descriptions for kind 1, curve descriptions for kind 0.
    if (thickness != 0)
        static_cast<kglLKLD_NurbsSurfDesc*>(desc)->GetName()->SetAnsi(name);
    else
        static_cast<kglLKLD_NurbsCurveDesc*>(desc)->GetName()->SetAnsi(name);
}

}  // namespace

int DwgReader::BuildLwPolyline(kglGroup* group)
{
    uint64_t handle;
    int16_t colour, f;
    double width, elevation = 0, t = 0;
    kglVector4 n(0, 0, 1, 1);
    int32_t count, bulgeCount = 0, widthCount;
    // Each flag bit gates an optional field: 4 a width, 8 an elevation, 2 a thickness, 1 an
    // extrusion, 16 a bulge count, 32 a width count; the vertex count must be at least 1 and pass
    // Fits before the vectors below are sized from it.
    if (!BeginEntity(group, &handle, &colour) || !ReadBitShort(&f) || ((f & 4) && !ReadBitDouble(&width)) ||
        ((f & 8) && !ReadBitDouble(&elevation)) || ((f & 2) && !ReadBitDouble(&t)) ||
        ((f & 1) && !ReadPoint(&n)) || !ReadBitLong(&count) || ((f & 16) && !ReadBitLong(&bulgeCount)) ||
        ((f & 32) && !ReadBitLong(&widthCount)) || count < 1 || !Fits(count, 4))
        return 0;
    std::vector<kglVector4> points(uint32_t(count), kglVector4(0, 0, 0, 1));
    for (int32_t i = 0; i < count; i++) {
        double x, y;
        // From release 2000 every vertex after the first is read against the previous vertex's x
        // and y as defaults; z stays 0 because the elevation goes into the leaf matrix.
        bool ok = release >= 2000 && i > 0
                      ? ReadDefaultDouble(&x, points[i - 1].x) && ReadDefaultDouble(&y, points[i - 1].y)
                      : ReadRawDouble(&x) && ReadRawDouble(&y);
        if (!ok)
            return 0;
        points[i] = kglVector4(x, y, 0, 1);
    }
    std::vector<double> bulges(uint32_t(count), 0.0);
    // With bit 16 each vertex has a bulge; without it all bulges stay 0.
    for (int32_t i = 0; (f & 16) && i < count; i++)
        if (!ReadBitDouble(&bulges[i]))
            return 0;
    // Widths, two per vertex, are read only to move past them.
    for (int32_t i = 0; (f & 32) && i < 2 * count; i++)
        if (!ReadBitDouble(&width))
            return 0;
    if (!ReadEntityHandles() || !std::isfinite(elevation))
        return 0;
    // Unlike the conics, the points stay in the polyline's own plane, and the extrusion frame,
    // lifted by the elevation, becomes the leaf's matrix.
    kglMatrix44 m = DwgEntityMatrix(n);
    if (elevation != 0)
        m.Translate(kglVector4(0, 0, elevation, 1));
    kglLeaf* leaf = NewLeaf(t != 0 ? 1 : 0, "LWPOLYLINE");
    if (!leaf)
        return 0;
    *reinterpret_cast<kglMatrix44*>(leaf->Send(NODE_MSG_GET_MATRIX)) = m;
    // The points lie in the polyline's own plane, so the thickness is along its own z.
    const kglVector4 offset(0, 0, t, 1);
    const int closed = (f & 512) != 0;
    // With no bulge count the whole polyline is a single order 2 outline, closed when bit 512 is
    // set.
    if (!bulgeCount) {
        if (!DxfAddOutline(leaf, points.data(), uint32_t(count), nullptr, 2, closed, t, offset))
            return DropLeaf(leaf);
        return AddLeaf(leaf, handle, colour, group);
    }
    // Otherwise each segment becomes its own named description; a closed polyline of 3 points
    // gives segments 0-1, 1-2 and 2-0, the modulo wrapping the last one back to the first point.
    const int32_t segments = closed ? count : count - 1;
    for (int32_t i = 0; i < segments; i++) {
        const kglVector4 ends[2] = {points[i], points[(i + 1) % count]};
        void* desc;
        // A zero bulge gives a straight piece; any other bulge is turned by DxfBulgeArc into an
        // arc between the two ends.
        if (bulges[i] == 0) {
            desc = DxfAddOutline(leaf, ends, 2, nullptr, 2, 0, t, offset);
        } else {
            DwgShape shape;
            if (!DxfBulgeArc(shape.nurbs, ends[0], ends[1], bulges[i]))
                return DropLeaf(leaf);
            desc = DxfAddOutline(leaf, shape.Points().ItemPtr(0), shape.Points().GetCount(), shape.Knots().ItemPtr(0),
                                 3, 0, t, offset);
        }
        if (!desc)
            return DropLeaf(leaf);
        NameDesc(desc, t, bulges[i] == 0 ? "LINE" : "ARC");
    }
    return AddLeaf(leaf, handle, colour, group);
}
