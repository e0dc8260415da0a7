// The engine called directly, as the benchmarks' yardstick for the kernel's own calls.
#include "kits/pk/bench/occt_anchor.h"

#include <BRepAlgoAPI_Fuse.hxx>
#include <BinTools.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepTools_History.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>

namespace pk_anchor {

struct Shape {
    TopoDS_Shape shape;
};

double UniteBlocksWithHistory()
{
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
    return double(history->Modified(a).Extent() + fuse.Shape().NbChildren());
}

Shape* MakeBumpyBlock(int bumps)
{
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
    TopExp::MapShapes(shape->shape, TopAbs_FACE, faces);
    return faces.Extent();
}

bool CheckShape(const Shape* shape) { return BRepCheck_Analyzer(shape->shape, true).IsValid(); }

void Free(Shape* shape) { delete shape; }

bool WriteBinary(const Shape* shape, const char* path) { return BinTools::Write(shape->shape, path); }

Shape* ReadBinary(const char* path)
{
    auto* shape = new Shape;
    BinTools::Read(shape->shape, path);
    return shape;
}

}  // namespace pk_anchor
