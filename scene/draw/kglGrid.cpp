// The construction grid: culling and splitting of rectangles, the density test of their
// corners, and the lines at constant or faded alpha.
#include "scene/draw/kglGrid.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace {

using C = kglGridConstants;

// Deep enough for any view; only a degenerate transform could ask for more.
constexpr int kMaxSplitDepth = 24;

// The plane point (x, y, 0, 1) through the view transform; callers use only the window x and y of
// the result.
kglVector4 Window(const kglLX_ViewXform& xform, double x, double y)
{
    kglVector4 p{x, y, 0, 1};
    xform.ProjectPoints(&p, &p, 1);
    return p;
}

// z and w are ignored, so this is a squared distance in the window plane.
double DistanceSq(const kglVector4& a, const kglVector4& b)
{
    double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Squared window distance of q from the line through a and b.
double LineDistanceSq(double ax, double ay, double bx, double by, double qx, double qy)
{
    // The squared cross product over the squared length, e.g. a (0, 0), b (2, 0), q (1, 3): len 4,
    // cross 2·3 = 6, 36 / 4 = 9, a distance of 3.
    double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
    double ex = qx - ax, ey = qy - ay;
    // A line through two equal points falls back to the squared distance from a.
    if (len == 0) return ex * ex + ey * ey;
    double cross = dx * ey - dy * ex;
    return cross * cross / len;
}

// The corner snapped to the level's grid, whatever the engine's own level and flags.
void SnapCorner(kglSnap& snap, int level, double& x, double& y)
{
    // The engine's level and flags are restored afterwards, so the caller's snapping state is
    // unchanged.
    int32_t savedLevel = snap.currentLevel, savedFlags = snap.flags;
    snap.currentLevel = level;
    snap.flags = SNAP_GRID;
    double z = 0;
    snap.SnapToGrid(&x, &y, &z);
    snap.currentLevel = savedLevel;
    snap.flags = savedFlags;
}

float FadeAlpha(double distance)
{
    return float(std::clamp(distance - C::fadeStart, 0.0, double(C::fadeSpan)) * C::fadeScale * C::gridAlpha);
}

void Color(kglLorix& display, const kglVector4& c, float alpha)
{
    display.VertexColor4(float(c.x), float(c.y), float(c.z), alpha);
}

// Two separate segments for kglLX_Lines, one horizontal and one vertical, each reaching arm to
// either side of the centre.
void Cross(kglLorix& display, double x, double y, double armX, double armY)
{
    display.AddVertex2(float(x - armX), float(y));
    display.AddVertex2(float(x + armX), float(y));
    display.AddVertex2(float(x), float(y - armY));
    display.AddVertex2(float(x), float(y + armY));
}

enum Density { Dense, Mixed, Clear };

// sx and sy carry signs chosen by the caller, so each corner probes towards the rectangle's
// inside. Dense when either spacing is under 4 pixels (16 squared), Clear when both exceed 8
// pixels, Mixed between.
Density CornerDensity(const kglLX_ViewXform& xform, double x, double y, double sx, double sy)
{
    kglVector4 c = Window(xform, x, y), cx = Window(xform, x + sx, y), cy = Window(xform, x, y + sy);
    // Neighbouring columns: cx from the column line through c; neighbouring rows likewise.
    double columns = LineDistanceSq(c.x, c.y, cy.x, cy.y, cx.x, cx.y);
    double rows = LineDistanceSq(c.x, c.y, cx.x, cx.y, cy.x, cy.y);
    if (columns < C::denseThreshold || rows < C::denseThreshold) return Dense;
    return columns > C::clearThreshold && rows > C::clearThreshold ? Clear : Mixed;
}

// Row and column counts of the intersections that lie within the rectangle, starting at x0, y0 and
// stepping by sx, sy.
struct Lattice
{
    double x0, y0;  // first intersection
    double sx, sy;
    unsigned columns, rows;
};

// All at the constant grid alpha. Lines run across the whole rectangle from x0 to x1 and y0 to y1,
// not just between the first and last intersections.
void DrawClear(kglLorix& display, const kglGridLevel& g, const Lattice& l, double x0, double y0, double x1, double y1)
{
    Color(display, g.color, C::gridAlpha);
    if (g.style == GRID_STYLE_POINTS) {
        display.BeginPrimitive(kglLX_Points, l.columns * l.rows);
        for (unsigned j = 0; j < l.rows; j++)
            for (unsigned i = 0; i < l.columns; i++) display.AddVertex2(float(l.x0 + i * l.sx), float(l.y0 + j * l.sy));
    } else if (g.style == GRID_STYLE_CROSSES) {
        display.BeginPrimitive(kglLX_Lines, 4 * l.columns * l.rows);
        for (unsigned j = 0; j < l.rows; j++)
            for (unsigned i = 0; i < l.columns; i++)
                Cross(display, l.x0 + i * l.sx, l.y0 + j * l.sy, C::crossArm * l.sx, C::crossArm * l.sy);
    } else {
        display.BeginPrimitive(kglLX_Lines, 2 * (l.columns + l.rows));
        for (unsigned i = 0; i < l.columns; i++) {
            display.AddVertex2(float(l.x0 + i * l.sx), float(y0));
            display.AddVertex2(float(l.x0 + i * l.sx), float(y1));
        }
        for (unsigned j = 0; j < l.rows; j++) {
            display.AddVertex2(float(x0), float(l.y0 + j * l.sy));
            display.AddVertex2(float(x1), float(l.y0 + j * l.sy));
        }
    }
    display.EndPrimitive();
}

// The window positions of every intersection, row by row.
class ProjectedLattice
{
public:
    ProjectedLattice(const Lattice& l, float* points) : l(l), p(points) {}
    // Four floats per point, stored row by row; the index is formed in size_t so columns times
    // rows cannot overflow unsigned.
    const float* At(unsigned i, unsigned j) const { return p + 4 * (size_t(j) * l.columns + i); }

    // Window distance at (i, j) between the line of one family through it and its neighbour:
    // along a column (alongColumn) the neighbour is the next column, else the next row.
    double NeighbourDistance(unsigned i, unsigned j, bool alongColumn) const
    {
        unsigned count = alongColumn ? l.columns : l.rows, along = alongColumn ? l.rows : l.columns;
        // With fewer than two lines in either family there is no neighbour; 0 makes FadeAlpha
        // return 0, so such a grid stays invisible.
        if (count < 2 || along < 2) return 0;
        unsigned k = alongColumn ? i : j, m = alongColumn ? j : i;
        // The next line, or the previous one at the last index: with 5 columns, column 4 takes
        // column 3 as its neighbour.
        unsigned nk = k + 1 < count ? k + 1 : k - 1, nm = m + 1 < along ? m + 1 : m - 1;
        const float* a = At(i, j);
        const float* b = alongColumn ? At(i, nm) : At(nm, j);
        const float* q = alongColumn ? At(nk, j) : At(i, nk);
        return std::sqrt(LineDistanceSq(a[0], a[1], b[0], b[1], q[0], q[1]));
    }

private:
    // Neither the lattice nor the points are owned; both must outlive this object.
    const Lattice& l;
    const float* p;
};

// Alpha varies per intersection with the on-screen spacing of its neighbours, measured in the
// projected points.
void DrawFaded(kglLorix& display, const kglGridLevel& g, const Lattice& l, const ProjectedLattice& window)
{
    if (g.style == GRID_STYLE_POINTS || g.style == GRID_STYLE_CROSSES) {
        bool points = g.style == GRID_STYLE_POINTS;
        display.BeginPrimitive(points ? kglLX_Points : kglLX_Lines, (points ? 1 : 4) * l.columns * l.rows);
        for (unsigned j = 0; j < l.rows; j++)
            for (unsigned i = 0; i < l.columns; i++) {
                // Points and crosses both take their alpha from the distance to the next column.
                Color(display, g.color, FadeAlpha(window.NeighbourDistance(i, j, true)));
                double x = l.x0 + i * l.sx, y = l.y0 + j * l.sy;
                if (points)
                    display.AddVertex2(float(x), float(y));
                else
                    Cross(display, x, y, C::crossArm * l.sx, C::crossArm * l.sy);
            }
        display.EndPrimitive();
        return;
    }
    // The vertex count reserved is the most the walk can emit, two per line.
    display.BeginPrimitive(kglLX_Lines, 2 * (l.columns + l.rows));
    // Each line yields at most one segment: from its first visible intersection to the next
    // invisible one, or a spacing past its end.
    auto walk = [&](unsigned lines, unsigned length, bool column) {
        for (unsigned k = 0; k < lines; k++) {
            auto point = [&](double m) {
                return column ? std::pair(l.x0 + k * l.sx, l.y0 + m * l.sy) : std::pair(l.x0 + m * l.sx, l.y0 + k * l.sy);
            };
            // open is true once a segment's first vertex is out and its closing vertex is still
            // owed.
            bool open = false;
            float alpha = 0;
            for (unsigned m = 0; m < length; m++) {
                alpha = FadeAlpha(column ? window.NeighbourDistance(k, m, true) : window.NeighbourDistance(m, k, false));
                // Only changes of visibility emit a vertex; runs of visible or invisible
                // intersections are skipped.
                if (open == (alpha > 0)) continue;
                Color(display, g.color, alpha);
                auto [x, y] = point(m);
                display.AddVertex2(float(x), float(y));
                open = !open;
                // The closing vertex carries the zero alpha, so the segment fades out towards it;
                // any later visible stretch of the line is not drawn.
                if (!open) break;
            }
            // A segment still open at the last intersection is closed one spacing beyond it, at
            // point(length), with the last alpha.
            if (open) {
                Color(display, g.color, alpha);
                auto [x, y] = point(length);
                display.AddVertex2(float(x), float(y));
            }
        }
    };
    walk(l.columns, l.rows, true);
    walk(l.rows, l.columns, false);
    display.EndPrimitive();
}

void DrawGridRect(kglLorix& display, kglSnap& snap, int level, double x0, double y0, double x1, double y1,
                  const kglFrustum& volume, const kglLX_ViewXform& xform, int depth)
{
    const kglGridLevel& g = snap.levels[level];
    // A level whose flags lack bit 0 is not drawn.
    if (!(g.flags & 1)) return;
    const int32_t codes[4] = {volume.ClassifyPoint(x0, y0, 0), volume.ClassifyPoint(x1, y0, 0),
                              volume.ClassifyPoint(x0, y1, 0), volume.ClassifyPoint(x1, y1, 0)};
    // A bit shared by all four outcodes puts every corner beyond the same plane, so the rectangle
    // cannot be seen.
    if (codes[0] & codes[1] & codes[2] & codes[3]) return;
    // All four corners inside means no split is needed.
    bool inside = !(codes[0] | codes[1] | codes[2] | codes[3]);

    // The snapped corners serve only the size tests below; splitting and drawing use the unsnapped
    // corners.
    double sx0 = x0, sy0 = y0, sx1 = x1, sy1 = y1;
    SnapCorner(snap, level, sx0, sy0);
    SnapCorner(snap, level, sx1, sy1);
    if (!inside && depth < kMaxSplitDepth) {
        kglVector4 corner = Window(xform, sx0, sy0);
        // Both edges must be at least 128 pixels on screen (16384 squared).
        bool large = DistanceSq(corner, Window(xform, sx1, sy0)) >= C::splitLength &&
                     DistanceSq(corner, Window(xform, sx0, sy1)) >= C::splitLength;
        // More than 29 cells along both axes: with width 300 and spacing 10, trunc(30) > 29
        // splits.
        bool manyCells = std::trunc(std::fabs(sx1 - sx0) / g.spacing.x) > C::splitCells &&
                         std::trunc(std::fabs(sy1 - sy0) / g.spacing.y) > C::splitCells;
        if (large && manyCells) {
            // Each quadrant is culled and tested again on its own, so only the visible parts keep
            // splitting.
            double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
            DrawGridRect(display, snap, level, x0, y0, cx, cy, volume, xform, depth + 1);
            DrawGridRect(display, snap, level, cx, y0, x1, cy, volume, xform, depth + 1);
            DrawGridRect(display, snap, level, x0, cy, cx, y1, volume, xform, depth + 1);
            DrawGridRect(display, snap, level, cx, cy, x1, y1, volume, xform, depth + 1);
            return;
        }
    }
    // Reached when the rectangle is wholly inside, small on screen, has few cells or has hit the
    // depth cap.
    kglDrawGridLines(display, snap, level, x0, y0, x1, y1, xform);
}

}  // namespace

void kglDrawGridRect(kglLorix& display, kglSnap& snap, int level, double x0, double y0, double x1, double y1,
                     const kglFrustum& volume, const kglLX_ViewXform& xform)
{
    // A level outside the engine's table draws nothing.
    if (level < 0 || level >= kglSnap::kglGridLevels) return;
    DrawGridRect(display, snap, level, x0, y0, x1, y1, volume, xform, 0);
}

void kglDrawGridLines(kglLorix& display, kglSnap& snap, int level, double x0, double y0, double x1, double y1,
                      const kglLX_ViewXform& xform)
{
    if (level < 0 || level >= kglSnap::kglGridLevels) return;
    const kglGridLevel& g = snap.levels[level];
    const double sx = g.spacing.x, sy = g.spacing.y;
    // Lines closer than the snapping engine can place cannot be counted.
    if (!(sx >= 0.001) || !(sy >= 0.001)) return;

    const Density corners[4] = {CornerDensity(xform, x0, y0, sx, sy), CornerDensity(xform, x1, y0, -sx, sy),
                                CornerDensity(xform, x0, y1, sx, -sy), CornerDensity(xform, x1, y1, -sx, -sy)};
    // Every corner too crowded means nothing would be legible.
    if (std::all_of(corners, corners + 4, [](Density d) { return d == Dense; })) return;

    double ax = x0, ay = y0, bx = x1, by = y1;
    SnapCorner(snap, level, ax, ay);
    SnapCorner(snap, level, bx, by);
    // Moves the first intersection to at or after x0: if 2.3 snaps to 2 with spacing 1, ax becomes
    // 3.
    if (ax < x0) ax += sx;
    if (ay < y0) ay += sy;
    // The last intersection must lie strictly before x1; one exactly on x1 is dropped.
    if (!(bx < x1)) bx -= sx;
    if (!(by < y1)) by -= sy;
    // e.g. ax 3, bx 7, spacing 1: trunc(4 + 1) = 5 columns.
    double columns = std::trunc((bx - ax) / sx + 1), rows = std::trunc((by - ay) / sy + 1);
    // Negated so that NaN and empty ranges both return.
    if (!(columns >= 1) || !(rows >= 1)) return;
    // Counts beyond the point limit are never drawn; checked before any conversion.
    if (columns * rows > C::pointLimit) return;
    Lattice lattice{ax, ay, sx, sy, unsigned(columns), unsigned(rows)};

    display.SetLineWidth(1);
    display.SetPointSize(1);
    // Blending pushed here is popped at the end on every path through this branch.
    display.PushAndEnableService(kglLX_Blend, 1);
    // All corners Clear needs no per-point alpha, so projection is skipped.
    if (std::all_of(corners, corners + 4, [](Density d) { return d == Clear; })) {
        DrawClear(display, g, lattice, x0, y0, x1, y1);
    } else {
        size_t n = size_t(lattice.columns) * lattice.rows;
        // nothrow: if the allocation fails nothing is drawn, and blending is still popped below.
        std::unique_ptr<float[]> points(new (std::nothrow) float[4 * n]);
        if (points) {
            for (unsigned j = 0; j < lattice.rows; j++)
                for (unsigned i = 0; i < lattice.columns; i++) {
                    float* p = points.get() + 4 * (size_t(j) * lattice.columns + i);
                    p[0] = float(ax + i * sx);
                    p[1] = float(ay + j * sy);
                    p[2] = 0;
                    p[3] = 1;
                }
            float m[16];
            // The double matrix as sixteen floats in the same row order that kglProjectFloatPoints
            // expects.
            for (int i = 0; i < 16; i++) m[i] = float(xform.combined.m[i]);
            // n is at most the point limit of a million, so it fits unsigned.
            kglProjectFloatPoints(points.get(), unsigned(n), m, float(xform.halfWidth), float(xform.halfHeight));
            DrawFaded(display, g, lattice, ProjectedLattice(lattice, points.get()));
        }
    }
    display.PopService(kglLX_Blend);
    // Point size goes back to 1, not to any value set before the call.
    display.SetPointSize(1);
}
