// Solids the engine makes (cut cylinders, cones, tori and spheres, a block with a hole) taken
// into surface leaves and exported again: the same closed solid comes back, and a face or a seam
// that cannot be made says so instead of handing back part of the body as the whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/kglFolders.h"
#include "kgl_ps/kglpsExporter.h"
#include "kgl_ps/kglpsKernel.h"
#include "kgl_ps/tests/kglpsImportTesting.h"
#include "kits/pk/testing/pk_shape_testing.h"
#include "nurbs/kglNSurface.h"

namespace {

using pk_testing::EngineShape;
using Testing = kglpsImportTesting;

constexpr EngineShape kShapes[] = {EngineShape::CylinderWedge, EngineShape::Cone,          EngineShape::CutTorus,
                                   EngineShape::CutSphere,     EngineShape::Sphere,        EngineShape::Torus,
                                   EngineShape::BlockWithHole, EngineShape::Bracket};

class kglpsRoundTripTest : public kglpsImportTest {
protected:
    void SetUp() override
    {
        kglpsImportTest::SetUp();
        kglGetMainFactories().newNSurface = [] { return new kglNSurface; };
        importer = std::make_unique<kglpsImport>(kglpsImportOptions());
        exporter = std::make_unique<kglpsExport>(kglpsExportOptions());
        Testing::SetScale(*importer, 1, 0);
    }
    void TearDown() override
    {
        importer.reset();
        exporter.reset();
        kglpsImportTest::TearDown();
    }
    static double Volume(int body)
    {
        double volume = 0;
        EXPECT_EQ(PK_TOPOL_eval_mass_props(body, &volume), PK_ERROR_no_errors);
        return volume;
    }
    // What the debug log gained since the mark.
    static std::string LogSince(std::uintmax_t mark) { return kglpsReadFile(LogPath()).substr(size_t(mark)); }
    static std::uintmax_t LogMark()
    {
        std::error_code error;
        return std::filesystem::exists(LogPath()) ? std::filesystem::file_size(LogPath(), error) : 0;
    }
    static std::filesystem::path LogPath()
    {
        return std::filesystem::path(kglString(kglGetFolder(KGL_FOLDER_LOGS)).ToUtf8()) / "debug.log";
    }

    std::unique_ptr<kglpsImport> importer;
    std::unique_ptr<kglpsExport> exporter;
};

TEST_F(kglpsRoundTripTest, SolidsComeBackClosedWithTheirVolumeAndFaces)
{
    for (EngineShape shape : kShapes) {
        const int body = pk_testing::EngineBody(shape);
        ASSERT_NE(body, 0) << int(shape);
        const size_t faces = List(PK_BODY_ask_faces, body).size();
        kglTestNurbsLeaf surface(kglTestNurbsSurfKind);
        ASSERT_EQ(Testing::ImportBody(*importer, body, surface.leaf), 1) << int(shape);
        EXPECT_EQ(surface.Kernel()->surfaces.GetList()->GetCount(), faces) << int(shape);

        std::vector<int> bodies;
        kglpsExport::ExportResult result{};
        EXPECT_EQ(exporter->Export(*surface.leaf, 1, 1.0, &bodies, &result), 1) << int(shape) << " result " << result;
        ASSERT_EQ(bodies.size(), 1u) << int(shape);
        PK_TOKEN_t type = 0;
        ASSERT_EQ(PK_BODY_ask_type(bodies[0], &type), PK_ERROR_no_errors);
        EXPECT_EQ(type, PK_BODY_type_solid_c) << int(shape);
        EXPECT_NEAR(Volume(bodies[0]), Volume(body), Volume(body) * 1e-6) << int(shape);
        EXPECT_EQ(List(PK_BODY_ask_faces, bodies[0]).size(), faces) << int(shape);
    }
}

// A face refused at every tolerance: the body comes in without it and the import says which.
TEST_F(kglpsRoundTripTest, AFaceThatCannotBeConvertedFailsTheImportAndIsNamed)
{
    const int body = pk_testing::EngineBody(EngineShape::BlockWithHole);
    const std::vector<int> faces = List(PK_BODY_ask_faces, body);
    kglTestNurbsLeaf surface(kglTestNurbsSurfKind);
    const auto mark = LogMark();
    for (int i = 0; i < 4; ++i)
        PK_TEST_fail_next("PK_FACE_output_surf_trimmed", PK_ERROR_cant_make_bspline);
    EXPECT_EQ(importer->Import(std::vector<int>{body}, 1, 0, surface.leaf), 0);
    EXPECT_EQ(surface.Kernel()->surfaces.GetList()->GetCount(), faces.size() - 1);
    EXPECT_NE(LogSince(mark).find("face " + std::to_string(faces[0]) + " not converted"), std::string::npos);
}

// Sheets whose sewing fails stay open where they meet: the export says the leaf was not made and
// hands back none of it.
TEST_F(kglpsRoundTripTest, AnExportLeftOpenIsReported)
{
    const int body = pk_testing::EngineBody(EngineShape::CylinderWedge);
    kglTestNurbsLeaf surface(kglTestNurbsSurfKind);
    ASSERT_EQ(Testing::ImportBody(*importer, body, surface.leaf), 1);
    const auto mark = LogMark();
    PK_TEST_fail_next("PK_BODY_sew_bodies", PK_ERROR_sew_failed);
    std::vector<int> bodies;
    kglpsExport::ExportResult result{};
    EXPECT_EQ(exporter->Export(*surface.leaf, 1, 1.0, &bodies, &result), 0);
    EXPECT_EQ(result, kglpsExport::ExportNotConverted);
    EXPECT_TRUE(bodies.empty());
    EXPECT_NE(LogSince(mark).find("left open"), std::string::npos);
}

}  // namespace
