// The exporter's entry points and model walk: units and scale, hidden and selected leaves,
// point and polygon meshes, leaf matrices, leaves whose kind brings its own bodies, the
// bodies a failing entry point made, and the program's own exporter.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/kglFolders.h"
#include "core/kglSettings.h"
#include "kgl_ps/factory/kglpsMainFactories.h"
#include "kgl_ps/tests/kglpsExportTesting.h"
#include "kgl_ps/tests/kglpsImportTesting.h"
#include "kgl_ps/kglpsUtils.h"
#include "scene/kglMain.h"

namespace {

using T = kglpsExportTesting;

TEST_F(kglpsExportTest, ScaleFollowsTheUnitTable)
{
    struct Case {
        int32_t unit;
        double factor;
        int scaleToMeters;
        double scale;
    };
    // With ScaleToMeters the scale is metres per unit: unit 3 gives 0.001 and unit 5 gives
    // 1609.344. Unit 0 uses the given factor, 25.4, with or without ScaleToMeters. Without
    // ScaleToMeters it is 1.0. Units 11 and -1 give 1.0.
    const Case cases[] = {
        {3, 1.0, 1, 0.001},     {0, 25.4, 1, 25.4},      {0, 25.4, 0, 1.0},   {10, 1.0, 1, 2.54e-8},
        {1, 1.0, 1, 1.0},       {2, 1.0, 1, 0.0254},     {4, 1.0, 1, 0.3048}, {5, 1.0, 1, 1609.344},
        {6, 1.0, 1, 1000.0},    {7, 1.0, 1, 0.0000254},  {8, 1.0, 1, 1e-6},   {9, 1.0, 1, 0.01},
        {11, 1.0, 1, 1.0},      {-1, 1.0, 1, 1.0},
    };
    for (const Case& c : cases) {
        kglpsExportOptions options;
        options.ScaleToMeters = c.scaleToMeters;
        kglpsExport exporter(options);
        T::SetUnit(exporter, c.unit, c.factor);
        // The tolerance is relative to the expected scale, so 2.54e-8 is checked as tightly as
        // 1609.344.
        EXPECT_NEAR(T::Scale(exporter), c.scale, c.scale * 1e-12) << "unit " << c.unit;
    }
}

TEST_F(kglpsExportTest, HiddenLeavesGiveNoBodiesAndNoFile)
{
    AddPointMesh({{0, 0, 0}})->leafFlags |= LEAF_FLAG_HIDDEN;
    kglpsExport exporter{kglpsExportOptions()};
    std::vector<int> bodies;
    // Hidden leaves give a successful call with no bodies. A file export of the same world returns
    // 0 and writes nothing.
    EXPECT_EQ(exporter.Export(world, &bodies), 1);
    EXPECT_TRUE(bodies.empty());

    std::filesystem::path folder = kglpsScratchFolder("export_hidden");
    std::string file = (folder / "hidden.x_t").string();
    EXPECT_EQ(exporter.Export(world, kglString(kglUtf8ToUtf16(file).c_str())), 0);
    EXPECT_FALSE(std::filesystem::exists(file));

    kglpsExportOptions all;
    // With ExportHiddenEntities the same leaf yields one body.
    all.ExportHiddenEntities = 1;
    kglpsExport hiddenToo(all);
    EXPECT_EQ(hiddenToo.Export(world, &bodies), 1);
    EXPECT_EQ(bodies.size(), 1u);
}

TEST_F(kglpsExportTest, OnlyTheLeafsOwnSelectionCounts)
{
    // The selected leaf sits in an unselected group, so only the leaf's own flag can admit it.
    auto* group = new kglGroup;
    world.GetRootGroup()->AddChild(group);
    kglLeaf* selected = AddPointMesh({{1, 0, 0}}, group);
    selected->flags |= NODE_FLAG_SELECTED;
    AddPointMesh({{2, 0, 0}});  // not selected
    kglpsExportOptions options;
    options.ExportOnlySelected = 1;
    // Without scaling, the exported x stays 1.
    options.ScaleToMeters = 0;
    kglpsExport exporter(options);
    std::vector<int> bodies;
    ASSERT_EQ(exporter.Export(world, &bodies), 1);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(Vertices(bodies[0])[0].x, 1);
}

TEST_F(kglpsExportTest, PointMeshesBecomeOneBodyOfTheirPoints)
{
    kglpsExport exporter{kglpsExportOptions()};
    // Unit 3 scales millimetres to metres, so 1000 becomes 1.0 and 2000 becomes 2.0.
    kglLeaf* three = AddPointMesh({{0, 0, 0}, {1000, 0, 0}, {0, 2000, 0}});
    three->name = u"Cloud";
    std::vector<int> bodies{};
    // The result starts at a value the call must overwrite with ExportOK.
    kglpsExport::ExportResult result = kglpsExport::ExportNotSaved;
    ASSERT_EQ(exporter.Export(*three, 3, 1.0, &bodies, &result), 1);
    EXPECT_EQ(result, kglpsExport::ExportOK);
    ASSERT_EQ(bodies.size(), 1u);
    std::vector<kglVector4> vertices = Vertices(bodies[0]);
    ASSERT_EQ(vertices.size(), 3u);
    EXPECT_DOUBLE_EQ(vertices[1].x, 1.0);  // millimetres into metres
    EXPECT_DOUBLE_EQ(vertices[2].y, 2.0);
    kglString name;
    kglpsUtils::GetEntityName(bodies[0], name);
    EXPECT_EQ(name, kglString(u"Cloud"));

    // An empty point mesh succeeds but adds no body, so the list keeps its one entry.
    kglLeaf* none = AddPointMesh({});
    EXPECT_EQ(exporter.Export(*none, 3, 1.0, &bodies, &result), 1);
    EXPECT_EQ(bodies.size(), 1u);
}

TEST_F(kglpsExportTest, PolygonMeshesAreAcceptedWithoutBodies)
{
    kglpsExport exporter{kglpsExportOptions()};
    std::vector<int> bodies;
    kglpsExport::ExportResult result = kglpsExport::ExportNotSaved;
    // The call succeeds with ExportOK while adding no body.
    EXPECT_EQ(exporter.Export(*AddLeaf(8), 1, 1.0, &bodies, &result), 1);
    EXPECT_EQ(result, kglpsExport::ExportOK);
    EXPECT_TRUE(bodies.empty());
}

TEST_F(kglpsExportTest, LocalCoordinatesLeaveTheLeafMatrixOut)
{
    struct Case {
        int useLocal;
        double x;
    };
    // With local coordinates, x is 1 mm, or 0.001 m. Otherwise the translation by 10 makes it 11
    // mm, or 0.011 m. y and z are unaffected either way.
    for (const Case c : {Case{1, 0.001}, Case{0, 0.011}}) {
        kglLeaf* leaf = AddPointMesh({{1, 2, 3}});
        leaf->matrix.Translate(kglVector4(10, 0, 0));
        kglpsExportOptions options;
        options.UseLocalCoords = c.useLocal;
        kglpsExport exporter(options);
        std::vector<int> bodies;
        ASSERT_EQ(exporter.Export(*leaf, 3, 1.0, &bodies, nullptr), 1);
        ASSERT_EQ(bodies.size(), 1u);
        kglVector4 p = Vertices(bodies[0])[0];
        EXPECT_NEAR(p.x, c.x, 1e-15) << c.useLocal;
        EXPECT_NEAR(p.y, 0.002, 1e-15);
        EXPECT_NEAR(p.z, 0.003, 1e-15);
    }
}

TEST_F(kglpsExportTest, AFailingLeafTakesBackOnlyTheBodiesItMade)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The NaN coordinate makes conversion fail partway through the mesh.
    kglLeaf* leaf = AddPointMesh({{0, 0, 0}, {1, 0, 0}, {nan, 0, 0}});
    // The caller's block is in the list first. After the failure the list holds only it, and its
    // vertex count is unchanged.
    const int callers = Block(1, 1, 1);
    std::vector<int> bodies{callers};
    const int before = List(PK_BODY_ask_vertices, callers).size();
    kglpsExport exporter{kglpsExportOptions()};
    kglpsExport::ExportResult result = kglpsExport::ExportOK;
    EXPECT_EQ(exporter.Export(*leaf, 1, 1.0, &bodies, &result), 0);
    EXPECT_EQ(result, kglpsExport::ExportNotConverted);
    EXPECT_EQ(bodies, std::vector<int>{callers});
    EXPECT_EQ(int(List(PK_BODY_ask_vertices, callers).size()), before);
    // Nothing but the caller's block is left in the session.
    PK_LOGICAL_t is = 0;
    // Scans 199 tags above the caller's block, none of which may be a body.
    for (int tag = callers + 1; tag < callers + 200; ++tag) {
        PK_CLASS_t cls = 0;
        if (PK_ENTITY_is(tag, &is) == 0 && is && PK_ENTITY_ask_class(tag, &cls) == 0) {
            EXPECT_NE(cls, PK_CLASS_body) << tag;
        }
    }
}

TEST_F(kglpsExportTest, NoListOrNoSessionIsRefused)
{
    kglpsExport exporter{kglpsExportOptions()};
    kglLeaf* leaf = AddPointMesh({{0, 0, 0}});
    kglpsExport::ExportResult result = kglpsExport::ExportOK;
    // A null list is refused with ExportNoListOrSession.
    EXPECT_EQ(exporter.Export(*leaf, 1, 1.0, nullptr, &result), 0);
    EXPECT_EQ(result, kglpsExport::ExportNoListOrSession);
    // With the session stopped, both the list form and the world form are refused.
    kglpsSession::Stop();
    std::vector<int> bodies;
    EXPECT_EQ(exporter.Export(*leaf, 1, 1.0, &bodies, &result), 0);
    EXPECT_EQ(result, kglpsExport::ExportNoListOrSession);
    EXPECT_EQ(exporter.Export(world, &bodies), 0);
}

TEST_F(kglpsExportTest, SewingToleranceOfOneCallIsRestored)
{
    kglpsExportOptions options;
    options.SewGapBound = 0.25;
    kglpsExport exporter(options);
    std::vector<int> bodies;
    // This call passes its own tolerance of 7.0. Afterwards the options must hold 0.25 again.
    EXPECT_EQ(exporter.Export(*AddPointMesh({{0, 0, 0}}), 1, 1.0, 7.0, &bodies, nullptr), 1);
    EXPECT_EQ(T::Options(exporter).SewGapBound, 0.25);
    EXPECT_EQ(exporter.SetCheckGeomBody(0), 1);
    EXPECT_EQ(exporter.GetCheckGeomBody(), 0);
}

TEST_F(kglpsExportTest, AnExporterThatDidNotStartTheSessionLeavesItRunning)
{
    { kglpsExport exporter{kglpsExportOptions()}; }
    EXPECT_TRUE(kglpsSession::Started());
    PK_LOGICAL_t running = 0;
    PK_SESSION_is_running(&running);
    EXPECT_TRUE(running);
}

// A leaf kind that keeps bodies of its own and hands copies over, moved by the matrix given.
class BodiesKernel final : public kglLeafKernel {
public:
    explicit BodiesKernel(int body) : body(body) {}
    // Release deletes the kernel itself, and the kind query answers 1. On message 86 it records
    // whether a was nonzero, copies its body and returns a new int[2] holding 1 and the copy's
    // tag.
    intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) override
    {
        switch (message) {
        case LK_MSG_RELEASE:
            delete this;
            return 0;
        case LK_MSG_GET_KIND:
            return 1;
        case 86: {
            matrices.push_back(a != 0);
            int copy = 0;
            PK_ENTITY_copy(body, &copy);
            return kglMsgArg(new int[2]{1, copy});
        }
        default:
            return DefaultProc(message, a, b);
        }
    }
    int body;
    std::vector<bool> matrices;
};

TEST_F(kglpsExportTest, KindsHandOverTheirOwnBodiesWhenDescriptionsAreNotUsed)
{
    const int own = Block(1, 1, 1);
    // The source face carries a description index of 4, which must not survive onto the exported
    // copy.
    kglpsUtils::SetDescIdxAttribute(List(PK_BODY_ask_faces, own)[0], 4, 0);
    kglLeaf* leaf = AddLeaf(1);
    // The leaf's former kernel is released before it is replaced.
    leaf->kernel->Send(LK_MSG_RELEASE);
    auto* kernel = new BodiesKernel(own);
    leaf->kernel = kernel;
    leaf->kindId = 1;
    leaf->name = u"Own";
    // With colorByLayer at 0 the leaf's own red colour is the one expected on the body.
    leaf->colorByLayer = 0;
    leaf->color = kglVector4(1, 0, 0, 1);

    kglpsExportOptions options;
    // Turning off CreateBodiesFromDescs makes the exporter take the bodies the kind hands over.
    options.CreateBodiesFromDescs = 0;
    options.PSBOutputPreproc = 1;
    kglpsExport exporter(options);
    std::vector<int> bodies;
    ASSERT_EQ(exporter.Export(*leaf, 1, 1.0, &bodies, nullptr), 1);
    ASSERT_EQ(bodies.size(), 1u);
    // Exactly one request was made, and it came with a nonzero matrix argument.
    EXPECT_EQ(kernel->matrices, std::vector<bool>{true});
    kglString name;
    kglpsUtils::GetEntityName(bodies[0], name);
    EXPECT_EQ(name, kglString(u"Own"));
    kglVector4 colour;
    EXPECT_EQ(kglpsUtils::GetEntityColor(bodies[0], colour), 1);
    EXPECT_EQ(colour.x, 1);
    for (int face : List(PK_BODY_ask_faces, bodies[0]))
        EXPECT_EQ(kglpsUtils::GetDescIdxAttribute(face), ~0u) << "the index the source carried is gone";
    double volume = 0;
    PK_TOPOL_eval_mass_props(bodies[0], &volume);
    // At unit 1 the unit cube keeps a volume of 1.
    EXPECT_NEAR(volume, 1.0, 1e-9);
}

}  // namespace

// The program's object factory makes its importer and exporter with the program's options over
// its settings file, starting the kernel session for the whole run.
TEST(kglpsProgramBridge, ObjectFactoryMakesImporterAndExporterFromTheSettings)
{
    ASSERT_TRUE(kglPsFactoriesNamed);  // as the program's start keeps the bridge's entries
    // The environment is swapped so the settings file lives in a scratch folder. It is restored at
    // the end.
    const kglEnvironment saved = kglGetEnvironment();
    kglEnvironment scratch = saved;
    scratch.localData = kglString(kglUtf8ToUtf16(kglpsScratchFolder("program_settings").string()).c_str());
    kglSetEnvironment(scratch);
    const std::u16string settings = kglGetFolder(KGL_FOLDER_SETTINGS);
    std::filesystem::create_directories(std::filesystem::path(kglUtf16ToUtf8(settings)).parent_path());
    // Only these two keys are written, so every other value checked below comes from the program's
    // own options rather than from the file.
    kglWritePrivateProfileString(u"Export", u"MergeEdgesAlsoClosed", u"1", settings.c_str());
    kglWritePrivateProfileString(u"Import", u"KeepFailedDescs", u"1", settings.c_str());
    {
        // The session runs while kglMain lives and must be stopped once it is destroyed.
        kglMain main;
        ASSERT_NE(main.psImport, nullptr);
        const kglpsImportOptions& imports = kglpsImportTesting::Options(*main.psImport);
        EXPECT_EQ(imports.SetDescIdAttrs, 1);
        EXPECT_EQ(imports.SetTagsOnDescs, 1);
        EXPECT_EQ(imports.KeepFailedDescs, 1);
        ASSERT_NE(main.psExport, nullptr);
        EXPECT_TRUE(kglpsSession::Started());
        kglpsExportOptions& options = kglpsExportTesting::Options(*main.psExport);
        // These values differ from the record defaults in the options table, so they show the
        // program's own options taking effect.
        EXPECT_EQ(options.SewGapBound, -5.0);
        EXPECT_EQ(options.UseLocalCoords, 1);
        EXPECT_EQ(options.ExportHiddenEntities, 1);
        EXPECT_EQ(options.SetDescIdAttrs, 1);
        EXPECT_EQ(options.SetTagsOnDescs, 1);
        EXPECT_EQ(options.MergeEdgesAlsoClosed, 1);
        EXPECT_EQ(options.ExportCurves, 1);
    }
    EXPECT_FALSE(kglpsSession::Started());
    kglSetEnvironment(saved);
}

namespace {

TEST_F(kglpsExportTest, FileLogOpensTheExportLogInTheLogFolder)
{
    const std::filesystem::path logs = kglUtf16ToUtf8(kglGetFolder(KGL_FOLDER_LOGS));
    const std::filesystem::path log = logs / "GavrinExportLog.txt";
    std::filesystem::create_directories(logs);
    // Opening the log must empty it, so the earlier text must be gone.
    std::ofstream(log) << "an earlier export";
    kglpsExportOptions options;
    options.FileLog = 1;
    { kglpsExport exporter(options); }
    EXPECT_TRUE(std::filesystem::exists(log));
    EXPECT_EQ(kglpsReadFile(log), "");

    // A log that cannot be opened leaves the exporter working.
    std::filesystem::remove(log);
    // A directory at the log path makes opening the log fail. The export must still return 1.
    std::filesystem::create_directory(log);
    kglpsExport exporter(options);
    std::vector<int> bodies;
    EXPECT_EQ(exporter.Export(*AddPointMesh({{0, 0, 0}}), 1, 1.0, &bodies, nullptr), 1);
    // Removes the directory so later tests can create the log again.
    std::filesystem::remove(log);
}

}  // namespace
