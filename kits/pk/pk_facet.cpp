// Boxes, parameter boxes and sheet bodies of faces, and faceting: the engine's incremental
// mesher turned into the kernel's facet tables (fins, strips, partners, points, normals,
// parameters and the model edges of boundary fins).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <initializer_list>
#include <map>
#include <tuple>
#include <unordered_map>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepMesh_Context.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepMesh_ModelHealer.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <IMeshData_Edge.hxx>
#include <IMeshData_Face.hxx>
#include <IMeshData_PCurve.hxx>
#include <IMeshData_Types.hxx>
#include <IMeshData_Wire.hxx>
#include <Precision.hxx>
#include <Bnd_Box.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>

#include "kits/pk/pk_budget.h"
#include "kits/pk/pk_occt.h"

namespace pk {
namespace {

// Beyond this many triangles the facet width is not honoured further.
constexpr double kMaxTriangles = 4e6;
// The most fins of tables kept for a request again: about 64 MB of tables.
constexpr size_t kMostKeptFins = 2'000'000;

// The finest chord against the size of what is faceted, the most triangles the faces may ask
// of the chord, and the mesher's work (its polls of the user break, about one per node, and
// the boundary pairs counted below) per face and edge and beyond them: far more than any request
// of this modeller needs, so that only a shape that would keep the mesher going for ever, or a
// chord no display can show, meets them.
constexpr double kFinestChord = 1e-10, kMostTrianglesAsked = 4 * kMaxTriangles;
constexpr size_t kMeshStepsPerShape = 4096, kMeshSteps = size_t(kMostTrianglesAsked);

// A segment of a face's boundary as the mesher discretised it.
struct Segment {
    gp_XY a, b;
    int wire, index;  // the wire, and the position along it
};

bool Cross(const Segment& s, const Segment& t)
{
    const auto side = [](const gp_XY& a, const gp_XY& b, const gp_XY& c) { return (b - a).Crossed(c - a); };
    return side(s.a, s.b, t.a) * side(s.a, s.b, t.b) < 0 && side(t.a, t.b, s.a) * side(t.a, t.b, s.b) < 0;
}

Bnd_Box2d BoxOf(const Segment& s)
{
    Bnd_Box2d box;
    box.Add(gp_Pnt2d(s.a));
    box.Add(gp_Pnt2d(s.b));
    box.Enlarge(Precision::Confusion());
    return box;
}

// Walks the box tree of a face's boundary segments as the engine's boundary check does, spending
// a step per box it visits and per segment it meets, and for two crossing segments of one wire
// the segments between them, whose loop the check measures; stops once the budget is spent.
class CheckCost : public IMeshData::BndBox2dTree::Selector {
public:
    CheckCost(const std::vector<Segment>& segments, WorkBudget& budget) : segments_(segments), budget_(budget) {}

    void Reset(size_t i)
    {
        current_ = &segments_[i];
        box_ = BoxOf(*current_);
    }
    // The engine asks this of a const selector; the stop is the selector's own state.
    Standard_Boolean Reject(const Bnd_Box2d& box) const override
    {
        if (!budget_.Spend(1))
            const_cast<CheckCost*>(this)->myStop = Standard_True;
        return myStop || box_.IsOut(box);
    }
    Standard_Boolean Accept(const Standard_Integer& i) override
    {
        const Segment& other = segments_[size_t(i)];
        const bool loop = other.wire == current_->wire && Cross(*current_, other);
        if (!budget_.Spend(loop ? size_t(std::abs(other.index - current_->index)) + 1 : 1))
            myStop = Standard_True;
        return Standard_False;
    }

private:
    const std::vector<Segment>& segments_;
    WorkBudget& budget_;
    const Segment* current_ = nullptr;
    Bnd_Box2d box_;
};

// Spends on the budget what the engine's check of the face's boundary costs; false once the
// budget is spent.
bool SpendBoundaryCheck(const IMeshData::IFaceHandle& face, WorkBudget& budget)
{
    std::vector<Segment> segments;
    for (int w = 0; w < face->WiresNb(); ++w) {
        const IMeshData::IWireHandle& wire = face->GetWire(w);
        int index = 0;
        for (int e = 0; e < wire->EdgesNb(); ++e) {
            const IMeshData::IPCurveHandle& pc = wire->GetEdge(e)->GetPCurve(face.get(), wire->GetEdgeOrientation(e));
            if (!budget.Spend(size_t(pc->ParametersNb())))
                return false;
            for (int i = 1; i < pc->ParametersNb(); ++i)
                segments.push_back({pc->GetPoint(i - 1).XY(), pc->GetPoint(i).XY(), w, index++});
        }
    }
    Handle(NCollection_IncAllocator) memory = new NCollection_IncAllocator;
    IMeshData::BndBox2dTree tree(memory);
    IMeshData::BndBox2dTreeFiller filler(tree, memory);
    for (size_t i = 0; i < segments.size(); ++i)
        filler.Add(int(i), BoxOf(segments[i]));
    filler.Fill();
    CheckCost cost(segments, budget);
    for (size_t i = 0; i < segments.size() && !cost.Stop(); ++i) {
        cost.Reset(i);
        tree.Select(cost);
    }
    return !cost.Stop();
}

// The engine's healing of the discretised boundaries, which checks every face's boundary for
// self-crossings without polling the user break: it runs only when the budget covers that
// check, and refuses the model when it does not.
class BoundedHealer : public IMeshTools_ModelAlgo {
public:
    explicit BoundedHealer(WorkBudget& budget) : budget_(budget) {}

protected:
    Standard_Boolean performInternal(const Handle(IMeshData_Model) & model, const IMeshTools_Parameters& parameters,
                                     const Message_ProgressRange& range) override
    {
        for (int i = 0; i < model->FacesNb(); ++i)
            if (!SpendBoundaryCheck(model->GetFace(i), budget_))
                return Standard_False;
        return healer_->Perform(model, parameters, range);
    }

private:
    WorkBudget& budget_;
    Handle(IMeshTools_ModelAlgo) healer_ = new BRepMesh_ModelHealer;
};

// About how many triangles the chord asks of the face: its area over that of a triangle whose
// sides sag by the chord across the face's most curved direction, both taken at a lattice of
// samples of its parameter box. Not finite for a face whose box or surface is not.
double TrianglesAsked(const TopoDS_Face& face, double chord)
{
    constexpr int kSamples = 9;
    double u0, u1, v0, v1;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    const double du = (u1 - u0) / kSamples, dv = (v1 - v0) / kSamples;
    if (!std::isfinite(du * dv))
        return HUGE_VAL;
    const BRepAdaptor_Surface surface(face);
    // A plane does not bend, so no chord asks more of it than the fewest triangles.
    if (surface.GetType() == GeomAbs_Plane)
        return 0;
    BRepLProp_SLProps props(surface, 2, Precision::Confusion());
    double area = 0, curvature = 0;
    for (int i = 0; i < kSamples; ++i)
        for (int j = 0; j < kSamples; ++j) {
            props.SetParameters(u0 + (i + 0.5) * du, v0 + (j + 0.5) * dv);
            area += props.D1U().Crossed(props.D1V()).Magnitude() * std::fabs(du * dv);
            if (props.IsCurvatureDefined())
                curvature = std::max({curvature, std::fabs(props.MaxCurvature()), std::fabs(props.MinCurvature())});
        }
    // A triangle of side s bends away from a surface of curvature k by about k s^2 / 8.
    const double side2 = 8 * chord / curvature;
    return curvature > 0 ? area / (side2 * std::sqrt(3) / 4) : 0;
}

// Meshes `shape` with the chord and angle within work proportional to it; false, with the mesh
// to be thrown away, when it cannot finish within that, the chord is finer than its size allows
// or its faces ask far more triangles of the chord than faceting gives.
bool MeshWithinBounds(const TopoDS_Shape& shape, double chord, double angle)
{
    Bnd_Box box;
    BRepBndLib::Add(shape, box, false);
    if (box.IsVoid() || chord < kFinestChord * std::sqrt(box.SquareExtent()))
        return false;
    double asked = 0;
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next())
        asked += TrianglesAsked(TopoDS::Face(ex.Current()), chord);
    if (!(asked <= kMostTrianglesAsked))
        return false;
    size_t shapes = 0;
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next())
        ++shapes;
    for (TopExp_Explorer ex(shape, TopAbs_EDGE); ex.More(); ex.Next())
        ++shapes;
    Handle(WorkBudget) budget = new WorkBudget(kMeshStepsPerShape * shapes + kMeshSteps);
    Handle(IMeshTools_Context) context = new BRepMesh_Context;
    context->SetModelHealer(new BoundedHealer(*budget));
    BRepMesh_IncrementalMesh mesher;
    mesher.SetShape(shape);
    mesher.ChangeParameters().Deflection = chord;
    mesher.ChangeParameters().Angle = angle;
    mesher.ChangeParameters().InParallel = Standard_False;
    mesher.Perform(context, budget->Start());
    return !budget->Spent();
}

// A model edge of the face boundary as a run of mesh nodes, with the edge's parameter at each
// node when the mesher gave them.
struct EdgeRun {
    PK_EDGE_t tag = 0;
    TopoDS_Edge edge;  // as the face uses it, so that its parameter-plane curve is the face's
    Handle(Geom_Curve) curve;  // placed by the edge's location; none for a collapsed edge
    std::vector<int> nodes;
    std::vector<double> params;
};

// One face's mesh in the orientation of the face, before it joins the tables.
struct FaceMesh {
    PK_FACE_t tag = 0;
    TopoDS_Face face;
    std::vector<gp_Pnt> points;
    std::vector<gp_Pnt2d> uv;
    std::vector<std::array<int, 3>> triangles;
    std::vector<EdgeRun> edges;
};

// The point of the edge at parameter t, or none for a collapsed edge. Both faces of an edge
// take their nodes on it from here, so that they meet exactly.
bool PointOnEdge(const EdgeRun& run, double t, gp_Pnt& p)
{
    if (run.curve.IsNull())
        return false;
    p = run.curve->Value(t);
    return true;
}

// The face's mesh as the mesher left it on `meshed`, a copy of `face` (same sub-shapes in the
// same order), with the edges named by the body's tags. The nodes of each model edge are put on
// the edge itself, its ends on its vertices.
bool ReadFace(const BodyData& b, const TopoDS_Face& face, const TopoDS_Face& meshed, FaceMesh& m)
{
    TopLoc_Location loc;
    Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(meshed, loc);
    if (tri.IsNull() || !tri->HasUVNodes())
        return false;
    const gp_Trsf& trsf = loc.Transformation();
    for (int i = 1; i <= tri->NbNodes(); ++i) {
        m.points.push_back(tri->Node(i).Transformed(trsf));
        m.uv.push_back(tri->UVNode(i));
    }
    const bool reversed = meshed.Orientation() == TopAbs_REVERSED;
    for (int i = 1; i <= tri->NbTriangles(); ++i) {
        int a, c, d;
        tri->Triangle(i).Get(a, c, d);
        if (reversed)
            std::swap(c, d);
        m.triangles.push_back({a - 1, c - 1, d - 1});
    }
    TopExp_Explorer own(face, TopAbs_EDGE);
    for (TopExp_Explorer ex(meshed, TopAbs_EDGE); ex.More() && own.More(); ex.Next(), own.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
        Handle(Poly_PolygonOnTriangulation) poly = BRep_Tool::PolygonOnTriangulation(edge, tri, loc);
        EdgeRun run{TagIn(b, kEdge, own.Current()), edge, nullptr, {}, {}};
        if (poly.IsNull() || !run.tag)
            continue;
        double f = 0, l = 0;
        if (!BRep_Tool::Degenerated(edge))
            run.curve = BRep_Tool::Curve(edge, f, l);
        for (int i = 1; i <= poly->NbNodes(); ++i) {
            run.nodes.push_back(poly->Node(i) - 1);
            if (poly->HasParameters())
                run.params.push_back(poly->Parameter(i));
        }
        if (run.params.size() == run.nodes.size())
            for (size_t i = 0; i < run.nodes.size(); ++i) {
                gp_Pnt p;
                if (PointOnEdge(run, run.params[i], p))
                    m.points[size_t(run.nodes[i])] = p;
            }
        else
            run.params.clear();
        TopoDS_Vertex first, last;
        TopExp::Vertices(edge, first, last);
        if (!run.nodes.empty() && !first.IsNull() && !last.IsNull()) {
            m.points[size_t(run.nodes.front())] = BRep_Tool::Pnt(first);
            m.points[size_t(run.nodes.back())] = BRep_Tool::Pnt(last);
        }
        m.edges.push_back(std::move(run));
    }
    return true;
}

double LongestSide(const FaceMesh& m)
{
    double longest = 0;
    for (const auto& t : m.triangles)
        for (int k = 0; k < 3; ++k)
            longest = std::max(longest, m.points[size_t(t[size_t(k)])].Distance(m.points[size_t(t[(k + 1) % 3])]));
    return longest;
}

// Cuts every triangle of the face into n x n, new nodes evaluated on the surface. Nodes along
// a side are shared by the two triangles beside it, so the mesh stays conforming; along a model
// edge they are taken from the edge, as the face on its other side takes them.
void Split(FaceMesh& m, int n)
{
    if (n <= 1)
        return;
    Handle(Geom_Surface) surf = BRep_Tool::Surface(m.face);  // placed by the face's location
    std::map<std::tuple<int, int, int>, int> sideNodes;
    auto newNode = [&](const gp_Pnt2d& uv) {
        m.uv.push_back(uv);
        m.points.push_back(surf->Value(uv.X(), uv.Y()));
        return int(m.points.size()) - 1;
    };
    // The slot of the node at step k of n from a to b along the side between two original nodes.
    auto slot = [&](int a, int b, int k) {
        if (a > b) {
            std::swap(a, b);
            k = n - k;
        }
        return sideNodes.try_emplace({a, b, k}, -1).first;
    };
    for (const EdgeRun& run : m.edges) {
        if (run.params.empty())
            continue;
        double f = 0, l = 0;
        Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(run.edge, m.face, f, l);
        if (pc.IsNull())
            continue;
        for (size_t s = 0; s + 1 < run.nodes.size(); ++s)
            for (int k = 1; k < n; ++k) {
                const double t = run.params[s] + (run.params[s + 1] - run.params[s]) * (double(k) / n);
                const int node = newNode(pc->Value(t));
                gp_Pnt p;
                if (PointOnEdge(run, t, p))
                    m.points.back() = p;
                slot(run.nodes[s], run.nodes[s + 1], k)->second = node;
            }
    }
    auto sideNode = [&](int a, int b, int k) {
        if (k == 0)
            return a;
        if (k == n)
            return b;
        auto it = slot(a, b, k);
        if (it->second < 0) {
            const auto& key = it->first;
            const gp_Pnt2d &p = m.uv[size_t(std::get<0>(key))], &q = m.uv[size_t(std::get<1>(key))];
            it->second = newNode(gp_Pnt2d(p.XY() + (q.XY() - p.XY()) * (double(std::get<2>(key)) / n)));
        }
        return it->second;
    };
    std::vector<std::array<int, 3>> triangles;
    for (const auto& t : m.triangles) {
        const int a = t[0], b = t[1], c = t[2];
        // grid[i][j]: the node at a + i/n (b - a) + j/n (c - a), i + j <= n.
        std::vector<std::vector<int>> grid(size_t(n) + 1);
        for (int i = 0; i <= n; ++i)
            for (int j = 0; i + j <= n; ++j) {
                int node;
                if (j == 0)
                    node = sideNode(a, b, i);
                else if (i == 0)
                    node = sideNode(a, c, j);
                else if (i + j == n)
                    node = sideNode(b, c, j);
                else {
                    const gp_XY &pa = m.uv[size_t(a)].XY(), &pb = m.uv[size_t(b)].XY(), &pc = m.uv[size_t(c)].XY();
                    node = newNode(gp_Pnt2d(pa + (pb - pa) * (double(i) / n) + (pc - pa) * (double(j) / n)));
                }
                grid[size_t(i)].push_back(node);
            }
        for (int i = 0; i < n; ++i)
            for (int j = 0; i + j < n; ++j) {
                triangles.push_back({grid[size_t(i)][size_t(j)], grid[size_t(i) + 1][size_t(j)], grid[size_t(i)][size_t(j) + 1]});
                if (i + j + 1 < n)
                    triangles.push_back({grid[size_t(i) + 1][size_t(j)], grid[size_t(i) + 1][size_t(j) + 1],
                                         grid[size_t(i)][size_t(j) + 1]});
            }
    }
    m.triangles = std::move(triangles);
    for (EdgeRun& run : m.edges) {
        std::vector<int> fine{run.nodes.empty() ? 0 : run.nodes.front()};
        for (size_t s = 0; s + 1 < run.nodes.size(); ++s)
            for (int k = 1; k <= n; ++k)
                fine.push_back(sideNode(run.nodes[s], run.nodes[s + 1], k));
        run.nodes = std::move(fine);
    }
}

// Nodes closer than the engine's confusion distance are one point.
bool Coincide(const gp_Pnt& a, const gp_Pnt& b) { return a.Distance(b) <= Precision::Confusion(); }

// Triangles with two coincident nodes (at poles, where the surface collapses, and where the
// mesher leaves slivers) are dropped and their coincident nodes joined into one, so that no fin
// has zero length and the fins around stay partners; edge runs lose their zero-length steps.
void DropDegenerateTriangles(FaceMesh& m)
{
    std::vector<int> root(m.points.size());
    for (size_t i = 0; i < root.size(); ++i)
        root[i] = int(i);
    auto find = [&](int x) {
        while (root[size_t(x)] != x)
            x = root[size_t(x)] = root[size_t(root[size_t(x)])];
        return x;
    };
    for (const auto& t : m.triangles)
        for (int k = 0; k < 3; ++k) {
            const int a = find(t[size_t(k)]), b = find(t[size_t(k + 1) % 3]);
            if (a != b && Coincide(m.points[size_t(a)], m.points[size_t(b)]))
                root[size_t(std::max(a, b))] = std::min(a, b);
        }
    std::vector<std::array<int, 3>> kept;
    for (auto t : m.triangles) {
        for (int& c : t)
            c = find(c);
        if (t[0] != t[1] && t[1] != t[2] && t[2] != t[0])
            kept.push_back(t);
    }
    m.triangles = std::move(kept);
    for (EdgeRun& run : m.edges) {
        std::vector<int> nodes;
        for (int node : run.nodes)
            if (nodes.empty() || !Coincide(m.points[size_t(nodes.back())], m.points[size_t(find(node))]))
                nodes.push_back(find(node));
        run.nodes = std::move(nodes);
    }
}

}  // namespace

// The facet tables being built, one vector per kind. Kept with bodies, so not of this file alone.
struct FacetTables {
    std::vector<int> facetFin, stripFin, finFin, finData, dataPoint, stripFace, finEdge;
    std::vector<double> points, normals, params;
    // Directed facet edge (from node, to node) -> fin.
    std::unordered_map<long long, int> halfEdges;
    // (model edge, segment) -> the first fin found on it, for partners across faces.
    std::map<std::pair<PK_EDGE_t, size_t>, int> edgeFins;

    static long long Key(int from, int to) { return (long long)from << 32 | unsigned(to); }

    void Add(const FaceMesh& m)
    {
        const int base = int(points.size() / 3);
        Handle(Geom_Surface) surf = BRep_Tool::Surface(m.face);
        const double sign = m.face.Orientation() == TopAbs_REVERSED ? -1 : 1;
        // Facet normals summed per node stand in where the surface has none (poles).
        std::vector<gp_XYZ> fallback(m.points.size(), gp_XYZ(0, 0, 0));
        for (const auto& t : m.triangles) {
            gp_XYZ n = (m.points[size_t(t[1])].XYZ() - m.points[size_t(t[0])].XYZ())
                           .Crossed(m.points[size_t(t[2])].XYZ() - m.points[size_t(t[0])].XYZ());
            for (int c : t)
                fallback[size_t(c)] += n;
        }
        for (size_t i = 0; i < m.points.size(); ++i) {
            gp_Pnt p;
            gp_Vec du, dv;
            surf->D1(m.uv[i].X(), m.uv[i].Y(), p, du, dv);
            gp_XYZ n = du.Crossed(dv).XYZ() * sign;
            if (n.Modulus() < 1e-12)
                n = fallback[i];
            if (n.Modulus() > 0)
                n.Normalize();
            points.insert(points.end(), {m.points[i].X(), m.points[i].Y(), m.points[i].Z()});
            normals.insert(normals.end(), {n.X(), n.Y(), n.Z()});
            params.insert(params.end(), {m.uv[i].X(), m.uv[i].Y()});
            dataPoint.push_back(int(dataPoint.size()));
        }
        for (const auto& t : m.triangles) {
            const int facet = int(finData.size() / 3);
            for (int k = 0; k < 3; ++k) {
                const int fin = int(finData.size());
                const int from = base + t[size_t((k + 2) % 3)], to = base + t[size_t(k)];
                finData.push_back(to);
                finFin.push_back(-1);
                facetFin.insert(facetFin.end(), {facet, fin});
                stripFin.insert(stripFin.end(), {facet, fin});
                auto partner = halfEdges.find(Key(to, from));
                if (partner != halfEdges.end()) {
                    finFin[size_t(fin)] = partner->second;
                    finFin[size_t(partner->second)] = fin;
                }
                halfEdges[Key(from, to)] = fin;
            }
            stripFace.push_back(m.tag);
        }
        for (const EdgeRun& run : m.edges)
            for (size_t s = 0; s + 1 < run.nodes.size(); ++s) {
                const PK_EDGE_t edge = run.tag;
                const int a = base + run.nodes[s], b = base + run.nodes[s + 1];
                auto it = halfEdges.find(Key(a, b));
                if (it == halfEdges.end())
                    it = halfEdges.find(Key(b, a));
                if (it == halfEdges.end())
                    continue;
                const int fin = it->second;
                finEdge.insert(finEdge.end(), {fin, edge});
                auto [other, first] = edgeFins.try_emplace({edge, s}, fin);
                if (!first && other->second != fin && finFin[size_t(fin)] < 0) {
                    finFin[size_t(fin)] = other->second;
                    finFin[size_t(other->second)] = fin;
                }
            }
    }
};

namespace {

// The mesher's deflection: the smallest of the chord and plane tolerances that are set, as each
// bounds how far a facet may stray from its surface; 0 when none is set or one is no distance.
double Deflection(const PK_TOPOL_facet_mesh_2_o_t& control)
{
    double deflection = HUGE_VAL;
    for (const PK_TOPOL_facet_tolerance_t& t : {control.chord_tolerance, control.plane_tolerance}) {
        if (!t.is_set)
            continue;
        if (!(t.value > 0) || !std::isfinite(t.value))
            return 0;
        deflection = std::min(deflection, t.value);
    }
    return deflection == HUGE_VAL ? 0 : deflection;
}

struct Out {
    PK_TOKEN_t kind;
    const void* rows;
    size_t count;
    size_t width;  // bytes per row
};

template <class T>
Out Table(PK_TOKEN_t kind, const std::vector<T>& v, size_t perRow)
{
    return {kind, v.data(), v.size() / perRow, perRow * sizeof(T)};
}

PK_ERROR_code_t Emit(const FacetTables& t, const PK_TOPOL_facet_table_o_t& choice, PK_TOPOL_facet_2_r_t* result)
{
    const Out all[] = {
        Table(PK_TOPOL_fctab_facet_fin, t.facetFin, 2),   Table(PK_TOPOL_fctab_strip_fin, t.stripFin, 2),
        Table(PK_TOPOL_fctab_fin_fin, t.finFin, 1),       Table(PK_TOPOL_fctab_fin_data, t.finData, 1),
        Table(PK_TOPOL_fctab_data_point, t.dataPoint, 1), Table(PK_TOPOL_fctab_data_normal, t.dataPoint, 1),
        Table(PK_TOPOL_fctab_data_param, t.dataPoint, 1), Table(PK_TOPOL_fctab_point_vec, t.points, 3),
        Table(PK_TOPOL_fctab_normal_vec, t.normals, 3),   Table(PK_TOPOL_fctab_param_uv, t.params, 2),
        Table(PK_TOPOL_fctab_strip_face, t.stripFace, 1), Table(PK_TOPOL_fctab_fin_edge, t.finEdge, 2),
    };
    std::vector<const Out*> wanted;
    for (const Out& o : all)
        if (choice.want[o.kind - PK_TOPOL_fctab_first])
            wanted.push_back(&o);
    if (wanted.empty())
        return PK_ERROR_no_errors;
    auto* tables = static_cast<PK_TOPOL_facet_table_t*>(Alloc(wanted.size() * sizeof(PK_TOPOL_facet_table_t)));
    if (!tables)
        return Fail("PK_TOPOL_facet_2", PK_ERROR_memory_full);
    result->tables = tables;
    for (const Out* o : wanted) {
        PK_TOPOL_facet_table_t& table = tables[result->number_of_tables];
        table = {o->kind, int(o->count), nullptr};
        if (o->count && !(table.table = CopyOut(static_cast<const char*>(o->rows), o->count * o->width))) {
            PK_TOPOL_facet_2_r_f(result);
            return Fail("PK_TOPOL_facet_2", PK_ERROR_memory_full);
        }
        ++result->number_of_tables;
    }
    return PK_ERROR_no_errors;
}

// What a faceting is asked of: the tolerances, and the faces with the bodies that name their edges.
struct FacetRequest {
    double chord, angle, width;
    std::vector<std::pair<const BodyData*, PK_FACE_t>> faces;
};

// The facet tables of the request; false when the mesher cannot mesh its faces within bounds.
bool MakeTables(const FacetRequest& request, FacetTables& tables)
{
    // Meshed together, so that faces meeting at an edge share its points.
    BRep_Builder builder;
    TopoDS_Compound all;
    builder.MakeCompound(all);
    for (const auto& [b, tag] : request.faces) {
        TopoDS_Shape shape;
        BodyOf(tag, &shape);
        builder.Add(all, shape);
    }
    // A copy without the meshes the bodies carry (received, or left by an earlier request)
    // is meshed, so that every request gets the mesh its own tolerances ask for.
    const TopoDS_Shape meshed = BRepBuilderAPI_Copy(all, false, false).Shape();
    if (!MeshWithinBounds(meshed, request.chord, request.angle))
        return false;
    std::vector<FaceMesh> meshes;
    double longest = 0, triangles = 0;
    TopExp_Explorer copies(meshed, TopAbs_FACE);
    for (const auto& [b, tag] : request.faces) {
        TopoDS_Shape shape;
        BodyOf(tag, &shape);
        FaceMesh m;
        m.tag = tag;
        m.face = TopoDS::Face(copies.Current());
        copies.Next();
        if (!ReadFace(*b, TopoDS::Face(shape), m.face, m))
            continue;
        longest = std::max(longest, LongestSide(m));
        triangles += double(m.triangles.size());
        meshes.push_back(std::move(m));
    }
    // One cut count for all faces keeps the sides of shared edges matched across faces.
    int cuts = request.width > 0 ? int(std::ceil(longest / request.width)) : 1;
    while (cuts > 1 && triangles * cuts * cuts > kMaxTriangles)
        --cuts;
    for (FaceMesh& m : meshes) {
        Split(m, cuts);
        DropDegenerateTriangles(m);
        tables.Add(m);
    }
    return true;
}

// Counts the in-place changes of curves and surfaces: a kept faceting made before the last one
// is not used again.
uint64_t geometryEdits = 0;

}  // namespace

// A body's last faceting, with what it was made of: the same faces of the body in the same shape
// (held, so that no later shape can take its place) at the same tolerances give the same tables.
struct FacetCache {
    double chord, angle, width;
    uint64_t edits;
    std::vector<PK_FACE_t> faces;
    TopoDS_Shape shape;
    FacetTables tables;
};

namespace {

// The one body all the request's faces lie in, or null.
const BodyData* OneBody(const FacetRequest& request)
{
    const BodyData* body = request.faces.empty() ? nullptr : request.faces.front().first;
    for (const auto& [b, tag] : request.faces)
        if (b != body)
            return nullptr;
    return body;
}

std::vector<PK_FACE_t> FaceTags(const FacetRequest& request)
{
    std::vector<PK_FACE_t> tags;
    for (const auto& [b, tag] : request.faces)
        tags.push_back(tag);
    return tags;
}

// The tables kept for this very request, or null.
const FacetTables* KeptTables(const FacetRequest& request)
{
    const BodyData* b = OneBody(request);
    const FacetCache* kept = b ? b->facets.get() : nullptr;
    if (!kept || kept->edits != geometryEdits || !kept->shape.IsEqual(b->shape) || kept->chord != request.chord ||
        kept->angle != request.angle || kept->width != request.width || kept->faces != FaceTags(request))
        return nullptr;
    return &kept->tables;
}

// Tables of faces of one body are kept with the body, without the lookups that built them; the
// largest are not, as they would hold memory beside the caller's own copy for long.
void Keep(const FacetRequest& request, FacetTables&& tables)
{
    BodyData* b = const_cast<BodyData*>(OneBody(request));
    if (!b || tables.finData.size() > kMostKeptFins)
        return;
    tables.halfEdges.clear();
    tables.edgeFins.clear();
    b->facets = std::make_shared<const FacetCache>(FacetCache{request.chord, request.angle, request.width,
                                                              geometryEdits, FaceTags(request), b->shape,
                                                              std::move(tables)});
}

}  // namespace

void ChangedInPlace(PK_ENTITY_t geometry)
{
    // Free geometry is in no body's faces: only a body takes it in, and then owns it.
    const Entity* e = Find(geometry);
    if (e && e->owner)
        ++geometryEdits;
}

}  // namespace pk

using namespace pk;

PK_ERROR_code_t PK_TOPOL_find_box(PK_TOPOL_t topol, PK_BOX_t* box)
{
    const char* name = "PK_TOPOL_find_box";
    PK_ENTRY(name);
    TopoDS_Shape shape;
    if (!box || !ShapeOf(topol, shape))
        return Fail(name, box ? PK_ERROR_wrong_class : PK_ERROR_bad_value, topol);
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        Bnd_Box b;
        BRepBndLib::AddOptimal(shape, b, false, false);
        if (b.IsVoid())
            return Fail(name, PK_ERROR_bad_value, topol);
        b.Get(box->coord[0], box->coord[1], box->coord[2], box->coord[3], box->coord[4], box->coord[5]);
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_FACE_find_uvbox(PK_FACE_t face, PK_UVBOX_t* uvbox)
{
    const char* name = "PK_FACE_find_uvbox";
    PK_ENTRY(name);
    TopoDS_Shape shape;
    if (!uvbox || !BodyOf(face, TopAbs_FACE, &shape))
        return Fail(name, uvbox ? PK_ERROR_wrong_class : PK_ERROR_bad_value, face);
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        double u0, u1, v0, v1;
        BRepTools::UVBounds(TopoDS::Face(shape), u0, u1, v0, v1);
        *uvbox = {{u0, v0, u1, v1}};
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_FACE_make_sheet_body(int n_faces, const PK_FACE_t* faces, PK_BODY_t* body)
{
    const char* name = "PK_FACE_make_sheet_body";
    PK_ENTRY(name);
    if (!body || n_faces <= 0 || !faces)
        return Fail(name, PK_ERROR_bad_value);
    *body = 0;
    BRep_Builder builder;
    TopoDS_Compound all;
    builder.MakeCompound(all);
    std::vector<std::pair<PK_FACE_t, TopoDS_Shape>> originals;
    for (int i = 0; i < n_faces; ++i) {
        TopoDS_Shape shape;
        if (!BodyOf(faces[i], TopAbs_FACE, &shape))
            return Fail(name, PK_ERROR_wrong_class, faces[i]);
        builder.Add(all, shape);
        originals.emplace_back(faces[i], shape);
    }
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        BRepBuilderAPI_Copy copy(all);
        TopoDS_Shell shell;
        builder.MakeShell(shell);
        for (TopExp_Explorer ex(copy.Shape(), TopAbs_FACE); ex.More(); ex.Next())
            builder.Add(shell, ex.Current());
        *body = RegisterBody(shell);
        BodyData& b = *Body(*body);
        // The copies carry what the originals carried (the link to the model's entities).
        for (const auto& [tag, shape] : originals) {
            CopyAttribs(tag, TagIn(b, kFace, copy.ModifiedShape(shape)));
            BodyData* from = BodyOf(tag, nullptr);
            for (TopExp_Explorer ex(shape, TopAbs_EDGE); ex.More(); ex.Next())
                if (PK_EDGE_t edge = TagIn(*from, kEdge, ex.Current()))
                    CopyAttribs(edge, TagIn(b, kEdge, copy.ModifiedShape(ex.Current())));
        }
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_VECTOR_perpendicular(const PK_VECTOR_t* vector, const PK_VECTOR_t* other,
                                        PK_VECTOR_t* perpendicular)
{
    const char* name = "PK_VECTOR_perpendicular";
    if (!vector || !perpendicular)
        return Fail(name, PK_ERROR_bad_value);
    gp_XYZ v(vector->coord[0], vector->coord[1], vector->coord[2]);
    gp_XYZ p;
    if (other) {
        p = v.Crossed(gp_XYZ(other->coord[0], other->coord[1], other->coord[2]));
    } else {
        // Across the axis along which the vector is shortest, which is never parallel to it.
        int axis = 0;
        for (int i = 1; i < 3; ++i)
            if (std::fabs(v.Coord(i + 1)) < std::fabs(v.Coord(axis + 1)))
                axis = i;
        gp_XYZ e(0, 0, 0);
        e.SetCoord(axis + 1, 1);
        p = v.Crossed(e);
    }
    const double length = p.Modulus();
    if (!(length > 1e-300) || !std::isfinite(length))
        return Fail(name, PK_ERROR_bad_value);
    p /= length;
    *perpendicular = {{p.X(), p.Y(), p.Z()}};
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_ATTRIB_ask_nth_int(PK_ATTRIB_t attrib, int field, int index, int* value)
{
    int n = 0;
    int* values = nullptr;
    if (PK_ERROR_code_t error = PK_ATTRIB_ask_ints(attrib, field, &n, &values))
        return error;
    const bool present = index >= 0 && index < n;
    if (present)
        *value = values[index];
    PK_MEMORY_free(values);
    return present ? PK_ERROR_no_errors : Fail("PK_ATTRIB_ask_nth_int", PK_ERROR_bad_field, attrib);
}

PK_ERROR_code_t PK_TOPOL_facet_2(int n_topols, const PK_TOPOL_t* topols, const PK_ENTITY_t* transfs,
                                 const PK_TOPOL_facet_2_o_t* options, PK_TOPOL_facet_2_r_t* result)
{
    const char* name = "PK_TOPOL_facet_2";
    PK_ENTRY(name);
    if (!result || !options || n_topols <= 0 || !topols || transfs)
        return Fail(name, PK_ERROR_bad_value);
    *result = {0, nullptr};
    const PK_TOPOL_facet_mesh_2_o_t& control = options->control;
    const double chord = Deflection(control);
    const double angle = control.angular_tolerance.is_set ? control.angular_tolerance.value : 0.5;
    const double width = control.max_facet_width.is_set ? control.max_facet_width.value : 0;
    // The facets are triangles, so a limit below three sides cannot be met.
    const bool sidesMet = control.max_facet_sides == 0 || control.max_facet_sides >= 3;
    if (!(chord > 0) || !(angle > 0) || !std::isfinite(chord + angle + width) || !sidesMet)
        return Fail(name, PK_ERROR_bad_value);

    // The faces to facet, each with the body that names its edges.
    std::vector<std::pair<const BodyData*, PK_FACE_t>> faces;
    for (int i = 0; i < n_topols; ++i) {
        if (const BodyData* b = Body(topols[i])) {
            for (PK_FACE_t f : b->tags[kFace])
                faces.emplace_back(b, f);
            continue;
        }
        TopoDS_Shape shape;
        const BodyData* b = BodyOf(topols[i], TopAbs_FACE, &shape);
        if (!b)
            return Fail(name, PK_ERROR_wrong_class, topols[i]);
        faces.emplace_back(b, topols[i]);
    }
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        const FacetRequest request{chord, angle, width, std::move(faces)};
        if (const FacetTables* kept = KeptTables(request))
            return Emit(*kept, options->choice, result);
        FacetTables tables;
        if (!MakeTables(request, tables))
            return Fail(name, PK_ERROR_geometry_failed);
        const PK_ERROR_code_t code = Emit(tables, options->choice, result);
        Keep(request, std::move(tables));
        return code;
    });
}

void PK_TOPOL_facet_2_r_f(PK_TOPOL_facet_2_r_t* tables)
{
    if (!tables)
        return;
    for (int i = 0; i < tables->number_of_tables; ++i)
        PK_MEMORY_free(tables->tables[i].table);
    PK_MEMORY_free(tables->tables);
    *tables = {0, nullptr};
}
