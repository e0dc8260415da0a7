// The engine called directly, as the benchmarks' yardstick for the kernel's own calls.
#include "kits/pk/bench/occt_anchor.h"

#include <cmath>
#include <vector>

#include <BRepAlgoAPI_Fuse.hxx>
#include <BinTools.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Poly_Triangulation.hxx>
#include <ShapeFix_Face.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepTools_History.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>

namespace pk_anchor {

// Wraps an engine shape so the header can hand out an opaque pointer. Shapes made here are
// released with Free.
struct Shape {
    TopoDS_Shape shape;
};

double UniteBlocksWithHistory()
{
    // The 0.5 x 2 x 0.5 box pierces the unit cube through both y faces and sticks out 0.5 on each
    // side.
    TopoDS_Shape a = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 1, 1, 1).Shape();
    TopoDS_Shape b = BRepPrimAPI_MakeBox(gp_Pnt(0.25, -0.5, 0.25), 0.5, 2, 0.5).Shape();
    BRepAlgoAPI_Fuse fuse;
    TopTools_ListOfShape args, tools;
    args.Append(a);
    tools.Append(b);
    fuse.SetArguments(args);
    fuse.SetTools(tools);
    fuse.SetRunParallel(false);
    fuse.Build();
    Handle(BRepTools_History) history = fuse.History();
    // Adds the count of shapes the history reports as made from a to the count of the result's
    // direct children.
    return double(history->Modified(a).Extent() + fuse.Shape().NbChildren());
}

Shape* MakeBumpyBlock(int bumps)
{
    // Each bump gets a 2 x 2 cell: for bumps = 3 the base is 6 x 6 x 1. The cube in cell (i, j)
    // starts at (2i + 0.5, 2j + 0.5, 0.5), half sunk into the base and half above it.
    double size = 2.0 * bumps;
    TopoDS_Shape base = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), size, size, 1).Shape();
    TopTools_ListOfShape args, tools;
    args.Append(base);
    for (int i = 0; i < bumps; ++i)
        for (int j = 0; j < bumps; ++j)
            tools.Append(BRepPrimAPI_MakeBox(gp_Pnt(2.0 * i + 0.5, 2.0 * j + 0.5, 0.5), 1, 1, 1).Shape());
    BRepAlgoAPI_Fuse fuse;
    fuse.SetArguments(args);
    fuse.SetTools(tools);
    fuse.SetRunParallel(false);
    fuse.Build();
    return new Shape{fuse.Shape()};
}

int FaceCount(const Shape* shape)
{
    TopTools_IndexedMapOfShape faces;
    // The indexed map keeps each face once, however many times the traversal reaches it.
    TopExp::MapShapes(shape->shape, TopAbs_FACE, faces);
    return faces.Extent();
}

// The second argument turns on the analyzer's geometric checks as well as the topological ones.
bool CheckShape(const Shape* shape) { return BRepCheck_Analyzer(shape->shape, true).IsValid(); }

void Free(Shape* shape) { delete shape; }

bool WriteBinary(const Shape* shape, const char* path) { return BinTools::Write(shape->shape, path); }

Shape* ReadBinary(const char* path)
{
    auto* shape = new Shape;
    BinTools::Read(shape->shape, path);
    return shape;
}

int ReadAndConvertFaces(const char* path)
{
    TopoDS_Shape shape;
    BinTools::Read(shape, path);
    Shape converted{BRepBuilderAPI_NurbsConvert(shape, true).Shape()};
    return FaceCount(&converted);
}

double WavyHeight(double x, double y) { return 0.2 * std::sin(0.7 * x) * std::cos(0.9 * y); }

int SewTrimmedBicubics(int nu, int nv, double tolerance, bool check)
{
    BRepBuilderAPI_Sewing sew(tolerance);
    TColStd_Array1OfReal knots(1, 2);
    TColStd_Array1OfInteger mults(1, 2);
    knots(1) = 0;
    knots(2) = 1;
    // Degree 3 with multiplicity 4 at both ends of [0, 1] gives one span of 4 x 4 poles.
    mults(1) = mults(2) = 4;
    TColStd_Array1OfInteger lineMults(1, 2);
    // Degree 1 with end multiplicity 2 gives a straight segment between two poles.
    lineMults(1) = lineMults(2) = 2;
    const gp_Pnt2d corners[5] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            TColgp_Array2OfPnt poles(1, 4, 1, 4);
            for (int a = 0; a < 4; ++a)
                for (int b = 0; b < 4; ++b) {
                    // Patch (i, j) covers [i, i + 1] x [j, j + 1] with poles at thirds. Neighbours
                    // compute identical border poles, so adjacent patches meet exactly.
                    double x = i + a / 3.0, y = j + b / 3.0;
                    poles(a + 1, b + 1) = gp_Pnt(x, y, WavyHeight(x, y));
                }
            Handle(Geom_BSplineSurface) surface = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
            BRepBuilderAPI_MakeWire wire;
            for (int k = 0; k < 4; ++k) {
                TColgp_Array1OfPnt2d ends(1, 2);
                ends(1) = corners[k];
                ends(2) = corners[k + 1];
                Handle(Geom2d_BSplineCurve) side = new Geom2d_BSplineCurve(ends, knots, lineMults, 1);
                // Each edge is made from its curve in the parameter plane over [0, 1]; its space
                // curve comes later from BuildCurves3d.
                wire.Add(BRepBuilderAPI_MakeEdge(side, surface, 0, 1).Edge());
            }
            TopoDS_Face face = BRepBuilderAPI_MakeFace(surface, wire.Wire(), true).Face();
            BRepLib::BuildCurves3d(face, 1e-7);
            ShapeFix_Face fix(face);
            fix.SetPrecision(tolerance);
            // Each face is fixed at the sewing tolerance before it is checked and sewn.
            fix.Perform();
            // Any invalid face ends the build with 0 instead of a face count.
            if (check && !BRepCheck_Analyzer(fix.Face()).IsValid()) return 0;
            sew.Add(fix.Face());
        }
    sew.Perform();
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(sew.SewedShape(), TopAbs_FACE, faces);
    return faces.Extent();
}

// The box is made and dropped at once, so only construction and release are timed.
void MakeAndFreeBlock() { BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 1, 2, 3).Shape(); }

namespace {

// The nodes, parameters and triangles of every face's mesh copied out, as a caller of the
// engine takes them; the triangles.
int ReadMeshes(const TopoDS_Shape& shape)
{
    std::vector<gp_Pnt> points;
    std::vector<gp_Pnt2d> uv;
    std::vector<int> corners;
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
        TopLoc_Location at;
        // at receives the face's placement. The nodes are stored in the face's own frame, so each
        // node is transformed by it.
        Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(TopoDS::Face(ex.Current()), at);
        if (mesh.IsNull())
            continue;
        // Mesh nodes are numbered from 1, so node a of this face goes to index first + a - 1 in
        // the combined arrays.
        const int first = int(points.size());
        for (int i = 1; i <= mesh->NbNodes(); ++i) {
            points.push_back(mesh->Node(i).Transformed(at.Transformation()));
            if (mesh->HasUVNodes())
                uv.push_back(mesh->UVNode(i));
        }
        for (int i = 1; i <= mesh->NbTriangles(); ++i) {
            int a, b, c;
            mesh->Triangle(i).Get(a, b, c);
            corners.insert(corners.end(), {first + a - 1, first + b - 1, first + c - 1});
        }
    }
    // Three corners per triangle.
    return int(corners.size() / 3);
}

void Mesh(const TopoDS_Shape& shape, double chord, double angle)
{
    // The chord is absolute (relative false) and the mesher runs on one thread.
    BRepMesh_IncrementalMesh(shape, chord, false, angle, false);
}

}  // namespace

int MeshCopyAndRead(const Shape* shape, double chord, double angle)
{
    // The copy shares the geometry and drops the meshes, so each call meshes from scratch.
    const TopoDS_Shape copy = BRepBuilderAPI_Copy(shape->shape, false, false).Shape();
    Mesh(copy, chord, angle);
    return ReadMeshes(copy);
}

int MeshAndRead(Shape* shape, double chord, double angle)
{
    // The mesh stays on the shape, so a second call with the same chord and angle can keep the
    // mesh made by the first.
    Mesh(shape->shape, chord, angle);
    return ReadMeshes(shape->shape);
}

int ConvertAndSewFaces(const Shape* shape, double tolerance)
{
    const TopoDS_Shape converted = BRepBuilderAPI_NurbsConvert(shape->shape, true).Shape();
    BRepBuilderAPI_Sewing sew(tolerance);
    for (TopExp_Explorer ex(converted, TopAbs_FACE); ex.More(); ex.Next())
        sew.Add(BRepBuilderAPI_Copy(ex.Current()).Shape());
    sew.Perform();
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(sew.SewedShape(), TopAbs_FACE, faces);
    TopExp_Explorer shell(sew.SewedShape(), TopAbs_SHELL);
    if (shell.More())
        BRepBuilderAPI_MakeSolid(TopoDS::Shell(shell.Current())).Solid();
    return faces.Extent();
}

}  // namespace pk_anchor
