// The kit's tessellator over the engine's incremental mesher: an edge step that asks the curve
// driver where to put points, a face algorithm whose surface nodes are the corners of the
// patches the surface driver leaves unsplit, and the face triangulations read back as
// triangles with normals and surface parameters.
#include "kits/gs/IwTess.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepMesh_Context.hxx>
#include <BRepMesh_DefaultRangeSplitter.hxx>
#include <BRepMesh_DelaunayBaseMeshAlgo.hxx>
#include <BRepMesh_DelaunayDeflectionControlMeshAlgo.hxx>
#include <BRepMesh_Deflection.hxx>
#include <BRepMesh_EdgeDiscret.hxx>
#include <BRepMesh_FaceDiscret.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepMesh_ShapeTool.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <IMeshData_Edge.hxx>
#include <IMeshData_Face.hxx>
#include <IMeshData_Model.hxx>
#include <IMeshData_PCurve.hxx>
#include <IMeshTools_CurveTessellator.hxx>
#include <IMeshTools_MeshAlgoFactory.hxx>
#include <NCollection_DataMap.hxx>
#include <Poly_Triangulation.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "kits/gs/IwEngineSurface.h"

namespace {

// What the engine's algorithms reach of one run: the drivers and the kit face of each engine
// face.
struct Run {
    // Set in DoTessellation to the IwTess's curve driver; DriverEdgeDiscret calls it for each edge
    // it steps itself.
    IwCurveTessDriver* curves;
    // Set in DoTessellation to the IwTess's surface driver; DriverRangeSplitter asks it whether
    // each patch is split.
    IwSurfaceTessDriver* surfaces;
    // Filled in DoTessellation with every face of the B-rep before the mesher starts, keyed by the
    // engine face shape, so the splitter can reach the kit surface of the face it fills.
    NCollection_DataMap<TopoDS_Shape, IwFace*, TopTools_ShapeMapHasher> faces;

    // Null for a face that was not bound, and the splitter then seeds no interior nodes for it.
    IwFace* Find(const TopoDS_Shape& face) const {
        IwFace* const* f = faces.Seek(face);
        return f ? *f : nullptr;
    }
};

// The points of an edge at the parameters the curve driver chose.
class SteppedEdge : public IMeshTools_CurveTessellator {
public:
    // Each parameter is paired with its point on the curve, so the engine gets back exactly the
    // parameters the driver chose, in the driver's order.
    SteppedEdge(const BRepAdaptor_Curve& curve, const IwTA<double>& params) {
        for (ULONG i = 0; i < params.GetSize(); i++) points.emplace_back(curve.Value(params[i]), params[i]);
    }
    Standard_Integer PointsNb() const override { return Standard_Integer(points.size()); }
    // The engine counts from 1, so i maps to points[i - 1]; an index outside 1..PointsNb answers
    // false and leaves p and t untouched.
    Standard_Boolean Value(const Standard_Integer i, gp_Pnt& p, Standard_Real& t) const override {
        if (i < 1 || i > PointsNb()) return Standard_False;
        p = points[i - 1].first;
        t = points[i - 1].second;
        return Standard_True;
    }

private:
    std::vector<std::pair<gp_Pnt, double>> points;
};

// Edges stepped by the curve driver. Degenerate edges and edges whose face curves do not follow
// their space curve keep the engine's own tessellator.
class DriverEdgeDiscret : public IMeshTools_ModelAlgo {
public:
    explicit DriverEdgeDiscret(const Run& run) : run(run) {}

protected:
    // A null model fails the run; otherwise every edge is processed in index order and the run
    // reports success, since a failing edge is marked on its own status instead.
    Standard_Boolean performInternal(const Handle(IMeshData_Model)& model,
                                     const IMeshTools_Parameters& parameters,
                                     const Message_ProgressRange&) override {
        if (model.IsNull()) return Standard_False;
        for (Standard_Integer i = 0; i < model->EdgesNb(); i++) Process(model->GetEdge(i), model->GetMaxSize(), parameters);
        return Standard_True;
    }

private:
    const Run& run;

    void Process(const IMeshData::IEdgeHandle& edge, double maxSize,
                 const IMeshTools_Parameters& parameters) const {
        // Order matters: the deflection and the pcurve flags are set first, because Tessellator
        // reads the edge's degenerated and same-parameter flags, then the 3D points are made, then
        // the 2D ones, which free edges lack since they have no face.
        try {
            BRepMesh_Deflection::ComputeDeflection(edge, maxSize, parameters);
            for (Standard_Integer k = 0; k < edge->PCurvesNb(); k++)
                BRepMesh_ShapeTool::CheckAndUpdateFlags(edge, edge->GetPCurve(k));
            BRepMesh_EdgeDiscret::Tessellate3d(edge, Tessellator(edge, parameters), Standard_True);
            if (!edge->IsFree()) BRepMesh_EdgeDiscret::Tessellate2d(edge, Standard_True);
        } catch (const Standard_Failure&) {
            // Only this edge is marked failed; the loop in performInternal goes on with the next
            // edge.
            edge->SetStatus(IMeshData_Failure);
        }
    }

    Handle(IMeshTools_CurveTessellator) Tessellator(const IMeshData::IEdgeHandle& edge,
                                                    const IMeshTools_Parameters& parameters) const {
        // The curve driver is used only for a non-degenerate edge that is free or same-parameter.
        // A degenerate edge at a pole, for example, always takes the engine's tessellator.
        bool own = !edge->GetDegenerated() && (edge->IsFree() || edge->GetSameParam());
        if (own) {
            BRepAdaptor_Curve curve(edge->GetEdge());
            // The lambda holds curve by reference; that is valid because TessellateCurve finishes
            // before this block ends.
            IwCurveEvaluator at = [&](double t, IwPoint3d& p, IwVector3d& d) {
                gp_Pnt q;
                gp_Vec v;
                curve.D1(t, q, v);
                p = {q.X(), q.Y(), q.Z()};
                d = {v.X(), v.Y(), v.Z()};
                return IW_SUCCESS;
            };
            IwTA<double> params;
            IwExtent1d interval(curve.FirstParameter(), curve.LastParameter());
            // A failing driver, or fewer than two parameters, falls through to the engine's
            // tessellator instead of giving an edge with no segment.
            if (run.curves->TessellateCurve(at, interval, params) == IW_SUCCESS && params.GetSize() >= 2)
                return new SteppedEdge(curve, params);
        }
        // A free edge has no pcurve, so its tessellator is made from the edge alone; any other
        // edge uses its first pcurve's face and orientation.
        if (edge->IsFree()) return BRepMesh_EdgeDiscret::CreateEdgeTessellator(edge, parameters);
        const IMeshData::IPCurveHandle& pcurve = edge->GetPCurve(0);
        return BRepMesh_EdgeDiscret::CreateEdgeTessellator(edge, pcurve->GetOrientation(),
                                                           pcurve->GetFace(), parameters);
    }
};

// Surface nodes from the surface driver: the face's parameter range is split into patches
// while the driver asks for it, and the corners of the patches left whole, inside the range,
// become nodes.
class DriverRangeSplitter : public BRepMesh_DefaultRangeSplitter {
public:
    const Run* run = nullptr;

    // A missing run, a face not in the map, or a surface that is not a B-spline gives an empty
    // list, and the face then gets no seeded interior nodes.
    Handle(IMeshData::ListOfPnt2d) GenerateSurfaceNodes(const IMeshTools_Parameters&) const override {
        Handle(IMeshData::ListOfPnt2d) nodes = new IMeshData::ListOfPnt2d;
        IwFace* face = run ? run->Find(GetDFace()->GetFace()) : nullptr;
        auto* surface = face ? dynamic_cast<const IwBSplineSurface*>(face->GetSurface()) : nullptr;
        if (!surface) return nodes;
        IwExtent2d range(GetRangeU().first, GetRangeV().first, GetRangeU().second, GetRangeV().second);
        IwTessSrfCache cache(surface, surface->GetNaturalUVDomain());
        // A set drops the corners that neighbouring patches share. Siblings compute their common
        // midpoint with the same expression, so a shared corner compares exactly equal.
        std::set<std::pair<double, double>> corners;
        Split(cache, *surface, range, 0, corners);
        // Corners within a billionth of the range of its border are dropped, because the boundary
        // already comes from the edges. For u over [0, 2], eu is 2e-9: a corner at u 0 or 2 is
        // dropped, while one at u 1 with v inside is kept.
        double eu = 1e-9 * (range.max.x - range.min.x), ev = 1e-9 * (range.max.y - range.min.y);
        for (const auto& [u, v] : corners)
            if (u > range.min.x + eu && u < range.max.x - eu && v > range.min.y + ev && v < range.max.y - ev)
                nodes->Append(gp_Pnt2d(u, v));
        return nodes;
    }

private:
    // Splitting stops at this depth whatever the driver says.
    static constexpr int kDeepest = 24;

    // Each level copies its parent and trims the copy to rect, then asks the driver about that
    // copy as a B-spline patch node with no tree. A failing trim or driver call counts as "do not
    // split", so rect's corners are still recorded.
    void Split(IwTessSrfCache& cache, const IwBSplineSurface& parent, const IwExtent2d& rect,
               int depth, std::set<std::pair<double, double>>& corners) const {
        IwBSplineSurface patch(parent);
        IwTreeNode node;
        node.rect = rect;
        node.surface = &patch;
        int split = 0, direction = 0;
        if (patch.TrimWithDomain(rect) != IW_SUCCESS ||
            run->surfaces->TestAgainstTolerances(cache, nullptr, node, split, direction) != IW_SUCCESS)
            split = 0;
        // A leaf adds its four corners. At depth 24, halving one direction every time, a patch is
        // 1/16777216 of the range wide.
        if (!split || depth >= kDeepest) {
            corners.insert({rect.min.x, rect.min.y});
            corners.insert({rect.max.x, rect.min.y});
            corners.insert({rect.min.x, rect.max.y});
            corners.insert({rect.max.x, rect.max.y});
            return;
        }
        IwExtent2d first = rect, second = rect;
        // Direction 0 halves the first parameter; any other value halves the second.
        if (direction == 0) {
            first.max.x = second.min.x = 0.5 * (rect.min.x + rect.max.x);
        } else {
            first.max.y = second.min.y = 0.5 * (rect.min.y + rect.max.y);
        }
        // Children are trimmed from this patch, not from the face surface, so each level narrows
        // the previous trim.
        Split(cache, patch, first, depth + 1, corners);
        Split(cache, patch, second, depth + 1, corners);
    }
};

using DriverMeshAlgoBase =
    BRepMesh_DelaunayDeflectionControlMeshAlgo<DriverRangeSplitter, BRepMesh_DelaunayBaseMeshAlgo>;

// Hands the run to the splitter before each face is meshed, because GenerateSurfaceNodes runs
// inside the base Perform and reads it.
class DriverMeshAlgo : public DriverMeshAlgoBase {
public:
    explicit DriverMeshAlgo(const Run& run) : run(run) {}
    void Perform(const IMeshData::IFaceHandle& face, const IMeshTools_Parameters& parameters,
                 const Message_ProgressRange& range) override {
        // The splitter is the base's own member, reachable only read-only.
        const_cast<DriverRangeSplitter&>(getRangeSplitter()).run = &run;
        DriverMeshAlgoBase::Perform(face, parameters, range);
    }

private:
    const Run& run;
};

class DriverAlgoFactory : public IMeshTools_MeshAlgoFactory {
public:
    explicit DriverAlgoFactory(const Run& run) : run(run) {}
    // The surface type is ignored: every face gets the driver algorithm, and the splitter itself
    // skips surfaces that are not B-splines.
    Handle(IMeshTools_MeshAlgo) GetAlgo(const GeomAbs_SurfaceType,
                                        const IMeshTools_Parameters&) const override {
        // A new algorithm per call; every one refers to the same Run, which must outlive the
        // meshing.
        return new DriverMeshAlgo(run);
    }

private:
    const Run& run;
};

// Puts the engine faces in one compound so a single mesher run covers the whole B-rep.
TopoDS_Compound Compound(const IwTA<IwFace*>& faces) {
    BRep_Builder builder;
    TopoDS_Compound c;
    builder.MakeCompound(c);
    for (ULONG i = 0; i < faces.GetSize(); i++) builder.Add(c, faces[i]->GetEngine()->face);
    return c;
}

// The unit normal of the face at a node; the triangle's own when the surface has none there
// (a pole).
gp_Dir NodeNormal(const Handle(Geom_Surface)& surface, const gp_Pnt2d& uv, const gp_Vec& fallback) {
    // The normal is du × dv at the node's parameters. Below a length of 1e-12 the triangle's own
    // normal is used, and (0, 0, 1) when that is degenerate too.
    gp_Pnt p;
    gp_Vec du, dv;
    surface->D1(uv.X(), uv.Y(), p, du, dv);
    gp_Vec n = du.Crossed(dv);
    if (n.Magnitude() > 1e-12) return gp_Dir(n);
    return fallback.Magnitude() > 1e-300 ? gp_Dir(fallback) : gp_Dir(0, 0, 1);
}

// A face without a triangulation sends no polygons and still succeeds.
IwStatus OutputFace(IwFace* face, IwPolygonOutputCallback& out) {
    const TopoDS_Face& f = face->GetEngine()->face;
    TopLoc_Location loc;
    Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(f, loc);
    if (mesh.IsNull()) return IW_SUCCESS;
    Handle(Geom_Surface) surface = BRep_Tool::Surface(f);
    bool reversed = f.Orientation() == TopAbs_REVERSED;
    // The triangulation lies in the face's local frame, so nodes and surface normals are both
    // moved by the location.
    gp_Trsf trsf = loc.Transformation();
    for (Standard_Integer t = 1; t <= mesh->NbTriangles(); t++) {
        Standard_Integer n[3];
        mesh->Triangle(t).Get(n[0], n[1], n[2]);
        // For a reversed face, swapping the second and third nodes flips the winding. The facet
        // normal follows the swap, while surface normals are flipped explicitly below.
        if (reversed) std::swap(n[1], n[2]);
        double points[9], normals[9], uv[6];
        gp_Pnt p[3];
        for (int k = 0; k < 3; k++) p[k] = mesh->Node(n[k]).Transformed(trsf);
        gp_Vec facet = gp_Vec(p[0], p[1]).Crossed(gp_Vec(p[0], p[2]));
        for (int k = 0; k < 3; k++) {
            // Without UV nodes the parameters are zero, both for the normal and for the uv sent.
            gp_Pnt2d q = mesh->HasUVNodes() ? mesh->UVNode(n[k]) : gp_Pnt2d();
            gp_Dir d = surface.IsNull() ? gp_Dir(facet.Magnitude() > 1e-300 ? facet : gp_Vec(0, 0, 1))
                                        : NodeNormal(surface, q, facet).Transformed(trsf);
            if (reversed && !surface.IsNull()) d.Reverse();
            double xyz[3] = {p[k].X(), p[k].Y(), p[k].Z()}, nrm[3] = {d.X(), d.Y(), d.Z()};
            std::copy(xyz, xyz + 3, points + 3 * k);
            std::copy(nrm, nrm + 3, normals + 3 * k);
            uv[2 * k] = q.X();
            uv[2 * k + 1] = q.Y();
        }
        // Normals are sent only when the callback wants them, while uv is always sent. The first
        // error from the callback ends this face's output.
        IwStatus st = out.OutputPolygon(IW_POLYGON_TRIANGLE, 3, points,
                                        out.GetOutputNormals() ? normals : nullptr, uv, face->GetSurface());
        if (st != IW_SUCCESS) return st;
    }
    return IW_SUCCESS;
}

}  // namespace

// The drivers are held by reference and must outlive this object; a chord height of zero or below
// 1e-12 lets the box diagonal set the deflection.
IwTess::IwTess(IwContext&, IwCurveTessDriver& curves, IwSurfaceTessDriver& surfaces,
               double chordHeight)
    : curves(curves), surfaces(surfaces), chordHeight(chordHeight) {}

IwTess::~IwTess() = default;

void IwTess::DoTessellation(IwBrep* brep, long& status) {
    // The B-rep is recorded even when null, so a later OutputPolygons answers IW_ERR_BAD_DATA.
    body = brep;
    status = 0;
    if (!brep) {
        status = IW_ERR_BAD_DATA;
        return;
    }
    IwTA<IwFace*> faces;
    brep->GetAll(faces);
    // A B-rep with no faces leaves status 0 and meshes nothing.
    if (!faces.GetSize()) return;
    Run run{&curves, &surfaces, {}};
    for (ULONG i = 0; i < faces.GetSize(); i++) run.faces.Bind(faces[i]->GetEngine()->face, faces[i]);

    IwStatus st = Guarded([&] {
        TopoDS_Compound shape = Compound(faces);
        // Old triangulations are removed so the mesher builds new ones under these drivers and
        // parameters.
        BRepTools::Clean(shape);
        IMeshTools_Parameters p;
        IwExtent3d box;
        // A box from (0, 0, 0) to (3, 4, 0) gives a diagonal of 5, so with no chord height the
        // deflection is 5. Without a box it is 1.
        double diagonal = brep->CalculateBoundingBox(box) == IW_SUCCESS ? box.MaximumDistance(box) : 1.0;
        p.Deflection = chordHeight > 1e-12 ? chordHeight : std::max(diagonal, 1e-6);
        // The driver's angle is in degrees: 15 becomes about 0.2618 radians.
        p.Angle = surfaces.angleTol > 1e-12 ? surfaces.angleTol * M_PI / 180.0 : 0.5;
        if (surfaces.minEdge > 1e-12) p.MinSize = surfaces.minEdge;
        // The Run and the drivers are used without any locking, so faces are meshed one after
        // another.
        p.InParallel = Standard_False;

        Handle(IMeshTools_Context) context = new BRepMesh_Context;
        context->SetEdgeDiscret(new DriverEdgeDiscret(run));
        context->SetFaceDiscret(new BRepMesh_FaceDiscret(new DriverAlgoFactory(run)));
        BRepMesh_IncrementalMesh mesher;
        mesher.SetShape(shape);
        mesher.ChangeParameters() = p;
        mesher.Perform(context);
        return mesher.IsDone() ? IW_SUCCESS : IW_ERR_KERNEL;
    });
    // status keeps the 0 set above unless the guarded meshing reports an error.
    if (st != IW_SUCCESS) status = st;
}

// EndFace is called for every face, even when StartFace or the output failed. Their errors take
// precedence over EndFace's, and the first failing face stops the loop.
IwStatus IwTess::OutputPolygons(IwPolygonOutputCallback& out) {
    if (!body) return IW_ERR_BAD_DATA;
    IwTA<IwFace*> faces;
    body->GetAll(faces);
    for (ULONG i = 0; i < faces.GetSize(); i++) {
        IwStatus st = out.StartFace(faces[i]);
        if (st == IW_SUCCESS) st = Guarded([&] { return OutputFace(faces[i], out); });
        IwStatus end = out.EndFace(faces[i]);
        if (st != IW_SUCCESS) return st;
        if (end != IW_SUCCESS) return end;
    }
    return IW_SUCCESS;
}
