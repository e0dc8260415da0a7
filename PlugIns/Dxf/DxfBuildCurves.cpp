// DXF entities that become NURBS curves or thickness surfaces: LINE, CIRCLE, ARC, ELLIPSE,
// TRACE, SOLID, LWPOLYLINE and the 2D and 3D POLYLINE, with bulges as line and arc pieces.
#include "PlugIns/Dxf/DxfBuild.h"
#include "PlugIns/Dxf/DxfPolyline.h"

#include <cmath>

#include "PlugIns/kglPluginServices.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglNURBS.h"
#include "scene/kglLeaf.h"
#include "scene/kglMain.h"

namespace {

// A temporary shape of the object factory, deleted with the holder.
struct Shape {
    // Null when there is no main object or it makes no NURBS; callers test it before use, and the
    // destructor deletes only a shape that exists.
    kglNURBS* nurbs;
    Shape() : nurbs(kglHostGetMain() ? kglHostGetMain()->NewNURBS() : nullptr) {}
    ~Shape()
    {
        if (nurbs)
            nurbs->Delete();
    }
    Shape(const Shape&) = delete;
    Shape& operator=(const Shape&) = delete;
    // Whether the shape was made: a radius or angle it cannot take leaves it without points.
    bool Made(int result) const { return result && nurbs->GetPoints() && nurbs->GetUKnots(); }
    kglFastMesh<kglVector4>& Points() { return *nurbs->GetPoints(); }
    kglFastMesh<double>& Knots() { return *nurbs->GetUKnots(); }
};

}  // namespace

void DxfPlaceInFrame(kglFastMesh<kglVector4>& points, const kglVector4& x, const kglVector4& y, const kglVector4& z,
                     const kglVector4& origin)
{
    kglMatrix44 frame;
    const kglVector4* rows[4] = {&x, &y, &z, &origin};
    for (int r = 0; r < 4; r++) {
        frame.m[r * 4 + 0] = rows[r]->x;
        frame.m[r * 4 + 1] = rows[r]->y;
        frame.m[r * 4 + 2] = rows[r]->z;
    }
    frame.TransformPointsInPlace(points.ItemPtr(0), points.GetCount());
}

// Returns the kind of the entity that follows, or 0 when ReadGroups could read no further pair.
int DxfReader::BuildLine(kglGroup* target)
{
    DxfCommon common;
    kglVector4 ends[2] = {{0, 0, 0, 1}, {0, 0, 0, 1}};
    // Each group goes to the first reader that takes it: the common groups, then the start point
    // (10, 20, 30), then the end point (11, 21, 31); any other group is ignored.
    int next = ReadGroups([&](int c, const char* v) {
        common.Read(*this, c, v) || DxfReadCoordinate(*this, c, v, 10, &ends[0]) ||
            DxfReadCoordinate(*this, c, v, 11, &ends[1]);
    });
    if (!next)
        return 0;
    // The leaf kind has to match what DxfAddOutline makes: 1 for a thickness surface, 0 for a
    // plain curve.
    kglLeaf* leaf = NewLeaf(common.thickness != 0 ? 1 : 0, "LINE");
    if (!leaf)
        return next;
    // Order 2 with null knots is a straight segment with clamped knots; the sweep is the extrusion
    // scaled by thickness, so thickness 5 with the default extrusion lifts the copy 5 along z.
    if (!DxfAddOutline(leaf, ends, 2, nullptr, 2, 0, common.thickness, common.extrusion * common.thickness))
        return DropEntity(leaf, next);
    // Colour and layer are set only once the geometry is in place, so a failed entity never
    // reaches the target.
    SetLeafColour(leaf, common.colour);
    AddLeaf(leaf, target, common.layer);
    return next;
}

int DxfReader::BuildConic(const char* name, kglGroup* target, bool arc)
{
    DxfCommon common;
    kglVector4 centre(0, 0, 0, 1);
    double radius = 0, start = 0, end = 0;
    // Group 40 is the radius and, for ARC, 50 and 51 are the start and end angles, which go to
    // SetArc as read.
    int next = ReadGroups([&](int c, const char* v) {
        if (common.Read(*this, c, v) || DxfReadCoordinate(*this, c, v, 10, &centre))
            return;
        if (c == 40)
            radius = Real(v);
        else if (c == 50)
            start = Real(v);
        else if (c == 51)
            end = Real(v);
    });
    if (!next)
        return 0;
    // When nonFinite is set the entity is dropped; its groups are already consumed, so the
    // following kind is still returned.
    if (nonFinite)
        return next;
    Shape shape;
    if (!shape.nurbs)
        return next;
    if (!shape.Made(arc ? shape.nurbs->SetArc(start, end, radius, 0, 0)
                        : shape.nurbs->SetCircle(kglVector4(0, 0, 0, 1), radius)))
        return next;
    // A non-default extrusion places the shape through DxfOcsMatrix; the centre is then added with
    // Translate on that same matrix, since the shape was made about the origin.
    kglMatrix44 m = common.Extruded() ? DxfOcsMatrix(common.extrusion) : kglMatrix44();
    m.Translate(centre);
    kglFastMesh<kglVector4>& points = shape.Points();
    m.TransformPointsInPlace(points.ItemPtr(0), points.GetCount());
    kglLeaf* leaf = NewLeaf(common.thickness != 0 ? 1 : 0, name);
    if (!leaf)
        return next;
    if (!DxfAddOutline(leaf, points.ItemPtr(0), points.GetCount(), shape.Knots().ItemPtr(0), 3, 0, common.thickness,
                       common.extrusion * common.thickness))
        return DropEntity(leaf, next);
    SetLeafColour(leaf, common.colour);
    AddLeaf(leaf, target, common.layer);
    return next;
}

int DxfReader::BuildCircle(kglGroup* target)
{
    return BuildConic("CIRCLE", target, false);
}

int DxfReader::BuildArc(kglGroup* target)
{
    return BuildConic("ARC", target, true);
}

int DxfReader::BuildEllipse(kglGroup* target)
{
    DxfCommon common;
    kglVector4 centre(0, 0, 0, 1), major(1, 0, 0, 1);
    // The defaults give a circle (ratio 1) over the whole parameter range; start and end are in
    // radians, as the kglRadToDeg conversion below shows.
    double ratio = 1, start = 0, end = 6.283185307179586;
    int next = ReadGroups([&](int c, const char* v) {
        // Group 39 is refused before common can take it, so thickness stays 0 and the ellipse is
        // always a curve.
        if (c == 39)
            return;  // an ellipse has no thickness
        if (common.Read(*this, c, v) || DxfReadCoordinate(*this, c, v, 10, &centre) ||
            DxfReadCoordinate(*this, c, v, 11, &major))
            return;
        if (c == 40)
            ratio = Real(v);
        else if (c == 41)
            start = Real(v);
        else if (c == 42)
            end = Real(v);
    });
    if (!next)
        return 0;
    if (nonFinite)
        return next;
    Shape shape;
    if (!shape.nurbs)
        return next;
    // Group 11 is used only for its length and direction: the length is the major radius and ratio
    // scales it to the minor one, e.g. major (4, 0, 0) with ratio 0.5 gives radii 4 and 2.
    double a = kglLength3(major);
    if (!shape.Made(shape.nurbs->SetArcEx(start * kglRadToDeg, end * kglRadToDeg, a, a * ratio, 0, 0)))
        return next;
    // The frame has x along the major axis, y as extrusion × x, z as x × y, and y taken again as z
    // × x; e.g. extrusion (0, 0, 1) and major (0, 3, 0) give x (0, 1, 0), y (−1, 0, 0), z (0, 0,
    // 1).
    kglVector4 x = major;
    x.Normalize();
    kglVector4 y = kglVec3Cross(common.extrusion, x);
    y.Normalize();
    kglVector4 z = kglVec3Cross(x, y);
    y = kglVec3Cross(z, x);
    kglFastMesh<kglVector4>& points = shape.Points();
    DxfPlaceInFrame(points, x, y, z, centre);
    kglLeaf* leaf = NewLeaf(0, "ELLIPSE");
    if (!leaf)
        return next;
    if (!DxfAddCurve(leaf, points.ItemPtr(0), points.GetCount(), shape.Knots().ItemPtr(0), 3, 0))
        return DropEntity(leaf, next);
    SetLeafColour(leaf, common.colour);
    AddLeaf(leaf, target, common.layer);
    return next;
}

int DxfReader::BuildOutline(const char* name, kglGroup* target, int readsThickness)
{
    DxfCommon common;
    kglVector4 corners[4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    bool fourth = false;
    int next = ReadGroups([&](int c, const char* v) {
        // TRACE and SOLID share this; readsThickness 0 makes group 39 ignored, so a TRACE is
        // always a plain closed outline.
        if (c == 39 && !readsThickness)
            return;
        if (common.Read(*this, c, v))
            return;
        // Corners come from groups 10 to 13; fourth turns on only when a coordinate of corner 13
        // is seen.
        for (int i = 0; i < 4; i++)
            if (DxfReadCoordinate(*this, c, v, 10 + i, &corners[i]))
                fourth |= i == 3;
    });
    if (!next)
        return 0;
    // With four corners the loop runs first, second, fourth, third; with three, outline[3] is
    // filled but n of 3 leaves it out.
    kglVector4 outline[4] = {corners[0], corners[1], fourth ? corners[3] : corners[2], corners[2]};
    uint32_t n = fourth ? 4 : 3;
    kglLeaf* leaf = NewLeaf(common.thickness != 0 ? 1 : 0, name);
    if (!leaf)
        return next;
    if (!DxfAddOutline(leaf, outline, n, nullptr, 2, 1, common.thickness, kglVector4(0, 0, common.thickness, 1)))
        return DropEntity(leaf, next);
    SetLeafColour(leaf, common.colour);
    AddLeaf(leaf, target, common.layer);
    return next;
}

int DxfReader::BuildTrace(kglGroup* target)
{
    return BuildOutline("TRACE", target, 0);
}

int DxfReader::BuildSolid(kglGroup* target)
{
    return BuildOutline("SOLID", target, 1);
}

int DxfReader::BuildLwPolyline(kglGroup* target)
{
    DxfCommon common;
    kglFastMesh<kglVector4> vertices;
    kglFastMesh<double> bulges;
    double elevation = 0;
    int flags = 0;
    bool anyBulge = false;
    // Group 10 starts a new vertex with bulge 0; its 20 and 30, and a 42 bulge, then go to the
    // last vertex, while 38 is the elevation and 70 the flags.
    int next = ReadGroups([&](int c, const char* v) {
        if (common.Read(*this, c, v))
            return;
        if (c == 10) {
            vertices.Append(kglVector4(Real(v), 0, 0, 1));
            bulges.Append(0.0);
        } else if (c == 38) {
            elevation = Real(v);
        } else if (c == 70) {
            flags = DxfInt(v, flags);
        } else if (vertices.GetCount() && c == 42) {
            double b = Real(v);
            bulges[bulges.GetCount() - 1] = b;
            anyBulge |= b != 0;
        } else if (vertices.GetCount()) {
            DxfReadCoordinate(*this, c, v, 10, vertices.ItemPtr(vertices.GetCount() - 1));
        }
    });
    if (!next)
        return 0;
    if (vertices.GetCount() != bulges.GetCount() || !vertices.GetCount())
        return next;
    kglLeaf* leaf = NewLeaf(common.thickness != 0 ? 1 : 0, "LWPOLYLINE");
    if (!leaf)
        return next;
    // The vertices stay in the entity's own coordinates; the leaf's matrix carries the extrusion
    // and then the elevation along z.
    kglMatrix44 m = common.Extruded() ? DxfOcsMatrix(common.extrusion) : kglMatrix44();
    if (elevation != 0)
        m.Translate(kglVector4(0, 0, elevation, 1));
    *reinterpret_cast<kglMatrix44*>(leaf->Send(NODE_MSG_GET_MATRIX)) = m;
    int closed = flags & 1;
    bool built = anyBulge ? BuildBulgeSegments(leaf, vertices, bulges, common.extrusion, closed, common.thickness)
                          : DxfAddOutline(leaf, vertices.ItemPtr(0), vertices.GetCount(), nullptr, 2, closed,
                                          common.thickness, kglVector4(0, 0, common.thickness, 1)) != nullptr;
    if (!built)
        return DropEntity(leaf, next);
    SetLeafColour(leaf, common.colour);
    AddLeaf(leaf, target, common.layer);
    return next;
}

int DxfBulgeArc(kglNURBS* shape, const kglVector4& p1, const kglVector4& p2, double b)
{
    if (!shape)
        return 0;
    // Bulge b is the tangent of a quarter of the included angle θ, so s and c are sin and cos of
    // θ/2; the radius is chord / (2|s|) and the centre lies radius·c from the chord's midpoint.
    double s = 2 * b / (1 + b * b), c = (1 - b * b) / (1 + b * b);
    kglVector4 chord = p2 - p1;
    double length = kglLength3(chord);
    double radius = length / (2 * std::fabs(s));
    kglVector4 d = kglVec3Cross(kglVector4(0, 0, 1), chord) * (b > 0 ? 1.0 : -1.0);
    d.Normalize();
    kglVector4 centre = (p1 + p2) * 0.5 + d * (radius * c);
    double from = 0;
    // A zero-length chord gives radius 0, and from stays 0 instead of taking atan2 about the
    // centre.
    if (radius > 0) {
        from = std::atan2(p1.y - centre.y, p1.x - centre.x) * kglRadToDeg;
        if (from < 0)
            from += 360;
    }
    // With p1 (0, 0), p2 (2, 0) and b = 1: s = 1, c = 0, radius 1, centre (1, 0), from 180 and to
    // 180 + 180 = 360.
    double to = from + 2 * std::atan2(s, c) * kglRadToDeg;
    if (to > 360)
        to -= 360;
    if (!(b > 0 ? shape->SetArc(from, to, radius, 0, 0) : shape->SetArc(to, from, radius, 0, 0)) ||
        !shape->GetPoints() || !shape->GetUKnots())
        return 0;
    kglMatrix44 move;
    move.Translate(centre);
    kglFastMesh<kglVector4>& points = *shape->GetPoints();
    move.TransformPointsInPlace(points.ItemPtr(0), points.GetCount());
    return 1;
}

int DxfReader::BuildBulgeSegments(kglLeaf* leaf, kglFastMesh<kglVector4>& vertices, kglFastMesh<double>& bulges,
                                  const kglVector4& extrusion, int closed, double thickness)
{
    uint32_t n = vertices.GetCount();
    if (!n || n != bulges.GetCount())
        return 0;
    kglVector4 offset(0, 0, thickness, 1);
    // A closed polyline has n spans, the last from vertex n − 1 back to 0; an open one has n − 1,
    // so one open vertex adds nothing and still succeeds.
    uint32_t segments = closed ? n : n - 1;
    for (uint32_t i = 0; i < segments; i++) {
        const kglVector4& a = vertices[i];
        const kglVector4& b = vertices[(i + 1) % n];
        void* desc;
        // Each span is its own description on the same leaf: a two-point outline for bulge 0, an
        // arc otherwise.
        if (bulges[i] == 0) {
            kglVector4 ends[2] = {a, b};
            desc = DxfAddOutline(leaf, ends, 2, nullptr, 2, 0, thickness, offset);
        } else {
            Shape shape;
            if (!DxfBulgeArc(shape.nurbs, a, b, bulges[i]))
                return 0;
            desc = DxfAddOutline(leaf, shape.Points().ItemPtr(0), shape.Points().GetCount(),
                                 shape.Knots().ItemPtr(0), 3, 0, thickness, offset);
        }
        if (!desc)
            return 0;
        const char* name = bulges[i] == 0 ? "LINE" : "ARC";
        if (thickness != 0)
            static_cast<kglLKLD_NurbsSurfDesc*>(desc)->GetName()->SetAnsi(name);
        else
            static_cast<kglLKLD_NurbsCurveDesc*>(desc)->GetName()->SetAnsi(name);
    }
    return 1;
}

// Reads one VERTEX entity into the caller's fields and returns the kind that follows; groups 71 to
// 74 are face corner indices, and 74 marks a fourth corner.
int DxfReader::ReadVertex(kglVector4* point, double* bulge, int* indices, int* flags, int* hasFourth)
{
    return ReadGroups([&](int c, const char* v) {
        if (DxfReadCoordinate(*this, c, v, 10, point))
            return;
        if (c == 42)
            *bulge = Real(v);
        else if (c == 70)
            *flags = DxfInt(v, *flags);
        else if (c >= 71 && c <= 74) {
            indices[c - 71] = DxfInt(v, indices[c - 71]);
            if (c == 74)
                *hasFourth = 1;
        }
    });
}

int DxfReader::BuildPolyline(kglGroup* target)
{
    Polyline header;
    header.target = target;
    kglVector4 unused(0, 0, 0, 1);
    // Header groups: 30 is the elevation, 70 the flags, 71 to 74 counts with negatives made 0, and
    // 75 the surface type; the common groups are tried first.
    int next = ReadGroups([&](int c, const char* v) {
        if (header.common.Read(*this, c, v))
            return;
        if (c == 30)
            header.elevation = Real(v);
        else if (c == 70)
            header.flags = DxfInt(v, header.flags);
        else if (c >= 71 && c <= 74)
            header.counts[c - 71] = DxfInt(v, 0) < 0 ? 0 : DxfInt(v, 0);
        else if (c == 75)
            header.surfaceType = DxfInt(v, header.surfaceType);
    });
    if (!next)
        return 0;
    header.next = next;
    header.closed = header.flags & 1;
    if (header.common.Extruded() && !(header.flags & 8))
        header.matrix = DxfOcsMatrix(header.common.extrusion);
    if (header.elevation != 0)
        header.matrix.Translate(kglVector4(0, 0, header.elevation, 1));
    if (!target && !nonFinite)
        header.layer = FindOrCreateLayer(header.common.layer, nullptr);
    int stop;
    // Bit 16 is a polygon mesh (surface type 5 as degree 2, 6 as degree 3, any other as flat
    // quads), bit 64 a polyface mesh, and anything else a curve.
    if (header.flags & 16) {
        int type = header.surfaceType;
        stop = type == 5 || type == 6 ? BuildSmoothMesh(header, type == 5 ? 2 : 3) : BuildPolygonMesh(header);
    } else if (header.flags & 64) {
        stop = BuildPolyfaceMesh(header);
    } else {
        stop = BuildPolylineCurve(header);
    }
    nonFinite = 0;
    // After SEQEND its own groups are read past; a vertex left over after the counted ones goes to
    // SkipEntity.
    if (stop == DXF_SEQEND)
        return ReadGroups([](int, const char*) {});
    if (stop == DXF_VERTEX)
        return SkipEntity();
    return stop;
}

// Reads at most records VERTEX entities while the next is a VERTEX, keeping only those with no
// dropFlags bit; 0 records reads none and returns kind as given.
int DxfReader::ReadVertices(int kind, uint64_t records, kglFastMesh<Vertex>& out, int dropFlags)
{
    for (uint64_t i = 0; kind == DXF_VERTEX && i < records; i++) {
        Vertex v;
        kind = ReadVertex(&v.point, &v.bulge, v.indices, &v.flags, &v.hasFourth);
        if (!(v.flags & dropFlags) && !out.Append(v))
            return 0;
    }
    return kind;
}

int DxfReader::BuildPolylineCurve(const Polyline& header)
{
    int degree = 1;
    if (header.flags & 4)
        degree = header.surfaceType == 5 ? 2 : 3;
    // A zero count means no limit: vertices are read until another kind of entity appears, and
    // those with flag bit 8 are not kept.
    uint64_t records = header.counts[0] ? uint64_t(header.counts[0]) : UINT64_MAX;
    kglFastMesh<Vertex> read;
    int stop = ReadVertices(header.next, records, read, 8);
    if (!stop || nonFinite)
        return stop;
    kglFastMesh<kglVector4> vertices;
    kglFastMesh<double> bulges;
    bool anyBulge = false;
    for (const Vertex& v : read) {
        if (!vertices.Append(v.point) || !bulges.Append(v.bulge))
            return stop;
        anyBulge |= v.bulge != 0;
    }
    double thickness = header.common.thickness;
    kglLeaf* leaf = NewLeaf(thickness != 0 ? 1 : 0, header.flags & 8 ? "Polyline 3D" : "Polyline 2D");
    if (!leaf)
        return stop;
    *reinterpret_cast<kglMatrix44*>(leaf->Send(NODE_MSG_GET_MATRIX)) = header.matrix;
    // Bulges take precedence over the fitted degree; without any, the points become one outline of
    // order degree + 1 with clamped uniform knots.
    bool built = anyBulge ? BuildBulgeSegments(leaf, vertices, bulges, header.common.extrusion, header.closed,
                                               thickness)
                          : DxfAddOutline(leaf, vertices.ItemPtr(0), vertices.GetCount(), nullptr, degree + 1,
                                          header.closed, thickness, kglVector4(0, 0, thickness, 1)) != nullptr;
    if (!built)
        return DropEntity(leaf, stop);
    SetLeafColour(leaf, header.common.colour);
    AddLeaf(leaf, header.target, header.layer);
    return stop;
}
