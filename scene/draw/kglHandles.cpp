// The handle and gizmo routines: every one a few primitives through the display object.
#include "scene/draw/kglHandles.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// a x b as the textbook writes it (kglVector4Cross takes its arguments the other way round).
kglVector4 Cross(const kglVector4& a, const kglVector4& b)
{
    return kglVector4Cross(b, a);
}

// Degrees to radians; the full-turn constant is just above 2 pi.
constexpr double kDegToRad = 0.01745329251994;
constexpr double kFullTurn = 6.283185308;
constexpr int kConeSteps = 64;
constexpr int kRingSteps = 64;
constexpr int kEllipseSegmentsPerTurn = 40;

// The colour as lit material when lighting is on, else as the vertex colour.
void SetColor(kglLorix& display, const kglVector4& color)
{
    // The lighting state is read at draw time, so the same call serves lit and unlit passes.
    if (display.IsServiceEnabled(kglLX_Lighting))
        display.SetMaterial({color, 0.0});
    else
        display.VertexColor(color);
}

void Vertex(kglLorix& display, double x, double y, double z)
{
    display.AddVertex3(float(x), float(y), float(z));
}

// Draws inside the frame pushed onto the model-view matrix, popping it afterwards.
template <class Draw>
void InFrame(kglLorix& display, const kglMatrix44& frame, Draw draw)
{
    // The push and pop bracket the draw, so the model-view stack is balanced after each handle.
    display.PushMatrix();
    display.MultMatrix(frame);
    draw();
    display.PopMatrix();
}

// A marker at p pointing along t: a cone taking the current colour, or a cube set one size
// out along t.
void DrawMarker(kglLorix& display, const kglHandleMarker& marker, const kglVector4& p, const kglVector4& t,
                const kglVector4& ownerColor, bool ownColors, bool keepColor)
{
    // Kind 0 is a cone; any other kind is drawn as a cube.
    if (marker.kind == 0) {
        kglConeHandle cone;
        cone.origin = p;
        cone.axis = t;
        cone.height = marker.size;
        cone.bottomRadius = marker.radius;
        cone.topRadius = 0;
        // Flag 4 makes kglDrawConeHandle skip its colour, so the cone keeps the colour already
        // current.
        cone.flags = 4;
        kglDrawConeHandle(display, cone);
        return;
    }
    kglCubeHandle cube;
    // The cube is moved half its size along the unit t, so it sits ahead of p rather than centred
    // on it.
    cube.centre = p + kglUnitVector(t) * (marker.size / 2);
    cube.size = marker.size;
    cube.color = ownColors ? marker.color : ownerColor;
    // Flag 1 makes kglDrawCubeHandle skip its own colour.
    cube.flags = keepColor ? 1 : 0;
    kglDrawCubeHandle(display, cube);
}

}  // namespace

kglVector4 kglPerpendicular(const kglVector4& n)
{
    // Crossed with the axis it leans on least, so the result never degenerates.
    double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // The smallest component picks the axis: for n = (0, 0, 1) the x axis, and n × x = (0, 1, 0).
    kglVector4 axis = ax <= ay && ax <= az ? kglVector4(1, 0, 0) : ay <= az ? kglVector4(0, 1, 0) : kglVector4(0, 0, 1);
    return kglUnitVector(Cross(n, axis));
}

void kglFrameFromAxes(const kglVector4& origin, kglVector4 x, kglVector4 y, kglMatrix44& m)
{
    // Parameters taken by value, so the caller's vectors are not normalised.
    x.Normalize();
    y.Normalize();
    m.PlaceFrame(origin, x, y);
}

void kglFrameFromDirection(const kglVector4& origin, kglVector4 d, kglMatrix44& m)
{
    d.Normalize();
    kglVector4 w = Cross(d, {1, 0, 0});
    // When d is nearly parallel to the x axis, the y axis is used instead: d = (1, 0, 0) gives w =
    // (0, 0, 1).
    if (kglLength3(w) < 1e-7) w = Cross(d, {0, 1, 0});
    kglVector4 x = Cross(d, w);
    // x, y and d are mutually perpendicular, and x × y points along d; the axes are normalised in
    // kglFrameFromAxes.
    kglVector4 y = Cross(d, x);
    kglFrameFromAxes(origin, x, y, m);
}

void kglDrawConeHandle(kglLorix& display, const kglConeHandle& c)
{
    // The sweep is in degrees and split into 64 steps; 65 entries hold both ends, so a 360 sweep
    // steps by about 0.098 rad.
    double step = c.sweep * kDegToRad / kConeSteps;
    double cosines[kConeSteps + 1], sines[kConeSteps + 1];
    for (int i = 0; i <= kConeSteps; i++) {
        cosines[i] = std::cos(i * step);
        sines[i] = std::sin(i * step);
    }
    kglMatrix44 frame;
    // With flag 0x10 the sweep starts along the reference vector; otherwise the frame is built
    // from the axis alone.
    if (c.flags & 0x10)
        kglFrameFromAxes(c.origin, c.reference, Cross(c.axis, c.reference), frame);
    else
        kglFrameFromDirection(c.origin, c.axis, frame);

    InFrame(display, frame, [&] {
        if (!(c.flags & 4)) SetColor(display, c.color);
        const bool textured = c.flags & 8;
        // The strip alternates top and bottom rim points, 65 pairs giving 130 vertices.
        display.BeginPrimitive(kglLX_TriangleStrip, 2 * (kConeSteps + 1));
        for (int i = 0; i <= kConeSteps; i++) {
            // One normal per rim pair, radial in the frame's base plane with no z part.
            display.VertexNormal3(float(cosines[i]), float(sines[i]), 0);
            // Texture u runs from 0 to 1 around the sweep; v is 1 at the top rim and 0 at the
            // bottom.
            if (textured) display.VertexTexCoords2(float(i) / kConeSteps, 1);
            Vertex(display, c.topRadius * cosines[i], c.topRadius * sines[i], c.height);
            if (textured) display.VertexTexCoords2(float(i) / kConeSteps, 0);
            Vertex(display, c.bottomRadius * cosines[i], c.bottomRadius * sines[i], 0);
        }
        display.EndPrimitive();

        // The caps close on the first rim point, whatever the sweep.
        auto rim = [&](int i) { return i == kConeSteps ? 0 : i; };
        // Flag 1 asks for the bottom cap; a pointed bottom (radius near 0) needs none.
        if ((c.flags & 1) && c.bottomRadius > 1e-7) {
            // The centre plus 65 rim points.
            display.BeginPrimitive(kglLX_TriangleFan, kConeSteps + 2);
            display.VertexNormal3(0, 0, -1);
            Vertex(display, 0, 0, 0);
            // Listed in the reverse order of the top cap, so the two caps wind opposite ways,
            // matching their normals -z and +z.
            for (int i = kConeSteps; i >= 0; i--)
                Vertex(display, c.bottomRadius * cosines[rim(i)], c.bottomRadius * sines[rim(i)], 0);
            display.EndPrimitive();
        }
        if ((c.flags & 2) && c.topRadius > 1e-7) {
            display.BeginPrimitive(kglLX_TriangleFan, kConeSteps + 2);
            display.VertexNormal3(0, 0, 1);
            Vertex(display, 0, 0, c.height);
            for (int i = 0; i <= kConeSteps; i++)
                Vertex(display, c.topRadius * cosines[rim(i)], c.topRadius * sines[rim(i)], c.height);
            display.EndPrimitive();
        }
    });
}

void kglDrawCubeHandle(kglLorix& display, const kglCubeHandle& c)
{
    // Flag 1 keeps the current colour.
    if (!(c.flags & 1)) SetColor(display, c.color);
    const double h = c.size / 2;
    // Each face: its axis, side and the two in-face axes ordered so (u, v, axis) is right-handed,
    // which lists the corners counter-clockwise seen from outside.
    for (int axis = 0; axis < 3; axis++) {
        for (double side : {1.0, -1.0}) {
            // For axis 0 the face spans y then z; the far side swaps them to z then y, so z × y =
            // -x matches the normal.
            int u = (axis + 1) % 3, v = (axis + 2) % 3;
            if (side < 0) std::swap(u, v);
            double normal[3] = {0, 0, 0};
            normal[axis] = side;
            display.BeginPrimitive(kglLX_TriangleFan, 4);
            display.VertexNormal3(float(normal[0]), float(normal[1]), float(normal[2]));
            const double corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
            for (const auto& corner : corners) {
                // Built directly around the centre with no frame, so the cube is aligned with the
                // current model-view axes.
                double p[3] = {c.centre.x, c.centre.y, c.centre.z};
                p[axis] += side * h;
                p[u] += corner[0];
                p[v] += corner[1];
                Vertex(display, p[0], p[1], p[2]);
            }
            display.EndPrimitive();
        }
    }
}

void kglDrawRingHandle(kglLorix& display, const kglRingHandle& r)
{
    // Flag 8 keeps the current colour, and is also passed to the markers as keepColor.
    if (!(r.flags & 8)) SetColor(display, r.color);
    kglMatrix44 frame;
    // Angles are measured from the reference vector, turning towards normal × reference.
    kglFrameFromAxes(r.centre, r.reference, Cross(r.normal, r.reference), frame);
    InFrame(display, frame, [&] {
        // Degrees; when end is below start, the strip runs backwards.
        const double start = r.startAngle * kDegToRad, end = r.endAngle * kDegToRad;
        display.SetLineWidth(float(r.lineWidth));
        display.BeginPrimitive(kglLX_LineStrip, kRingSteps + 1);
        for (int k = 0; k <= kRingSteps; k++) {
            double t = start + k * (end - start) / kRingSteps;
            Vertex(display, r.radius * std::cos(t), r.radius * std::sin(t), 0);
        }
        display.EndPrimitive();
        // The width goes back to 1, not to any earlier value.
        display.SetLineWidth(1);

        const kglVector4 z{0, 0, 1, 1};
        const bool ownColors = r.flags & 4, keepColor = r.flags & 8;
        if (r.flags & 1) {
            kglVector4 p0{r.radius * std::cos(start), r.radius * std::sin(start), 0, 1};
            // At angle 0, p0 × z = (0, -r, 0), pointing back past the start; z × p1 below points
            // past the end, so both markers face away from the arc when end exceeds start.
            DrawMarker(display, r.startMarker, p0, Cross(p0, z), r.color, ownColors, keepColor);
        }
        if (r.flags & 2) {
            kglVector4 p1{r.radius * std::cos(end), r.radius * std::sin(end), 0, 1};
            DrawMarker(display, r.endMarker, p1, Cross(z, p1), r.color, ownColors, keepColor);
        }
    });
}

void kglDrawAxisHandle(kglLorix& display, const kglAxisHandle& a)
{
    if (!(a.flags & 0x10)) SetColor(display, a.color);
    // Flag 8 centres the segment on start: with length 4 it runs from start - 2 d to start + 2 d.
    kglVector4 p0 = a.start, p1 = a.start + a.direction * a.length;
    if (a.flags & 8) {
        p0 = a.start - a.direction * (a.length / 2);
        p1 = a.start + a.direction * (a.length / 2);
    }
    display.SetLineWidth(float(a.lineWidth));
    display.BeginPrimitive(kglLX_Lines, 2);
    display.AddVertex(p0);
    display.AddVertex(p1);
    display.EndPrimitive();
    display.SetLineWidth(1);

    const bool ownColors = a.flags & 4, keepColor = a.flags & 0x10;
    // The start marker points along -direction, so both markers face outwards.
    if (a.flags & 1) DrawMarker(display, a.startMarker, p0, -a.direction, a.color, ownColors, keepColor);
    if (a.flags & 2) DrawMarker(display, a.endMarker, p1, a.direction, a.color, ownColors, keepColor);
}

void kglDrawArcGizmo(kglLorix& display, const kglVector4& centre, const kglVector4& normal,
                     const kglVector4& start, double radius, double angleDeg, const kglVector4& color)
{
    kglVector4 n = kglUnitVector(normal);
    kglVector4 d = start - centre;
    // The start point projected into the plane normal to n gives the fan's zero angle.
    kglVector4 x = kglUnitVector(d - n * kglVec3Dot(d, n));
    kglVector4 y = Cross(n, x);
    // Angles above 360 degrees are limited to one full turn.
    double angle = std::min(angleDeg, 360.0) * kDegToRad;

    SetColor(display, color);
    // Built once: 32 rows of 4 bytes, rows alternating 0xAA and 0x55, form a 32 × 32 checkerboard
    // mask.
    static const auto checkerboard = [] {
        std::array<unsigned char, 128> mask{};
        for (int row = 0; row < 32; row++)
            for (int i = 0; i < 4; i++) mask[row * 4 + i] = row % 2 ? 0x55 : 0xAA;
        return mask;
    }();
    display.SetPolygonStipple(checkerboard.data());
    display.EnableService(kglLX_PolygonStipple, 1);
    kglMatrix44 frame;
    frame.PlaceFrame(centre, x, y);
    InFrame(display, frame, [&] {
        // The centre plus 65 rim points.
        display.BeginPrimitive(kglLX_TriangleFan, kRingSteps + 2);
        display.VertexNormal3(0, 0, 1);
        Vertex(display, 0, 0, 0);
        for (int k = 0; k <= kRingSteps; k++) {
            double t = k * angle / kRingSteps;
            Vertex(display, radius * std::cos(t), radius * std::sin(t), 0);
        }
        display.EndPrimitive();
        // Stippling is switched off after the fan, so later polygons are drawn solid.
        display.EnableService(kglLX_PolygonStipple, 0);
    });
}

void kglDrawPlaneMarker(kglLorix& display, const kglVector4& point, const kglVector4& normal, double size,
                        const kglVector4& color)
{
    SetColor(display, color);
    kglMatrix44 frame;
    // A square of side size in the plane normal to normal, centred on point.
    kglFrameFromDirection(point, normal, frame);
    const double s = size / 2;
    InFrame(display, frame, [&] {
        display.BeginPrimitive(kglLX_TriangleFan, 4);
        Vertex(display, -s, s, 0);
        Vertex(display, s, s, 0);
        Vertex(display, s, -s, 0);
        Vertex(display, -s, -s, 0);
        display.EndPrimitive();
    });
}

void kglDrawPolylines(kglLorix& display, const kglPolylineList& polylines)
{
    for (const auto& line : polylines) {
        // Each polyline is its own strip, so no line joins one to the next.
        display.BeginPrimitive(kglLX_LineStrip, line.GetCount());
        for (const kglVector4& p : line) display.AddVertex(p);
        display.EndPrimitive();
    }
}

namespace {

// The angle of p about the centre in the ellipse's frame, in [0, 2 pi).
double EllipseAngle(const kglVector4& p, const kglVector4& centre, const kglVector4& u, const kglVector4& v,
                    double a)
{
    kglVector4 d = p - centre;
    double cs = kglVec3Dot(d, u) / a;
    // Cosines within 1e-8 of ±1 become exact, giving angles of exactly 0 or pi.
    if (std::fabs(cs - 1) <= 1e-8) cs = 1;
    if (std::fabs(cs + 1) <= 1e-8) cs = -1;
    double s = std::acos(std::clamp(cs, -1.0, 1.0));
    // Below the u axis the angle is taken from the full turn: d along -v gives s = pi/2 and
    // returns about 3 pi/2.
    return kglVec3Dot(d, v) < 0 ? kFullTurn - s : s;
}

}  // namespace

void kglDrawEllipseArc(kglLorix& display, double a, double b, const kglVector4* end, const kglVector4* start,
                       const kglVector4& v, const kglVector4& u, const kglVector4& centre)
{
    double s = 0, e = kFullTurn;
    // A missing point or a zero a draws the whole ellipse.
    if (end && start && a != 0) {
        s = EllipseAngle(*start, centre, u, v, a);
        e = EllipseAngle(*end, centre, u, v, a);
        // The arc always runs forward from start to end: start 5 and end 1 become 5 to about 7.28.
        if (e < s) e += kFullTurn;
    }
    // The turn constant is a hair above 2 pi: without the allowance an exact quarter turn
    // would lose its tenth segment.
    int n = std::max(1, int(std::floor((e - s) / kFullTurn * kEllipseSegmentsPerTurn + 1e-6)));
    display.BeginPrimitive(kglLX_LineStrip, unsigned(n + 1));
    for (int i = 0; i <= n; i++) {
        double t = s + (e - s) * i / n;
        // u is scaled by a and v by b, so a lies along u.
        display.AddVertex(centre + u * (a * std::cos(t)) + v * (b * std::sin(t)));
    }
    display.EndPrimitive();
}

void kglDrawCircleArc(kglLorix& display, double radius, const kglVector4* first, const kglVector4* second,
                      const kglVector4& centre, const kglVector4& normal)
{
    // With both points, the arc's zero angle lies towards the first; otherwise any direction
    // perpendicular to the normal.
    kglVector4 u = first && second ? kglUnitVector(*first - centre) : kglPerpendicular(normal);
    kglVector4 v = Cross(normal, u);
    // second is passed as the end and first as the start, with v before u, to match
    // kglDrawEllipseArc's order.
    kglDrawEllipseArc(display, radius, radius, second, first, v, u, centre);
}

void kglDrawEdgeMidHandle(kglLorix& display, int a, int b, int c, int d, const kglVector4* points)
{
    // The midpoint of points a and c; u and v are a tenth of the edges from a to b and from a to
    // d.
    const kglVector4 m = (points[a] + points[c]) * 0.5;
    const kglVector4 u = (points[b] - points[a]) * 0.1, v = (points[d] - points[a]) * 0.1;
    display.BeginPrimitive(kglLX_Lines, 4);
    for (const kglVector4& p : {m - u, m + u, m - v, m + v})
        display.AddVertex(p);
    display.EndPrimitive();
    display.BeginPrimitive(kglLX_LineLoop, 4);
    // A square around the midpoint whose sides are a fifth of those edges, around the plus drawn
    // above.
    for (const kglVector4& p : {m - u - v, m + u - v, m + u + v, m - u + v})
        display.AddVertex(p);
    display.EndPrimitive();
}
