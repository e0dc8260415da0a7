// One drawing both ways: written as DWG by the test writer and as DXF by ezdxf (Debian's
// python3-ezdxf, an independent library), it imports through the DWG and the DXF reader to the
// same leaves, layers and coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "PlugIns/Dwg/testing/DwgTestImport.h"
#include "PlugIns/Dwg/tests/DwgTestDrawing.h"
#include "PlugIns/Dxf/testing/DxfTestImport.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/kglLeaf.h"

namespace {

// Each entity goes to the DWG writer and, as a line of ezdxf's listing, to the DXF.
struct SameDrawing {
    DwgTestWriter dwg{"AC1015"};
    // Each line of the listing names the entity kind, its layer and its numbers, separated by
    // spaces. The ezdxf script reads these lines.
    std::ostringstream listing;
    // Handles of the two layers in the DWG. Every entity is added to one of them.
    uint64_t walls = 0, pipes = 0;

    SameDrawing()
    {
        dwg.AddBlockHeader("*Model_Space");
        // Walls gets colour 1 and Pipes colour 5, in both files alike.
        walls = dwg.AddLayer("Walls", 1);
        pipes = dwg.AddLayer("Pipes", 5);
        listing << "LAYER Walls 1\nLAYER Pipes 5\n";
    }
    void Line(DwgPoint a, DwgPoint b)
    {
        dwg.AddLine({walls}, a, b);
        listing << "LINE Walls " << a.x << ' ' << a.y << ' ' << a.z << ' ' << b.x << ' ' << b.y << ' ' << b.z << '\n';
    }
    void Circle(DwgPoint c, double r)
    {
        dwg.AddCircle({pipes}, c, r);
        listing << "CIRCLE Pipes " << c.x << ' ' << c.y << ' ' << c.z << ' ' << r << '\n';
    }
    void Arc(DwgPoint c, double r, double startDegrees, double endDegrees)
    {
        // The DWG writer takes arc angles in radians, while the listing keeps degrees for ezdxf.
        dwg.AddArc({walls}, c, r, startDegrees * M_PI / 180, endDegrees * M_PI / 180);
        listing << "ARC Walls " << c.x << ' ' << c.y << ' ' << c.z << ' ' << r << ' ' << startDegrees << ' '
                << endDegrees << '\n';
    }
    void Ellipse(DwgPoint c, DwgPoint major, double ratio, double start, double end)
    {
        dwg.AddEllipse({pipes}, c, major, ratio, start, end);
        // Start and end are ellipse parameters. They go unchanged into both files.
        listing << "ELLIPSE Pipes " << c.x << ' ' << c.y << ' ' << c.z << ' ' << major.x << ' ' << major.y << ' '
                << major.z << ' ' << ratio << ' ' << start << ' ' << end << '\n';
    }
    void LwPolyline(const std::vector<DwgPoint>& points, const std::vector<double>& bulges, bool closed)
    {
        // Without any bulge neither file carries them.
        const bool bulged = std::any_of(bulges.begin(), bulges.end(), [](double b) { return b != 0; });
        dwg.AddLwPolyline({walls}, points, bulged ? bulges : std::vector<double>{}, closed ? 512 : 0);
        listing << "LWPOLYLINE Walls " << closed;
        for (size_t i = 0; i < points.size(); i++)
            listing << ' ' << points[i].x << ' ' << points[i].y << ' ' << bulges[i];
        listing << '\n';
    }
    void Polyline(const std::vector<DwgPoint>& points, bool closed)
    {
        // Flag 1 marks the 2D polyline closed, matching the closed value written in the listing.
        dwg.AddPolyline2d({pipes}, points, closed ? 1 : 0);
        listing << "POLYLINE2D Pipes " << closed;
        for (const DwgPoint& p : points)
            listing << ' ' << p.x << ' ' << p.y;
        listing << '\n';
    }
    void Face(const std::vector<DwgPoint>& corners)
    {
        dwg.Add3dFace({pipes}, corners);
        listing << "3DFACE Pipes";
        for (const DwgPoint& p : corners)
            listing << ' ' << p.x << ' ' << p.y << ' ' << p.z;
        listing << '\n';
    }
    void Solid(const std::vector<DwgPoint>& corners)
    {
        // The listing gives only x and y for each corner, matching the planar corners passed to
        // the DWG writer.
        dwg.AddOutline(31, {walls}, corners);
        listing << "SOLID Walls";
        for (const DwgPoint& p : corners)
            listing << ' ' << p.x << ' ' << p.y;
        listing << '\n';
    }
};

// Each component, w included, must agree within kDwgTolerance.
void ExpectNear(const kglVector4& a, const kglVector4& b)
{
    EXPECT_LT(std::fabs(a.x - b.x), kDwgTolerance);
    EXPECT_LT(std::fabs(a.y - b.y), kDwgTolerance);
    EXPECT_LT(std::fabs(a.z - b.z), kDwgTolerance);
    EXPECT_LT(std::fabs(a.w - b.w), kDwgTolerance);
}

void CompareCurves(kglLeaf* dwg, kglLeaf* dxf)
{
    // Leaves must hold the same number of curve descriptions. The ASSERT ends this function before
    // indexing past the shorter list.
    ASSERT_EQ(DxfTestImport::DescCount(dxf), DxfTestImport::DescCount(dwg));
    for (uint32_t d = 0; d < DxfTestImport::DescCount(dxf); d++) {
        kglLKLD_NurbsCurveDesc* a = DxfTestImport::Curve(dwg, d);
        kglLKLD_NurbsCurveDesc* b = DxfTestImport::Curve(dxf, d);
        EXPECT_EQ(b->nOrder, a->nOrder);
        EXPECT_EQ(b->nFlags, a->nFlags);
        // Point and knot counts are asserted before their loops, so that the loops never index
        // past either array.
        ASSERT_EQ(b->mshPoints.GetCount(), a->mshPoints.GetCount());
        for (uint32_t i = 0; i < a->mshPoints.GetCount(); i++)
            ExpectNear(a->mshPoints[i], b->mshPoints[i]);
        ASSERT_EQ(b->mshKnots.GetCount(), a->mshKnots.GetCount());
        for (uint32_t i = 0; i < a->mshKnots.GetCount(); i++)
            EXPECT_LT(std::fabs(a->mshKnots[i] - b->mshKnots[i]), kDwgTolerance);
    }
}

void CompareMeshes(kglLeaf* dwg, kglLeaf* dxf)
{
    // Meshes are compared by face count and by vertex positions in order.
    kglLKLD_PolyMesh* a = DxfTestImport::Mesh(dwg);
    kglLKLD_PolyMesh* b = DxfTestImport::Mesh(dxf);
    EXPECT_EQ(b->GetFaceCount(), a->GetFaceCount());
    kglFastMesh<kglVector4> pa, pb;
    a->GetVertPositions(&pa, 1);
    b->GetVertPositions(&pb, 1);
    ASSERT_EQ(pb.GetCount(), pa.GetCount());
    for (uint32_t i = 0; i < pa.GetCount(); i++)
        ExpectNear(pa[i], pb[i]);
}

TEST(DwgSameAsDxfTest, BothReadersMakeTheSameLeaves)
{
    SameDrawing s;
    s.Line({0.125, 1.5, 0.25}, {4, -2, 1});
    s.Circle({3, 4, 0}, 2.5);
    s.Arc({-1, 2, 0}, 1.75, 30, 250);
    s.Ellipse({5, 5, 0}, {3, 1, 0}, 0.5, 0.5, 4);
    s.LwPolyline({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {0, 0.5, 0, -0.25}, true);
    s.LwPolyline({{0, 0}, {2, 0.5}, {3, 3}}, {0, 0, 0}, false);
    s.Polyline({{0, 0}, {2, 0.5}, {3, 3}}, true);
    s.Face({{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}});
    // The last two corners repeat, so this face is a triangle. Both readers must treat it the same
    // way.
    s.Face({{0, 0, 0}, {1, 1, 1}, {0, 1, 1}, {0, 1, 1}});
    s.Solid({{0, 0}, {1, 0}, {0, 1}, {1, 1}});

    DwgTestImport dwg;
    ASSERT_EQ(1, dwg.Import(s.dwg.File()));
    DxfTestImport dxf;
    // The listing and the DXF drawing are written to the DXF test's folder.
    const std::string listing = dxf.folder + "listing.txt", drawing = dxf.folder + "same.dxf";
    std::ofstream(listing) << s.listing.str();
    const std::string command = std::string(ORDALIS_PYTHON3) + " " + DWG_EZDXF_SCRIPT + " " + listing + " " + drawing;
    // A non-zero exit status from the script, for example when ezdxf is missing, stops the test
    // and prints the command.
    ASSERT_EQ(0, std::system(command.c_str())) << command;
    ASSERT_EQ(1, dxf.ImportFile(drawing));

    // The leaves are compared pairwise in import order, so both readers must produce the entities
    // in the same order.
    ASSERT_EQ(dxf.ChildCount(), dwg.ChildCount());
    for (uint32_t i = 0; i < dwg.ChildCount(); i++) {
        kglLeaf* a = dwg.Leaf(i);
        kglLeaf* b = dxf.Leaf(i);
        ASSERT_TRUE(a && b);
        // Puts the DXF leaf's name on any failure, so it is clear which entity differs.
        SCOPED_TRACE(DxfTestImport::Name(b));
        EXPECT_EQ(DxfTestImport::Name(b), DxfTestImport::Name(a));
        EXPECT_EQ(DxfTestImport::LayerName(b), DxfTestImport::LayerName(a));
        ASSERT_EQ(DxfTestImport::Kind(b), DxfTestImport::Kind(a));
        EXPECT_EQ(*reinterpret_cast<kglMatrix44*>(b->Send(NODE_MSG_GET_MATRIX)),
                  *reinterpret_cast<kglMatrix44*>(a->Send(NODE_MSG_GET_MATRIX)));
        // Kind 8 leaves are compared as meshes, and every other kind as curves.
        if (DxfTestImport::Kind(a) == 8)
            CompareMeshes(a, b);
        else
            CompareCurves(a, b);
    }
}

}  // namespace
