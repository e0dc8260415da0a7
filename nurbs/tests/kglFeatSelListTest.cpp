// Selection lists: the edges of untrimmed, periodic and trimmed surface descriptions with their
// labels and curves, the faces of a B-rep with gaps for faces on other surfaces, drawing in two
// passes under pick names, and lists that free what they hold when refilled or destroyed.
#include "nurbs/kglFeatSelList.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "KGL_Lorix/kglRecordingLorix.h"
#include "kits/gs/IwBrep.h"
#include "kits/gs/IwCurve.h"
#include "kits/gs/IwFace.h"
#include "kits/gs/IwSurface.h"
#include "nurbs/kglFaceCurves.h"
#include "nurbs/testing/kglTestNurbsLeaves.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglTextTable.h"

namespace {

// Supplies the words that the expected labels are built from. Any unknown id gives an empty
// string.
const char16_t* Texts(uint32_t id)
{
    static const std::map<uint32_t, const char16_t*> texts = {
        {17873, u"Surface"}, {17874, u"Boundary"}, {17875, u"Edge"}};
    auto found = texts.find(id);
    return found == texts.end() ? u"" : found->second;
}

// An nu x nv net of points (i, j, 0), order 2 in both directions.
kglLKLD_NurbsSurfDesc* Net(uint32_t nu, uint32_t nv, int32_t flags = 0)
{
    // Point (i, j) sits at index i + nu * j. Each knot vector is 0, then 0 .. count-1, then
    // count-1. For nu = 4 that gives {0, 0, 1, 2, 3, 3}, six knots; nv = 3 gives five. The uniform
    // integer knots make the surface point at (u, v) equal to (u, v, 0).
    auto* s = new kglLKLD_NurbsSurfDesc;
    s->nPointsU = nu;
    s->nPointsV = nv;
    s->nOrderU = s->nOrderV = 2;
    for (uint32_t j = 0; j < nv; j++)
        for (uint32_t i = 0; i < nu; i++)
            s->mshPoints.Append({double(i), double(j), 0, 1});
    for (auto [count, knots] : {std::pair{nu, &s->mshKnotsU}, std::pair{nv, &s->mshKnotsV}}) {
        knots->Append(0);
        for (uint32_t k = 0; k < count; k++)
            knots->Append(k);
        knots->Append(count - 1);
    }
    s->nFlags = flags;
    return s;
}

// An order-2 segment from a to b. Both point flags are set to 1, and name becomes the edge's label
// text.
kglLKLD_NurbsCurveDesc* Line(kglVector4 a, kglVector4 b, const char16_t* name)
{
    auto* c = new kglLKLD_NurbsCurveDesc;
    c->mshPoints.Append(a);
    c->mshPoints.Append(b);
    for (double k : {0.0, 0.0, 1.0, 1.0})
        c->mshKnots.Append(k);
    c->nOrder = 2;
    c->mshPointFlags.SetCount(2, 1);
    c->strName = name;
    return c;
}

class SelListTest : public ::testing::Test {
protected:
    // The text loader is installed for each test so that labels resolve, and removed afterwards so
    // it does not leak into other tests.
    void SetUp() override { kglSetTextLoader(Texts); }
    void TearDown() override { kglSetTextLoader(nullptr); }

    std::vector<std::u16string> Labels(const kglStringList& list)
    {
        std::vector<std::u16string> out;
        for (uint32_t i = 0; i < list.GetCount(); i++)
            out.push_back(list.GetAt(i));
        return out;
    }
    // The x + 4 y index of every curve point of the 4 x 3 net.
    std::vector<int> PointIndices(const kglEdgeSelList::CurveData& c)
    {
        std::vector<int> out;
        for (const kglVector4& p : c.points)
            out.push_back(int(p.x + 4 * p.y));
        return out;
    }
};

// For the 4 x 3 net, u = 0 is the column 0, 4, 8 and u = 1 is 3, 7, 11. v = 0 is the row 0..3 and
// v = 1 is 8..11. The u boundaries run along v, so they carry the five v knots; the v boundaries
// carry the six u knots.
TEST_F(SelListTest, UntrimmedDescriptionsGiveTheirNonPeriodicBoundaries)
{
    kglTestNurbsLeaf leaf(kglTestNurbsSurfKind);
    leaf.Kernel()->surfaces.mshpSurfs.Append(Net(4, 3));
    kglEdgeSelList list;
    ASSERT_EQ(list.AddFromLeaf(leaf.leaf), 1);
    EXPECT_EQ(Labels(list), (std::vector<std::u16string>{u"Surface #1, Boundary u=0", u"Surface #1, Boundary u=1",
                                                         u"Surface #1, Boundary v=0", u"Surface #1, Boundary v=1"}));
    ASSERT_EQ(list.curves.GetCount(), 4u);
    EXPECT_EQ(PointIndices(*list.curves[0]), (std::vector<int>{0, 4, 8}));
    EXPECT_EQ(PointIndices(*list.curves[1]), (std::vector<int>{3, 7, 11}));
    EXPECT_EQ(PointIndices(*list.curves[2]), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(PointIndices(*list.curves[3]), (std::vector<int>{8, 9, 10, 11}));
    EXPECT_EQ(list.curves[0]->knots.GetCount(), 5u);  // the v knots
    EXPECT_EQ(list.curves[2]->knots.GetCount(), 6u);  // the u knots

    struct Case {
        int32_t flags;
        std::vector<std::u16string> labels;
    } cases[] = {{NURBS_DESC_PERIODIC_U, {u"Surface #1, Boundary v=0", u"Surface #1, Boundary v=1"}},
                 {NURBS_DESC_PERIODIC_U | NURBS_DESC_PERIODIC_V, {}}};
    for (const Case& c : cases) {
        kglTestNurbsLeaf periodic(kglTestNurbsSurfKind);
        periodic.Kernel()->surfaces.mshpSurfs.Append(Net(4, 3, c.flags));
        kglEdgeSelList edges;
        ASSERT_EQ(edges.AddFromLeaf(periodic.leaf), 1);
        EXPECT_EQ(Labels(edges), c.labels) << c.flags;
        EXPECT_EQ(edges.curves.GetCount(), c.labels.size());
    }
}

// The trimmed surface lists one edge per trim, with the trim's name in quotes, and none of its net
// boundaries. The untrimmed 2 x 2 net adds its four boundaries: 2 + 4 = 6 entries.
TEST_F(SelListTest, TrimmedDescriptionsGiveTheirNamedEdges)
{
    kglTestNurbsLeaf leaf(kglTestNurbsSurfKind);
    kglLKLD_NurbsSurfDesc* s = Net(4, 3);
    s->lkldTrims.Append(Line({0.5, 0.5, 0, 1}, {2.5, 0.5, 0, 1}, u"S"));
    s->lkldTrims.Append(Line({2.5, 0.5, 0, 1}, {2.5, 1.5, 0, 1}, u"T"));
    leaf.Kernel()->surfaces.mshpSurfs.Append(s);
    leaf.Kernel()->surfaces.mshpSurfs.Append(Net(2, 2));
    kglEdgeSelList list;
    ASSERT_EQ(list.AddFromLeaf(leaf.leaf), 1);
    ASSERT_EQ(list.GetCount(), 6u);
    EXPECT_EQ(std::u16string(list.GetAt(0)), u"Surface #1, Edge #1, 'S'");
    EXPECT_EQ(std::u16string(list.GetAt(1)), u"Surface #1, Edge #2, 'T'");
    EXPECT_EQ(std::u16string(list.GetAt(2)), u"Surface #2, Boundary u=0");
    // The edge's curve is the trim lifted onto the surface.
    const kglEdgeSelList::CurveData& t = *list.curves[1];
    ASSERT_GE(t.points.GetCount(), 2u);
    EXPECT_NEAR(t.points[0].x, 2.5, 1e-6);
    EXPECT_NEAR(t.points[0].y, 0.5, 1e-6);
    EXPECT_NEAR(t.points[t.points.GetCount() - 1].y, 1.5, 1e-6);
    EXPECT_EQ(t.periodic, 0);
}

// A null leaf answers 1 and adds nothing. A curve-kind leaf is refused with 0 by both lists.
TEST_F(SelListTest, NullLeavesAddNothingAndOtherKindsAreRefused)
{
    kglEdgeSelList edges;
    kglFaceSelListBrepSpp faces;
    EXPECT_EQ(edges.AddFromLeaf(nullptr), 1);
    EXPECT_EQ(faces.AddFromLeaf(nullptr), 1);
    kglTestNurbsLeaf curve(kglTestNurbsCurveKind);
    EXPECT_EQ(edges.AddFromLeaf(curve.leaf), 0);
    EXPECT_EQ(faces.AddFromLeaf(curve.leaf), 0);
    EXPECT_EQ(edges.GetCount(), 0u);
    EXPECT_EQ(faces.GetCount(), 0u);
}

// After a fill, an extra pkEdges entry and one selection, Reset brings labels, curves, pkEdges and
// the selection count back to zero.
TEST_F(SelListTest, ResetFreesTheCurvesAndLabels)
{
    kglTestNurbsLeaf leaf(kglTestNurbsSurfKind);
    leaf.Kernel()->surfaces.mshpSurfs.Append(Net(4, 3));
    PSSurfacingEdgeList list;
    list.AddFromLeaf(leaf.leaf);
    list.pkEdges.Append(7);
    list.SetSelected(1, 1);
    list.Reset();
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.curves.GetCount(), 0u);
    EXPECT_EQ(list.pkEdges.GetCount(), 0u);
    EXPECT_EQ(list.GetSelectedCount(), 0);
}

// A surface kind whose B-rep has a face on a B-spline surface, a planar face without one, and
// another B-spline face.
class BrepKernel final : public kglLeafKernel {
public:
    intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) override
    {
        switch (message) {
            case LK_MSG_GET_KIND: return 1;
            case 79: return Build(reinterpret_cast<IwBrep*>(b));
            default: return DefaultProc(message, a, b);
        }
    }
    // Builds three faces in order. Face 0 lies on the 2 x 2 net's surface. Face 1 is a planar
    // square at x 2..3 made from four 3D lines. Face 2 lies on the same surface again.
    int Build(IwBrep* brep)
    {
        std::unique_ptr<kglLKLD_NurbsSurfDesc> net(Net(2, 2));
        IwBSplineSurface* surface = nullptr;
        if (!kglSurfDescToIwSurface(net.get(), &surface))
            return 0;
        std::unique_ptr<IwBSplineSurface> owned(surface);
        IwFace* face = nullptr;
        const IwExtent2d domain = surface->GetNaturalUVDomain();
        brep->CreateFaceFromSurface(surface, domain, face);
        // These corners lie outside the net's x range of 0..1. The point range check below
        // therefore also shows that the planar face was not sampled.
        const kglVector4 corners[] = {{2, 0, 0, 1}, {3, 0, 0, 1}, {3, 1, 0, 1}, {2, 1, 0, 1}};
        IwTA<IwCurve*> square;
        for (int k = 0; k < 4; k++) {
            std::unique_ptr<kglLKLD_NurbsCurveDesc> side(Line(corners[k], corners[(k + 1) % 4], u""));
            IwBSplineCurve* curve = nullptr;
            kglCurveDescToIwCurve(side.get(), &curve);
            square.Add(curve);
        }
        brep->CreatePlanarFaceWith3DCurves(nullptr, square, 1e-6, face);
        for (ULONG k = 0; k < square.GetSize(); k++)
            delete square[k];
        brep->CreateFaceFromSurface(surface, domain, face);
        return 1;
    }
};

TEST_F(SelListTest, BrepFacesKeepTheirIndexAndBecomeSixtyFourPointPolylines)
{
    BrepKernel kernel;
    kglLeaf leaf;
    leaf.kernel = &kernel;
    leaf.kindId = 1;
    kglFaceSelListBrepSpp list;
    ASSERT_EQ(list.AddFromLeaf(&leaf), 1);
    // The labels keep the B-rep's face indices. Face 1, the planar one, leaves a gap between F#0
    // and F#2.
    EXPECT_EQ(Labels(list), (std::vector<std::u16string>{u"F#0", u"F#2"}));
    EXPECT_EQ(list.faceCount, 2);
    EXPECT_EQ(list.GetFaces()->GetSize(), 2u);
    ASSERT_EQ(list.polylinesPerFace.GetCount(), 2u);
    // Every polyline has 64 points, so the point count is 64 times the total number of polylines
    // over both faces.
    uint32_t polylines = list.polylinesPerFace[0] + list.polylinesPerFace[1];
    EXPECT_GT(list.polylinesPerFace[0], 0u);
    EXPECT_EQ(list.pointsPerPolylineList.GetCount(), polylines);
    for (uint32_t n : list.pointsPerPolylineList)
        EXPECT_EQ(n, 64u);
    EXPECT_EQ(list.points.GetCount(), 64 * polylines);
    for (const kglVector4& p : list.points) {
        EXPECT_GE(p.x, -1e-9);
        EXPECT_LE(p.x, 1 + 1e-9);
        EXPECT_EQ(p.z, 0);
    }
    // Refilling replaces the B-rep; a reset keeps it but empties the faces.
    IwBrep* first = list.brep;
    list.Reset();
    EXPECT_EQ(list.brep, first);
    EXPECT_EQ(list.GetFaces()->GetSize(), 0u);
    EXPECT_EQ(list.points.GetCount(), 0u);
    ASSERT_EQ(list.AddFromLeaf(&leaf), 1);
    EXPECT_EQ(list.GetCount(), 2u);
    leaf.kernel = nullptr;
}

// The 2 x 2 net has four edges. Edge 0 is u=0 from (0,0) to (0,1), edge 1 is u=1, edge 2 is v=0
// and edge 3 is v=1. With 0 and 2 selected, the unselected 1 and 3 are drawn first in one colour,
// then 0 and 2 in the selection colour. The innermost name of each primitive is its entry index.
TEST_F(SelListTest, DrawingGoesUnselectedThenSelectedUnderTheirNames)
{
    kglTestNurbsLeaf leaf(kglTestNurbsSurfKind);
    leaf.Kernel()->surfaces.mshpSurfs.Append(Net(2, 2));
    kglEdgeSelList list;
    ASSERT_EQ(list.AddFromLeaf(leaf.leaf), 1);
    list.SetSelected(0, 1);
    list.SetSelected(2, 1);
    kglRecordingLorix display;
    kglSetLorix(&display);
    // The tool's feedback pass has opened the name the entries replace.
    display.InitNames();
    display.PushName(99);
    kglHeadlessModelingServer server(&leaf.world);
    const int answer = list.Draw(&server);
    kglSetLorix(nullptr);

    // Everything is drawn inside the depth offset's push and pop.
    const auto records = display.Records();
    ASSERT_GT(records.size(), 2u);
    EXPECT_EQ(records[2].op, kglLX_RecordOp::PushMatrix);
    EXPECT_EQ(records.back().op, kglLX_RecordOp::PopMatrix);
    EXPECT_EQ(answer, 1);
    struct Expected {
        uintptr_t name;
        kglVector4 colour, from, to;
    } expected[] = {
        {1, {0, 1, 1, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}},
        {3, {0, 1, 1, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}},
        {0, {0.8, 0.8, 0, 1}, {0, 0, 0, 1}, {0, 1, 0, 1}},
        {2, {0.8, 0.8, 0, 1}, {0, 0, 0, 1}, {1, 0, 0, 1}},
    };
    const auto primitives = display.Primitives();
    ASSERT_EQ(primitives.size(), 4u);
    for (size_t k = 0; k < 4; k++) {
        SCOPED_TRACE(k);
        const auto& p = primitives[k];
        EXPECT_EQ(p.kind, kglLX_LineStrip);
        ASSERT_FALSE(p.names.empty());
        EXPECT_EQ(p.names.back(), expected[k].name);
        ASSERT_EQ(p.vertices.size(), 2u);
        EXPECT_EQ(p.vertices.front(), expected[k].from);
        EXPECT_EQ(p.vertices.back(), expected[k].to);
        EXPECT_NEAR(p.colours.front().x, expected[k].colour.x, 1e-9);
        EXPECT_NEAR(p.colours.front().y, expected[k].colour.y, 1e-9);
        EXPECT_NEAR(p.colours.front().z, expected[k].colour.z, 1e-9);
    }
}

}  // namespace
