// Trimmed tessellation of a surface record: the record and its trim loops become an Open
// CASCADE face, which BRepMesh triangulates; the triangles come back as the parameter-space
// vertices and the ordered neighbour ring of every vertex.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Poly_Triangulation.hxx>
#include <Precision.hxx>
#include <ShapeFix_Face.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "kits/nl/gwNLib.h"
#include "kits/nl/nlFail.h"

using namespace gwNLib;

namespace {

// A loop whose consecutive curve ends miss each other by more than this part of the domain's
// diagonal is open; smaller gaps are closed by the shared vertex's tolerance.
constexpr double kOpenGap = 1e-3;
// Parameter-space samples of each trim curve per control point, for the loop checks.
constexpr int kSamplesPerPoint = 8;

struct Knots {
    std::vector<double> values;
    std::vector<int> mults;
};

Knots Distinct(const double* U, int32_t m) {
    Knots k;
    for (int32_t i = 0; i <= m; i++) {
        if (!k.values.empty() && std::fabs(U[i] - k.values.back()) <= 1e-12 * std::max(1.0, std::fabs(U[i])))
            k.mults.back()++;
        else
            k.values.push_back(U[i]), k.mults.push_back(1);
    }
    return k;
}

void ToArrays(const Knots& k, TColStd_Array1OfReal& values, TColStd_Array1OfInteger& mults) {
    values.Resize(1, int(k.values.size()), false);
    mults.Resize(1, int(k.values.size()), false);
    for (size_t i = 0; i < k.values.size(); i++) values(int(i) + 1) = k.values[i], mults(int(i) + 1) = k.mults[i];
}

double Weight(const hpoint& h) {
    return h.w == NL_W0 ? 1.0 : h.w;
}

}  // namespace

// The engine's surface of a valid record; the planarity test (nlPlanar.cpp) shares it.
Handle(Geom_BSplineSurface) nlEngineSurface(const surface* s) {
    const int nu = s->net->n + 1, nv = s->net->m + 1;
    TColgp_Array2OfPnt poles(1, nu, 1, nv);
    TColStd_Array2OfReal weights(1, nu, 1, nv);
    bool rational = false;
    for (int i = 0; i < nu; i++)
        for (int j = 0; j < nv; j++) {
            const hpoint& h = s->net->Pw[i][j];
            const double w = Weight(h);
            rational |= h.w != NL_W0;
            poles(i + 1, j + 1) = gp_Pnt(h.x / w, h.y / w, (h.z == NL_Z0 ? 0.0 : h.z) / w);
            weights(i + 1, j + 1) = w;
        }
    TColStd_Array1OfReal uk(1, 1), vk(1, 1);
    TColStd_Array1OfInteger um(1, 1), vm(1, 1);
    ToArrays(Distinct(s->knu->U, s->knu->m), uk, um);
    ToArrays(Distinct(s->knv->U, s->knv->m), vk, vm);
    if (rational) return new Geom_BSplineSurface(poles, weights, uk, vk, um, vm, s->p, s->q);
    return new Geom_BSplineSurface(poles, uk, vk, um, vm, s->p, s->q);
}

namespace {

Handle(Geom2d_BSplineCurve) EngineCurve(const curve* c) {
    const int n = c->pol->n + 1;
    TColgp_Array1OfPnt2d poles(1, n);
    TColStd_Array1OfReal weights(1, n);
    bool rational = false;
    for (int i = 0; i < n; i++) {
        const hpoint& h = c->pol->Pw[i];
        const double w = Weight(h);
        rational |= h.w != NL_W0;
        poles(i + 1) = gp_Pnt2d(h.x / w, h.y / w);
        weights(i + 1) = w;
    }
    TColStd_Array1OfReal k(1, 1);
    TColStd_Array1OfInteger m(1, 1);
    ToArrays(Distinct(c->knt->U, c->knt->m), k, m);
    if (rational) return new Geom2d_BSplineCurve(poles, weights, k, m, c->p);
    return new Geom2d_BSplineCurve(poles, k, m, c->p);
}

// The curve cut at its corners (inner knots of full multiplicity): the mesher puts nodes only
// at the ends of edges and where the deflection asks, so a corner inside an edge is cut off.
void AddPieces(const Handle(Geom2d_BSplineCurve)& c, std::vector<Handle(Geom2d_BSplineCurve)>& out) {
    double start = c->FirstParameter();
    for (int k = 2; k < c->NbKnots(); k++) {
        if (c->Multiplicity(k) < c->Degree()) continue;
        Handle(Geom2d_BSplineCurve) piece = Handle(Geom2d_BSplineCurve)::DownCast(c->Copy());
        piece->Segment(start, c->Knot(k));
        out.push_back(piece);
        start = c->Knot(k);
    }
    if (start == c->FirstParameter()) {
        out.push_back(c);
        return;
    }
    Handle(Geom2d_BSplineCurve) last = Handle(Geom2d_BSplineCurve)::DownCast(c->Copy());
    last->Segment(start, c->LastParameter());
    out.push_back(last);
}

struct Loop {
    std::vector<Handle(Geom2d_BSplineCurve)> curves;
    std::vector<gp_Pnt2d> polygon;  // samples of the whole loop, closing point left out
    double area = 0;                 // signed, counter-clockwise positive
};

// The loop's curves, its sample polygon and its area; false for a missing or bad curve, an
// open loop or no area.
bool BuildLoop(curve* const* curves, int32_t last, double gapTol, Loop& loop) {
    if (!curves || last < 0) return false;
    for (int32_t i = 0; i <= last; i++) {
        if (N_igscsk(curves[i]) != NL_OK || curves[i]->p > 25) return false;
        const double* U = curves[i]->knt->U;
        if (!(U[curves[i]->knt->m - curves[i]->p] > U[curves[i]->p])) return false;
        AddPieces(EngineCurve(curves[i]), loop.curves);
    }
    for (size_t i = 0; i < loop.curves.size(); i++) {
        const Handle(Geom2d_BSplineCurve)& c = loop.curves[i];
        const Handle(Geom2d_BSplineCurve)& next = loop.curves[(i + 1) % loop.curves.size()];
        if (c->EndPoint().Distance(next->StartPoint()) > gapTol) return false;
        const int samples = kSamplesPerPoint * c->NbPoles();
        const double t0 = c->FirstParameter(), t1 = c->LastParameter();
        for (int s = 0; s < samples; s++) loop.polygon.push_back(c->Value(t0 + (t1 - t0) * s / samples));
    }
    const size_t n = loop.polygon.size();
    for (size_t i = 0; i < n; i++) {
        const gp_Pnt2d& a = loop.polygon[i];
        const gp_Pnt2d& b = loop.polygon[(i + 1) % n];
        loop.area += 0.5 * (a.X() * b.Y() - b.X() * a.Y());
    }
    return std::fabs(loop.area) > gapTol * gapTol;
}

double Cross(const gp_Pnt2d& o, const gp_Pnt2d& a, const gp_Pnt2d& b) {
    return (a.X() - o.X()) * (b.Y() - o.Y()) - (a.Y() - o.Y()) * (b.X() - o.X());
}

bool SegmentsCross(const gp_Pnt2d& a, const gp_Pnt2d& b, const gp_Pnt2d& c, const gp_Pnt2d& d) {
    if (std::max(a.X(), b.X()) < std::min(c.X(), d.X()) || std::max(c.X(), d.X()) < std::min(a.X(), b.X()) ||
        std::max(a.Y(), b.Y()) < std::min(c.Y(), d.Y()) || std::max(c.Y(), d.Y()) < std::min(a.Y(), b.Y()))
        return false;
    const double d1 = Cross(a, b, c), d2 = Cross(a, b, d), d3 = Cross(c, d, a), d4 = Cross(c, d, b);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}

// True when two edges of the loop polygons cross (neighbouring edges of one loop excepted).
bool LoopsCross(const std::vector<Loop>& loops) {
    struct Edge {
        gp_Pnt2d a, b;
        size_t loop, index, count;
    };
    std::vector<Edge> edges;
    for (size_t l = 0; l < loops.size(); l++) {
        const auto& poly = loops[l].polygon;
        for (size_t i = 0; i < poly.size(); i++) edges.push_back({poly[i], poly[(i + 1) % poly.size()], l, i, poly.size()});
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) {
        return std::min(x.a.X(), x.b.X()) < std::min(y.a.X(), y.b.X());
    });
    for (size_t i = 0; i < edges.size(); i++) {
        const double right = std::max(edges[i].a.X(), edges[i].b.X());
        for (size_t j = i + 1; j < edges.size() && std::min(edges[j].a.X(), edges[j].b.X()) <= right; j++) {
            const Edge &e = edges[i], &f = edges[j];
            if (e.loop == f.loop) {
                size_t gap = (e.index + e.count - f.index) % e.count;
                if (gap == 1 || gap == e.count - 1) continue;
            }
            if (SegmentsCross(e.a, e.b, f.a, f.b)) return true;
        }
    }
    return false;
}

bool Inside(const std::vector<gp_Pnt2d>& poly, const gp_Pnt2d& p) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if ((poly[i].Y() > p.Y()) != (poly[j].Y() > p.Y()) &&
            p.X() < (poly[j].X() - poly[i].X()) * (p.Y() - poly[i].Y()) / (poly[j].Y() - poly[i].Y()) + poly[i].X())
            in = !in;
    return in;
}

// The vertex of each curve's start. Starts that meet in space share one vertex: across a closed
// surface's seam or along a border collapsed to a pole an edge runs from a point back to itself,
// and the engine builds such an edge only between one vertex and itself.
std::vector<TopoDS_Vertex> LoopVertices(const Loop& loop, const Handle(Geom_BSplineSurface)& surf) {
    struct Corner {
        TopoDS_Vertex vertex;
        gp_Pnt at;
        double tolerance;
    };
    BRep_Builder builder;
    std::vector<Corner> corners;
    std::vector<TopoDS_Vertex> vertices;
    const size_t n = loop.curves.size();
    for (size_t i = 0; i < n; i++) {
        const gp_Pnt2d uv = loop.curves[i]->StartPoint();
        const gp_Pnt2d end = loop.curves[(i + n - 1) % n]->EndPoint();
        const gp_Pnt at = surf->Value(uv.X(), uv.Y());
        // The gap to the end of the curve before, in space, is taken up by the vertex.
        const double tolerance =
            std::max(Precision::Confusion(), 1.01 * at.Distance(surf->Value(end.X(), end.Y())));
        auto same = std::find_if(corners.begin(), corners.end(), [&](const Corner& c) {
            return c.at.Distance(at) <= std::max(tolerance, c.tolerance);
        });
        if (same == corners.end()) {
            corners.push_back({BRepBuilderAPI_MakeVertex(at), at, tolerance});
            builder.UpdateVertex(corners.back().vertex, tolerance);
            vertices.push_back(corners.back().vertex);
            continue;
        }
        same->tolerance = std::max({tolerance, same->tolerance, 1.01 * same->at.Distance(at)});
        builder.UpdateVertex(same->vertex, same->tolerance);
        vertices.push_back(same->vertex);
    }
    return vertices;
}

// The loop as a wire on the surface, turned to run counter-clockwise (outer) or clockwise.
TopoDS_Wire MakeWire(const Loop& loop, const Handle(Geom_BSplineSurface)& surf, bool outer) {
    const size_t n = loop.curves.size();
    const std::vector<TopoDS_Vertex> vertices = LoopVertices(loop, surf);
    BRepBuilderAPI_MakeWire wire;
    for (size_t i = 0; i < n; i++) {
        const Handle(Geom2d_BSplineCurve)& c = loop.curves[i];
        BRepBuilderAPI_MakeEdge edge(c, surf, vertices[i], vertices[(i + 1) % n], c->FirstParameter(),
                                     c->LastParameter());
        if (!edge.IsDone()) throw Standard_Failure("trim edge");
        wire.Add(edge.Edge());
        if (!wire.IsDone()) throw Standard_Failure("trim wire");
    }
    TopoDS_Wire w = wire.Wire();
    if ((loop.area > 0) != outer) w.Reverse();
    return w;
}

// The ordered ring of each vertex from triangles counter-clockwise in (u, v); false when some
// vertex's triangles do not form one fan.
bool Rings(int count, const std::vector<std::array<int, 3>>& triangles, std::vector<std::vector<int32_t>>& rings) {
    // Around vertex j, the pair (a, b) of each of its triangles (j, a, b), gathered per vertex.
    std::vector<int> first(size_t(count) + 1, 0);
    for (const auto& t : triangles)
        for (int k : t) first[size_t(k) + 1]++;
    for (int j = 0; j < count; j++) first[size_t(j) + 1] += first[size_t(j)];
    std::vector<std::pair<int, int>> fan(static_cast<size_t>(first[size_t(count)]));
    std::vector<int> fill(first.begin(), first.end() - 1);
    for (const auto& t : triangles)
        for (int k = 0; k < 3; k++)
            fan[size_t(fill[size_t(t[size_t(k)])]++)] = {t[size_t((k + 1) % 3)], t[size_t((k + 2) % 3)]};
    rings.assign(size_t(count), {});
    for (int j = 0; j < count; j++) {
        const auto b = fan.begin() + first[size_t(j)], e = fan.begin() + first[size_t(j) + 1];
        auto& ring = rings[size_t(j)];
        if (b == e) {
            ring.push_back(-1);
            continue;
        }
        auto from = [&](int a) { return std::find_if(b, e, [a](const auto& x) { return x.first == a; }); };
        // An open fan starts at the entry no triangle leads to; a closed one anywhere.
        int start = b->first;
        for (auto it = b; it != e; ++it)
            if (std::none_of(b, e, [&](const auto& x) { return x.second == it->first; })) start = it->first;
        const size_t size = size_t(e - b);
        ring.push_back(start);
        for (int cur = start; ring.size() <= size;) {
            auto it = from(cur);
            if (it == e) break;
            cur = it->second;
            ring.push_back(cur);
            if (cur == start) break;
        }
        if (ring.size() != size + 1) return false;
    }
    return true;
}

template <class T>
T* Items(int64_t count, context* ctx) {
    // Doubles from the context, zeroed, carved into items of at most their size.
    static_assert(sizeof(T) <= sizeof(double));
    if (count < 1 || count > INT32_MAX) return nullptr;
    return reinterpret_cast<T*>(S_getr1d(int32_t(count), ctx));
}

}  // namespace

short N_tessur(const surface* s, curve** outer, curve*** inner, int, int32_t outerLast, int32_t loopLast,
               const int32_t* loopLasts, double tol, double, double eps, double** u, double** v,
               int32_t* lastVertex, int32_t*** neighbours, int32_t** neighbourLast, context* ctx) {
    if (!u || !v || !lastVertex || !neighbours || !neighbourLast || !ctx) return nlFail("N_tessur");
    *lastVertex = -1;
    if (N_igsssk(s) != NL_OK || !outer || outerLast < 0 || !(tol > 0) || !std::isfinite(tol) ||
        (loopLast >= 0 && (!inner || !loopLasts)))
        return nlFail("N_tessur");
    try {
        const double* U = s->knu->U;
        const double* V = s->knv->U;
        const double du = U[s->knu->m - s->p] - U[s->p], dv = V[s->knv->m - s->q] - V[s->q];
        if (!(du > 0) || !(dv > 0)) return nlFail("N_tessur");
        const double gapTol = std::max(eps, kOpenGap * std::hypot(du, dv));
        std::vector<Loop> loops(size_t(loopLast + 2));
        if (!BuildLoop(outer, outerLast, gapTol, loops[0])) return nlFail("N_tessur");
        for (int32_t k = 0; k <= loopLast; k++)
            if (!BuildLoop(inner[k], loopLasts[k], gapTol, loops[size_t(k) + 1]) ||
                !Inside(loops[0].polygon, loops[size_t(k) + 1].polygon[0]))
                return nlFail("N_tessur");
        if (LoopsCross(loops)) return nlFail("N_tessur");

        Handle(Geom_BSplineSurface) surf = nlEngineSurface(s);
        BRepBuilderAPI_MakeFace made(surf, MakeWire(loops[0], surf, true), Standard_True);
        for (size_t k = 1; k < loops.size() && made.IsDone(); k++) made.Add(MakeWire(loops[k], surf, false));
        if (!made.IsDone()) return nlFail("N_tessur");
        TopoDS_Face face = made.Face();
        BRepLib::BuildCurves3d(face);
        ShapeFix_Face fix(face);
        fix.Perform();
        face = fix.Face();

        BRepMesh_IncrementalMesh mesher(face, tol, Standard_False, 0.5, Standard_False);
        TopLoc_Location where;
        Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(face, where);
        if (!mesher.IsDone() || tri.IsNull() || !tri->HasUVNodes() || tri->NbTriangles() < 1) return nlFail("N_tessur");

        const int count = tri->NbNodes();
        std::vector<std::array<int, 3>> triangles;
        for (int t = 1; t <= tri->NbTriangles(); t++) {
            int a, b, c;
            tri->Triangle(t).Get(a, b, c);
            std::array<int, 3> k{a - 1, b - 1, c - 1};
            if (Cross(tri->UVNode(a), tri->UVNode(b), tri->UVNode(c)) < 0) std::swap(k[1], k[2]);
            triangles.push_back(k);
        }
        std::vector<std::vector<int32_t>> rings;
        if (!Rings(count, triangles, rings)) return nlFail("N_tessur");

        int64_t total = 0;
        for (const auto& r : rings) total += int64_t(r.size());
        double* us = Items<double>(count, ctx);
        double* vs = Items<double>(count, ctx);
        int32_t** ringOf = Items<int32_t*>(count, ctx);
        int32_t* lasts = Items<int32_t>(count, ctx);
        int32_t* pool = Items<int32_t>(total, ctx);
        if (!us || !vs || !ringOf || !lasts || !pool) return nlFail("N_tessur");
        for (int j = 0; j < count; j++) {
            const gp_Pnt2d uv = tri->UVNode(j + 1);
            us[j] = uv.X();
            vs[j] = uv.Y();
            ringOf[j] = pool;
            lasts[j] = int32_t(rings[size_t(j)].size()) - 1;
            pool = std::copy(rings[size_t(j)].begin(), rings[size_t(j)].end(), pool);
        }
        *u = us;
        *v = vs;
        *neighbours = ringOf;
        *neighbourLast = lasts;
        *lastVertex = count - 1;
        return NL_OK;
    } catch (const Standard_Failure&) {
        return nlFail("N_tessur");
    } catch (...) {
        return nlFail("N_tessur");
    }
}
