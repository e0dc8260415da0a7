// The kit tessellation executive: its reset state, the receiver protocol, texture coordinates,
// the model tolerance around a leaf's body and the bodies it owns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

#include "nurbs/tess/kglTessExecutive.h"
#include "nurbs/tess/kglTessPolygonOutput.h"
#include "nurbs/tests/kglIwBrepTestData.h"
#include "scene/kglLeaf.h"

namespace {

// Logs the codes it receives, answers what it is told to and sums what the polygons bring.
class RecordingReceiver final : public kglTess_Callbacks {
public:
    std::vector<uint32_t> codes;
    std::map<uint32_t, int32_t> answers{{TESS_CB_NORMALS, 1}, {TESS_CB_TEXTURE_COORDS, 1}};
    double area = 0;
    std::vector<double> normalZ;
    std::vector<kglVector2> uv;
    std::vector<kglVector4> centroids;
    uint32_t polygons = 0;

    int32_t Proc(uint32_t code, ...) override {
        codes.push_back(code);
        if (code == TESS_CB_POLYGON) {
            va_list args;
            va_start(args, code);
            va_arg(args, uint32_t);
            uint32_t n = va_arg(args, uint32_t);
            const double* p = va_arg(args, const double*);
            const double* normals = va_arg(args, const double*);
            const double* coords = va_arg(args, const double*);
            va_end(args);
            Polygon(n, p, normals, coords);
        }
        auto it = answers.find(code);
        return it == answers.end() ? 0 : it->second;
    }

private:
    void Polygon(uint32_t n, const double* p, const double* normals, const double* coords) {
        polygons++;
        for (uint32_t i = 0; i < n; i++) {
            if (normals) normalZ.push_back(normals[3 * i + 2]);
            if (coords) uv.push_back({coords[2 * i], coords[2 * i + 1]});
        }
        if (n != 3) return;
        centroids.push_back(
            {(p[0] + p[3] + p[6]) / 3, (p[1] + p[4] + p[7]) / 3, (p[2] + p[5] + p[8]) / 3, 1});
        double ax = p[3] - p[0], ay = p[4] - p[1], az = p[5] - p[2];
        double bx = p[6] - p[0], by = p[7] - p[1], bz = p[8] - p[2];
        double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
        area += 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
    }
};

// A leaf whose kernel answers the kit-body message with the unit plane (or nothing), noting
// the model tolerance and sewing tolerance it was asked with.
class BodyLeaf final : public kglLeaf {
public:
    bool giveBody = true;
    double toleranceSeen = 0, sewingSeen = 0;

    // Message 74 takes an optional matrix and then the sewing tolerance, as the surface kind
    // reads them.
    intptr_t KernelProc(uint32_t message, intptr_t a, intptr_t b) override {
        if (message != 74 || a) return 0;
        toleranceSeen = kglGetMain()->GetTolerance();
        sewingSeen = *reinterpret_cast<const double*>(b);
        if (!giveBody) return 0;
        auto* body = new IwBrep(iwContext(), 1e-6);
        KitCurves none;
        PlaneFace(*body, none, {});
        return reinterpret_cast<intptr_t>(body);
    }
};

// An executive over the unit square at chord height 0.01, reporting to the receiver.
void UnitSquare(kglTess_Executive& e, RecordingReceiver& r) {
    auto desc = UnitPlaneDesc();
    e.Reset();
    ASSERT_EQ(e.AddSurface(desc.get(), 1e-6, 5e-6), 1);
    e.SetParameter(TESS_PARAM_CHORD_HEIGHT, 0.01);
    e.SetOutput(&r);
}

}  // namespace

TEST(kglTessExecutive, ResetLeavesOnlyTheLeastRatio) {
    kglTess_Executive e;
    e.SetParameter(TESS_PARAM_ANGLE, 20);
    e.SetOption(0, 1);
    e.Reset();
    const kglTessExecutiveData* d = e.GetData();
    for (uint32_t i = 0; i < TESS_PARAM_COUNT; i++)
        EXPECT_EQ(d->parameters[i], i == TESS_PARAM_MIN_RATIO ? 0.001 : 0.0) << i;
    EXPECT_EQ(d->inPlace, 0);
    EXPECT_EQ(d->view.width, 1.0);

    e.SetParameter(9, 5);
    e.SetOption(1, 1);
    EXPECT_EQ(d->inPlace, 0);
    for (uint32_t i = 0; i < TESS_PARAM_COUNT; i++) EXPECT_LE(d->parameters[i], 0.001);
}

TEST(kglTessExecutive, NothingToTessellateWithoutABody) {
    kglTess_Executive e;
    EXPECT_EQ(e.Tessellate(), 0);
    e.Reset();
    EXPECT_EQ(e.Tessellate(), 0);
}

TEST(kglTessExecutive, AsksItsQuestionsBeforeTheFirstPolygon) {
    kglTess_Executive e;
    RecordingReceiver r;
    UnitSquare(e, r);
    ASSERT_EQ(e.Tessellate(), 1);
    ASSERT_GT(r.codes.size(), 6u);
    EXPECT_EQ(std::vector<uint32_t>(r.codes.begin(), r.codes.begin() + 5),
              (std::vector<uint32_t>{TESS_CB_MIN_FAN_TRIANGLES, TESS_CB_OUTPUT_TYPE,
                                     TESS_CB_NORMALS, TESS_CB_TEXTURE_COORDS, TESS_CB_BEGIN}));
    EXPECT_EQ(r.codes.back(), TESS_CB_END);
    for (size_t i = 5; i + 1 < r.codes.size(); i++) EXPECT_EQ(r.codes[i], TESS_CB_POLYGON);
}

TEST(kglTessExecutive, OutputTypeIsTheAnswerPlusOne) {
    const struct { int32_t answer, kit; } rows[] = {{0, 1}, {4, 5}, {5, 0}, {7, 0}, {-1, 0}};
    for (const auto& row : rows) EXPECT_EQ(kglTessKitOutputType(row.answer), row.kit) << row.answer;
}

TEST(kglTessExecutive, UnitSquareCoversItsArea) {
    kglTess_Executive e;
    RecordingReceiver r;
    UnitSquare(e, r);
    ASSERT_EQ(e.Tessellate(), 1);
    EXPECT_NEAR(r.area, 1.0, 1e-9);
    ASSERT_FALSE(r.normalZ.empty());
    for (double z : r.normalZ) EXPECT_NEAR(z, r.normalZ[0] > 0 ? 1.0 : -1.0, 1e-9);
    for (const kglVector2& t : r.uv) {
        EXPECT_GE(t.x, -1e-12);
        EXPECT_LE(t.x, 1 + 1e-12);
        EXPECT_GE(t.y, -1e-12);
        EXPECT_LE(t.y, 1 + 1e-12);
    }
}

// The arch z = 2x(1 - x) over the unit square.
std::unique_ptr<kglLKLD_NurbsSurfDesc> ArchDesc() {
    auto arch = UnitPlaneDesc();
    arch->mshPoints.Clear();
    for (int j = 0; j < 2; j++)
        for (double x : {0.0, 0.5, 1.0})
            arch->mshPoints.Append(kglVector4(x, j, x == 0.5 ? 1 : 0, 1));
    arch->mshKnotsU.Clear();
    for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) arch->mshKnotsU.Append(k);
    arch->nOrderU = 3;
    arch->nPointsU = 3;
    return arch;
}

// The polygons of the arch with the parameters set, seen through the view when one is given.
uint32_t ArchPolygons(std::initializer_list<std::pair<uint32_t, double>> parameters,
                      const kglMatrix44* projection = nullptr) {
    auto arch = ArchDesc();
    kglTess_Executive e;
    RecordingReceiver r;
    EXPECT_EQ(e.AddSurface(arch.get(), 1e-6, 5e-6), 1);
    for (const auto& [index, value] : parameters) e.SetParameter(index, value);
    if (projection) {
        e.SetViewMatrices(kglMatrix44(), *projection);
        e.SetViewport(200, 200);
    }
    e.SetOutput(&r);
    EXPECT_EQ(e.Tessellate(), 1);
    return r.polygons;
}

// The triangles stay within the chord height of the arch and a finer chord height takes more
// of them.
TEST(kglTessExecutive, CurvedSurfaceFollowsTheChordHeight) {
    auto arch = ArchDesc();
    uint32_t counts[2] = {};
    const double chords[2] = {0.01, 0.001};
    for (int k = 0; k < 2; k++) {
        kglTess_Executive e;
        RecordingReceiver r;
        ASSERT_EQ(e.AddSurface(arch.get(), 1e-6, 5e-6), 1);
        e.SetParameter(TESS_PARAM_CHORD_HEIGHT, chords[k]);
        e.SetOutput(&r);
        ASSERT_EQ(e.Tessellate(), 1);
        double worst = 0;
        // The distance from the arch, to first order: the height over it along the normal.
        for (const kglVector4& c : r.centroids)
            worst = std::max(worst,
                             std::fabs(c.z - 2 * c.x * (1 - c.x)) / std::hypot(1.0, 2 - 4 * c.x));
        EXPECT_LE(worst, chords[k]) << chords[k];
        counts[k] = r.polygons;
    }
    EXPECT_GT(counts[1], counts[0]);
}

// A side view scaled by s: x across the screen, the arch's height up it, y into it.
kglMatrix44 SideView(double s) {
    kglMatrix44 v;
    v.m[0] = s;
    v.m[5] = 0;
    v.m[6] = s;
    v.m[9] = s;
    v.m[10] = 0;
    return v;
}

// Seen from the side, the arch bends across the screen; a finer pixel tolerance or a closer
// view takes more triangles.
TEST(kglTessExecutive, PixelToleranceRefinesThroughTheView) {
    kglMatrix44 far = SideView(0.5), close = SideView(2);
    uint32_t coarse = ArchPolygons({{TESS_PARAM_PIXEL_TOLERANCE, 4}}, &far);
    EXPECT_GT(ArchPolygons({{TESS_PARAM_PIXEL_TOLERANCE, 0.5}}, &far), coarse);
    EXPECT_GT(ArchPolygons({{TESS_PARAM_PIXEL_TOLERANCE, 4}}, &close), coarse);
}

// A pixel tolerance no tessellation can meet still ends: pieces stop at the least ratio.
TEST(kglTessExecutive, UnreachableToleranceStillEnds) {
    kglMatrix44 side = SideView(1);
    uint32_t n =
        ArchPolygons({{TESS_PARAM_PIXEL_TOLERANCE, 1e-9}, {TESS_PARAM_MIN_RATIO, 0.02}}, &side);
    EXPECT_GT(n, 0u);
    EXPECT_LT(n, 20000u);
}

TEST(kglTessExecutive, ViewMatricesCombineModelViewThenProjection) {
    kglMatrix44 m, p;
    m.Translate(kglVector4(1, 0, 0, 1));
    p.Scale(kglVector4(2, 2, 2, 1));
    kglTess_Executive e;
    e.SetViewMatrices(m, p);
    e.SetViewport(2, 2);
    kglVector4 origin(0, 0, 0, 1), screen;
    e.GetData()->view.ToScreen(&origin, &screen, 1);
    EXPECT_DOUBLE_EQ(screen.x, 3);  // (0 + 1) * 2 = 2 in clip space, then (2 + 1) * 2 / 2
    EXPECT_EQ(e.GetData()->view.width, 2.0);
}

TEST(kglTessExecutive, WithoutNormalsWantedNoneArrive) {
    kglTess_Executive e;
    RecordingReceiver r;
    UnitSquare(e, r);
    r.answers[TESS_CB_NORMALS] = 0;
    ASSERT_EQ(e.Tessellate(), 1);
    EXPECT_GT(r.polygons, 0u);
    EXPECT_TRUE(r.normalZ.empty());
}

// The body is meshed as a copy that is freed after the run (or in place, still owned), so
// every run sees the same geometry.
TEST(kglTessExecutive, RunsAgainOnTheSameBody) {
    for (uint8_t inPlace : {0, 1}) {
        kglTess_Executive e;
        RecordingReceiver first, second;
        UnitSquare(e, first);
        e.SetOption(0, inPlace);
        ASSERT_EQ(e.Tessellate(), 1);
        e.SetOutput(&second);
        ASSERT_EQ(e.Tessellate(), 1);
        EXPECT_EQ(first.polygons, second.polygons) << int(inPlace);
        EXPECT_EQ(e.GetData()->ownsBody, 1);
    }
}

TEST(kglTessExecutive, WithoutAReceiverTheKitStillRuns) {
    kglTess_Executive e;
    RecordingReceiver r;
    UnitSquare(e, r);
    e.SetOutput(nullptr);
    EXPECT_EQ(e.Tessellate(), 1);
    EXPECT_TRUE(r.codes.empty());
}

TEST(kglTessExecutive, TextureCoordinatesAreNormalisedToTheFaceDomain) {
    auto desc = UnitPlaneDesc();
    desc->mshKnotsU.Clear();
    desc->mshKnotsV.Clear();
    for (double k : {2.0, 2.0, 4.0, 4.0}) desc->mshKnotsU.Append(k);
    for (double k : {10.0, 10.0, 20.0, 20.0}) desc->mshKnotsV.Append(k);
    kglNSurface s;
    ASSERT_EQ(s.SetFromSurfDesc(desc.get()), 1);
    IwBSplineSurface kit(iwContext(), &s);
    IwBrep body(iwContext());
    IwFace* face = nullptr;
    ASSERT_EQ(body.CreateFaceFromSurface(&kit, kit.GetNaturalUVDomain(), face), IW_SUCCESS);
    IwExtent2d domain = face->GetSurface()->GetNaturalUVDomain();
    ASSERT_EQ(domain.GetUInterval().GetMin(), 2.0);
    ASSERT_EQ(domain.GetVInterval().GetMax(), 20.0);

    RecordingReceiver r;
    My_PolygonOutput out(&r);
    out.SetTextureCoords(true);
    out.StartFace(face);
    std::vector<double> points(900, 0.0), uv;
    for (int i = 0; i < 300; i++) uv.insert(uv.end(), {3.0, 15.0});
    EXPECT_EQ(out.OutputPolygon(0, 300, points.data(), points.data(), uv.data(), nullptr),
              IW_SUCCESS);
    ASSERT_EQ(r.uv.size(), 300u);
    for (const kglVector2& t : r.uv) {
        EXPECT_DOUBLE_EQ(t.x, 0.5);
        EXPECT_DOUBLE_EQ(t.y, 0.5);
    }
    EXPECT_EQ(out.OutputPolygon(5, 3, points.data(), points.data(), uv.data(), nullptr),
              IW_SUCCESS);
    EXPECT_EQ(r.polygons, 1u);
}

TEST(kglTessExecutive, ZeroWidthDomainKeepsTheKitCoordinate) {
    RecordingReceiver r;
    My_PolygonOutput out(&r);
    out.SetTextureCoords(true);
    out.SetDomain(IwExtent2d(2, 10, 2, 20));
    double points[9] = {}, uv[6] = {3, 15, 3, 15, 3, 15};
    out.OutputPolygon(0, 3, points, points, uv, nullptr);
    ASSERT_EQ(r.uv.size(), 3u);
    EXPECT_EQ(r.uv[0].x, 3.0);
    EXPECT_DOUBLE_EQ(r.uv[0].y, 0.5);
}

TEST(kglTessExecutive, LeafBodyIsMadeAtTheGivenToleranceWhichIsThenRestored) {
    double before = kglGetMain()->GetTolerance();
    for (bool give : {false, true}) {
        BodyLeaf leaf;
        leaf.giveBody = give;
        kglTess_Executive e;
        EXPECT_EQ(e.SetBodyFromLeaf(&leaf, 0.02, 0.1), give ? 1 : 0);
        EXPECT_EQ(leaf.toleranceSeen, 0.02);
        EXPECT_EQ(leaf.sewingSeen, 0.1);
        EXPECT_EQ(kglGetMain()->GetTolerance(), before);
        EXPECT_EQ(e.GetData()->ownsBody, give ? 1 : 0);
    }
}

TEST(kglTessExecutive, AddSurfaceLeavesTheCallersKnots) {
    auto desc = UnitPlaneDesc();
    desc->mshKnotsU.Clear();
    for (double k : {0.0, 0.0, 2.0, 2.0}) desc->mshKnotsU.Append(k);
    kglTess_Executive e;
    ASSERT_EQ(e.AddSurface(desc.get(), 1e-6, 5e-6), 1);
    EXPECT_EQ(desc->mshKnotsU[2], 2.0);
    IwTA<IwFace*> faces;
    e.GetData()->body->GetAll(faces);
    EXPECT_EQ(faces.GetSize(), 1u);
}

TEST(kglTessExecutive, FactoryMakesAResetExecutive) {
    kglTess_Executive* e = kglNewTessExecutive();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetData()->parameters[TESS_PARAM_MIN_RATIO], 0.001);
    EXPECT_EQ(e->Tessellate(), 0);
    e->Release();
}
