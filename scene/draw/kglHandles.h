// Immediate-mode drawing of the interactive handles that modelling tools show in the views:
// cones, cubes, rings, axes and sectors of the manipulators, plane markers, polylines and
// elliptic and circular arcs. Each routine draws inside the caller's display state; those that
// work in a local frame leave the model-view matrix as they found it.
#pragma once

#include "KGL_Lorix/kglLorix.h"
#include "core/kglFastMesh.h"
#include "core/kglMatrix44.h"
#include "core/kglVector.h"

#include <cstdint>

struct kglConeHandle
{
    kglVector4 origin{0, 0, 0, 1};     // centre of the base
    kglVector4 axis{0, 0, 1, 1};       // direction of the height
    kglVector4 reference{1, 0, 0, 1};  // direction of angle 0, with flag 0x10
    double height = 1;
    double sweep = 360;  // degrees
    double bottomRadius = 1, topRadius = 0;
    kglVector4 color{1, 1, 1, 1};
    // 1 bottom cap, 2 top cap, 4 keep the current colour, 8 texture coordinates,
    // 0x10 the reference fixes angle 0.
    int32_t flags = 0;
};

struct kglCubeHandle
{
    kglVector4 centre{0, 0, 0, 1};
    double size = 1;  // edge length
    kglVector4 color{1, 1, 1, 1};
    int32_t flags = 0;  // 1 keep the current colour
};

// A cone (kind 0) or cube (kind 1) at one end of a ring or axis.
struct kglHandleMarker
{
    int32_t kind = 0;
    kglVector4 color{1, 1, 1, 1};
    double size = 1, radius = 0.5;
};

struct kglRingHandle
{
    kglVector4 centre{0, 0, 0, 1}, normal{0, 0, 1, 1}, reference{1, 0, 0, 1};
    double radius = 1;
    double startAngle = 0, endAngle = 360;  // degrees
    double lineWidth = 1;
    kglVector4 color{1, 1, 1, 1};
    // 1 start marker, 2 end marker, 4 markers in their own colours, 8 keep the current colour.
    int32_t flags = 0;
    kglHandleMarker startMarker, endMarker;
};

struct kglAxisHandle
{
    kglVector4 start{0, 0, 0, 1}, direction{0, 0, 1, 1};
    double length = 1, lineWidth = 1;
    kglVector4 color{1, 1, 1, 1};
    // 1 start marker, 2 end marker, 4 markers in their own colours, 8 centred on the start,
    // 0x10 keep the current colour.
    int32_t flags = 0;
    kglHandleMarker startMarker, endMarker;
};

// One point list per polyline; the outer list constructs and destroys its point lists.
using kglPolylineList = kglSafeMesh<kglFastMesh<kglVector4>>;

// Places the frame of the origin and the two (normalised) directions onto m.
void kglFrameFromAxes(const kglVector4& origin, kglVector4 x, kglVector4 y, kglMatrix44& m);
// A frame whose z axis is the direction.
void kglFrameFromDirection(const kglVector4& origin, kglVector4 d, kglMatrix44& m);

void kglDrawConeHandle(kglLorix& display, const kglConeHandle& cone);
void kglDrawCubeHandle(kglLorix& display, const kglCubeHandle& cube);
void kglDrawRingHandle(kglLorix& display, const kglRingHandle& ring);
void kglDrawAxisHandle(kglLorix& display, const kglAxisHandle& axis);
// A stippled filled sector from the start point about the normal; angles beyond 360 degrees
// draw the full disc, negative ones run clockwise.
void kglDrawArcGizmo(kglLorix& display, const kglVector4& centre, const kglVector4& normal,
                     const kglVector4& start, double radius, double angleDeg, const kglVector4& color);
// A filled square of side size around the point, across the normal.
void kglDrawPlaneMarker(kglLorix& display, const kglVector4& point, const kglVector4& normal, double size,
                        const kglVector4& color);
void kglDrawPolylines(kglLorix& display, const kglPolylineList& polylines);

// An elliptic arc from start to end counter-clockwise about u x v, 40 segments a full turn;
// the full ellipse when either point is missing.
void kglDrawEllipseArc(kglLorix& display, double a, double b, const kglVector4* end, const kglVector4* start,
                       const kglVector4& v, const kglVector4& u, const kglVector4& centre);
// A circular arc from first to second counter-clockwise about the normal, or the full circle.
void kglDrawCircleArc(kglLorix& display, double radius, const kglVector4* first, const kglVector4* second,
                      const kglVector4& centre, const kglVector4& normal);

// The handle of a quad face of a box, a cross and a square a fifth of the face's size about the
// middle of its diagonal corners a and c: the face's edges run from a to b and from a to d, all
// four corners given by index into the points.
void kglDrawEdgeMidHandle(kglLorix& display, int a, int b, int c, int d, const kglVector4* points);

// A unit vector perpendicular to n.
kglVector4 kglPerpendicular(const kglVector4& n);
