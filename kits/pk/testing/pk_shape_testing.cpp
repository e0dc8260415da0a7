// The engine's shapes for the kernel's tests, and their way in: a part stream of the first
// version, a shape record alone, which the kernel reads for ever.
#include "kits/pk/testing/pk_shape_testing.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <cstdint>
#include <sstream>
#include <string>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Builder.hxx>
#include <BinTools.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>

#include "kits/pk/pk_part.h"

namespace pk_testing {
namespace {

// Appends the value's raw bytes in the host's own width and byte order, exactly as they sit in
// memory.
template <class T>
void Put(std::string& out, T value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The shape less everything above the plane through (0, 0, z) tilted by angle about x: the cut
// crosses the curved faces along curves that are no iso-lines of theirs.
TopoDS_Shape CutAbove(const TopoDS_Shape& shape, double z, double angle)
{
    // The slab starts at height z and reaches 100 out each way in x and y and 200 up. The tilt
    // turns it about the x-parallel line through (0, 0, z), so that line stays on the cutting
    // plane.
    const TopoDS_Shape slab = BRepPrimAPI_MakeBox(gp_Pnt(-100, -100, z), gp_Pnt(100, 100, z + 200)).Shape();
    gp_Trsf tilt;
    tilt.SetRotation(gp_Ax1(gp_Pnt(0, 0, z), gp_Dir(1, 0, 0)), angle);
    BRepAlgoAPI_Cut cut(shape, BRepBuilderAPI_Transform(slab, tilt).Shape());
    // A failed cut yields a null shape, which EngineBody and WriteEngineShape both treat as
    // failure.
    return cut.IsDone() ? cut.Shape() : TopoDS_Shape();
}

// Upright rod of radius r through (x, y) from z = -50 to 50.
TopoDS_Shape Rod(double x, double y, double r)
{
    // Running from z = -50 to 50, the rod passes right through every shape Bored is given here,
    // whose heights all lie between 0 and 22.
    return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, -50), gp_Dir(0, 0, 1)), r, 100).Shape();
}

// The shape with upright holes (x, y, radius) through it.
TopoDS_Shape Bored(TopoDS_Shape shape, std::initializer_list<std::array<double, 3>> holes)
{
    // Holes are cut one after another into the result so far. The first cut that fails makes the
    // whole result null rather than a partly bored shape.
    for (const auto& [x, y, r] : holes) {
        BRepAlgoAPI_Cut cut(shape, Rod(x, y, r));
        if (!cut.IsDone())
            return {};
        shape = cut.Shape();
    }
    return shape;
}

TopoDS_Shape Bracket()
{
    const TopoDS_Shape plate = BRepPrimAPI_MakeBox(60, 40, 10).Shape();
    BRepFilletAPI_MakeFillet round(plate);
    // Of the box's edges only the four parallel to z are rounded, each with radius 5, so the
    // corners are round seen from above while the top and bottom rims stay sharp.
    for (TopExp_Explorer ex(plate, TopAbs_EDGE); ex.More(); ex.Next()) {
        BRepAdaptor_Curve c(TopoDS::Edge(ex.Current()));
        if (c.GetType() == GeomAbs_Line && c.Line().Direction().IsParallel(gp_Dir(0, 0, 1), 1e-9))
            round.Add(5, TopoDS::Edge(ex.Current()));
    }
    // Build is called before IsDone so that a failed fillet is caught here, before Shape() is
    // used.
    round.Build();
    if (!round.IsDone())
        return {};
    // The boss, radius 9, stands on (30, 20) from z = 5 to 22. It rises 12 above the plate's top
    // at 10, and its lower part lies inside the plate.
    const TopoDS_Shape boss = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(30, 20, 5), gp_Dir(0, 0, 1)), 9, 17).Shape();
    BRepAlgoAPI_Fuse fuse(round.Shape(), boss);
    if (!fuse.IsDone())
        return {};
    // The radius-4 hole runs down the boss's axis; the two radius-3 holes lie near opposite
    // corners of the plate.
    return Bored(fuse.Shape(), {{30, 20, 4}, {10, 10, 3}, {50, 30, 3}});
}

TopoDS_Shape Make(EngineShape shape)
{
    const double degree = M_PI / 180;
    switch (shape) {
    case EngineShape::CylinderWedge:
        // Each cut case pairs a primitive with a cut height and a tilt. Here that is 66 degrees of
        // a cylinder of radius 10 and height 20, with everything removed above a plane through z =
        // 12 tilted by 25 degrees.
        return CutAbove(BRepPrimAPI_MakeCylinder(10, 20, 66 * degree).Shape(), 12, 25 * degree);
    case EngineShape::Cone:
        return CutAbove(BRepPrimAPI_MakeCone(8, 3, 12).Shape(), 7, 30 * degree);
    case EngineShape::CutTorus:
        return CutAbove(BRepPrimAPI_MakeTorus(20, 5).Shape(), 1, 10 * degree);
    case EngineShape::CutSphere:
        return CutAbove(BRepPrimAPI_MakeSphere(10).Shape(), 4, 35 * degree);
    case EngineShape::Sphere:
        return BRepPrimAPI_MakeSphere(10).Shape();
    case EngineShape::Torus:
        return BRepPrimAPI_MakeTorus(20, 5).Shape();
    case EngineShape::BlockWithHole:
        return Bored(BRepPrimAPI_MakeBox(40, 30, 10).Shape(), {{20, 15, 6}});
    case EngineShape::Bracket:
        return Bracket();
    }
    // An enumerator that no case handles yields a null shape.
    return {};
}

}  // namespace

PK_BODY_t ReceiveShape(const TopoDS_Shape& shape)
{
    std::ostringstream bytes;
    BinTools::Write(shape, bytes);
    std::string payload;
    // The payload is the shape's byte count as eight bytes, followed by the engine's binary form
    // of the shape.
    Put<uint64_t>(payload, bytes.str().size());
    payload += bytes.str();
    // The sum folds in each payload byte by xor and then a multiply, wrapping modulo 2^64. It
    // covers the length prefix as well as the shape bytes.
    uint64_t sum = 14695981039346656037ull;
    for (unsigned char c : payload)
        sum = (sum ^ c) * 1099511628211ull;
    // The header holds the four-byte magic, version 1, a count of 1, the payload length and the
    // sum: 28 bytes ahead of the payload.
    std::string stream("OPKS");
    Put<uint32_t>(stream, 1);
    Put<uint32_t>(stream, 1);
    Put<uint64_t>(stream, payload.size());
    Put<uint64_t>(stream, sum);
    stream += payload;
    // A single block with no next; it borrows stream's storage, which lives until the receive
    // returns.
    PK_MEMORY_block_t block{stream.data(), int(stream.size()), nullptr};
    int n = 0;
    int* parts = nullptr;
    // Anything but exactly one received part counts as a refusal and yields 0.
    if (PK_PART_receive_b(block, nullptr, &n, &parts) != PK_ERROR_no_errors || n != 1)
        return 0;
    const PK_BODY_t body = parts[0];
    PK_MEMORY_free(parts);
    return body;
}

PK_BODY_t DisjointBlocks(int n)
{
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (int i = 0; i < n; ++i)
        builder.Add(compound, BRepPrimAPI_MakeBox(gp_Pnt(3.0 * i, 0, 0), 1, 1, 1).Shape());
    return ReceiveShape(compound);
}

PK_BODY_t PolygonSheet(int sides)
{
    BRepBuilderAPI_MakePolygon polygon;
    for (int i = 0; i < sides; ++i)
        polygon.Add(gp_Pnt(10 * std::cos(2 * M_PI * i / sides), 10 * std::sin(2 * M_PI * i / sides), 0));
    polygon.Close();
    // The true flag asks for a plane only, so the face comes out flat.
    return ReceiveShape(BRepBuilderAPI_MakeFace(polygon.Wire(), true).Face());
}

bool WriteEngineShape(EngineShape shape, const char* path)
{
    const TopoDS_Shape made = Make(shape);
    // A null shape returns false without writing anything.
    return !made.IsNull() && BinTools::Write(made, path);
}

PK_BODY_t EngineBody(EngineShape shape, double meshedAt)
{
    const TopoDS_Shape made = Make(shape);
    if (made.IsNull())
        return 0;
    // The mesher is a temporary, but its triangulation stays on the faces that made shares, so the
    // shape handed to ReceiveShape carries it.
    if (meshedAt > 0)
        BRepMesh_IncrementalMesh(made, meshedAt);
    return ReceiveShape(made);
}

}  // namespace pk_testing
