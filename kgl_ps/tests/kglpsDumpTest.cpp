// Diagnostic dumps: the log file of the importer and exporter, the debug-log dumps of bodies
// and tracking, and the bulletin board.
#include "core/kglFolders.h"
#include "kgl_ps/kglpsDump.h"
#include "kgl_ps/kglpsUtils.h"
#include "kgl_ps/tests/kglpsTestSession.h"
#include "scene/kglLeaf.h"

namespace {

using KglpsDump = kglpsSessionTest;

std::filesystem::path LogPath()
{
    // The folder string and the file name are joined by plain string append, not by a path join,
    // so the folder must end in a separator.
    return kglString(kglGetFolder(KGL_FOLDER_LOGS)).ToUtf8() + "debug.log";
}

// What the call adds to the debug log.
template <class Fn>
std::string Logged(Fn fn)
{
    // If the log does not exist yet, everything read after fn counts as new. This depends on the
    // log only ever growing.
    std::error_code error;
    auto before = std::filesystem::file_size(LogPath(), error);
    if (error)
        before = 0;
    fn();
    return kglpsReadFile(LogPath()).substr(size_t(before));
}

class DumpFile : public KglpsDump {
protected:
    void SetUp() override
    {
        KglpsDump::SetUp();
        // Each test gets a scratch folder named after itself, so no two tests write the same dump
        // file.
        path = kglpsScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()) / "dump.txt";
        dump.Init(path.c_str(), 0);
    }
    std::string Text() { return kglpsReadFile(path); }

    std::filesystem::path path;
    kglpsDump dump;
};

TEST_F(DumpFile, NullCurveAndNullSurface)
{
    EXPECT_EQ(Logged([&] { dump.OutputCurve(0, PK_INTERVAL_t{{0, 1}}); }), "");  // the file only
    EXPECT_EQ(Text(), "PK_CURVE_t\n\tPK_ENTITY_null");
    dump.OutputSurf(0, PK_UVBOX_t{});
    EXPECT_EQ(Text(), "PK_CURVE_t\n\tPK_ENTITY_nullPK_SURF_t\n\tPK_ENTITY_null");
}

TEST_F(DumpFile, LineCurveWithItsPointAndDirection)
{
    int body = 0, line = 0;
    ASSERT_EQ(kglpsUtils::CreateLineBody(kglVector4(1, 2, 3), kglVector4(1, 2, 5), &body, &line), 1);
    dump.OutputCurve(line, PK_INTERVAL_t{{0, 2}});
    EXPECT_EQ(Text(),
              "PK_CURVE_t\n\tinterval:\t[0.000000, 2.000000]\n\tclass:\tPK_CLASS_line\n"
              "\tpoint:\t[1.000000, 2.000000, 3.000000]\n\tdirection:\t[0.000000, 0.000000, 1.000000]\n");
}

TEST_F(DumpFile, PartsSummaryCountsBodiesByType)
{
    int wire = 0;
    kglpsUtils::CreateLineBody(kglVector4(0, 0, 0), kglVector4(1, 0, 0), &wire, nullptr);
    dump.OutputPartsStats({Block(1, 1, 1), Block(2, 1, 1), wire});
    std::string text = Text();
    // The solid blocks have six faces each, so two of them give the 12 total faces.
    for (const char* line : {"------------- Parts summary\n\n3 parts\n", "\t0 assemblies\n", "\t3 bodies\n",
                             "\t1 wire bodies\n", "\t0 sheet bodies\n\t0 total faces\n",
                             "\t2 solid bodies\n\t12 total faces\n", "\t0 general bodies\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST_F(DumpFile, LongFormatsAreRefusedAndIndentStopsAtZero)
{
    std::string format(2049, 'x');
    dump.Outputv("%s", format.c_str());  // a long result is cut, not refused
    dump.IndentLess();
    // Here the 2049-character string is the format itself, and that is refused with an error line
    // instead of being cut.
    dump.Outputv(format.c_str());
    dump.IndentMore();
    dump.Output("in\n");
    EXPECT_EQ(Text(), std::string(2048, 'x') + "DUMP ERROR: STRING TOO LONG\n\tin\n");
}

TEST_F(DumpFile, BCurveRecordFields)
{
    double vertices[] = {0, 0, 0, 1, 1, 0};
    int mult[] = {2, 2};
    double knots[] = {0, 1};
    PK_BCURVE_sf_t sf{1, 2, 3, 0, vertices, PK_BCURVE_form_polyline_c, 2, mult, knots,
                      PK_knot_unset_c, 0, 0, PK_self_intersect_false_c};
    int curve = 0;
    ASSERT_EQ(PK_BCURVE_create(&sf, &curve), 0);
    dump.OutputBCurve(curve);
    std::string text = Text();
    for (const char* line : {"PK_BCURVE_t\n\tPK_BCURVE_sf_t\n\t\tdegree:\t1\n", "\t\tvertices:\n\t\t\t[0]\t0.000000\n",
                             "\t\t\t[3]\t1.000000\n", "\t\tform:\tPK_BCURVE_form_polyline_c\n",
                             "\t\tknots multiplicities:\n\t\t\t[0]\t2\n", "\t\tis_rational:\tfalse\n",
                             "\t\tself_intersecting:\tPK_self_intersect_false_c\n\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // A block is not a B-curve, so its record holds the ask error in place of the fields.
    dump.OutputBCurve(Block(1, 1, 1));
    EXPECT_NE(Text().find("PK_BCURVE_t\n\tPK_BCURVE_ask error\n"), std::string::npos);
}

TEST_F(KglpsDump, EchoGoesToTheDebugLog)
{
    kglpsDump dump;
    dump.IndentMore();
    // A dump that was never given a file writes to the debug log, with the indent in front and
    // CRLF line endings.
    EXPECT_EQ(Logged([&] { dump.Outputv("%d parts\n", 3); }), "\t3 parts\r\n");
}

TEST_F(KglpsDump, SilentWithoutOutputs)
{
    std::filesystem::path path = kglpsScratchFolder("silent") / "dump.txt";
    kglpsDump dump;
    // With no file and no echo, nothing is written anywhere.
    dump.Init(0);
    std::string logged = Logged([&] { dump.Output("nothing\n"); });
    EXPECT_EQ(logged, "");
    EXPECT_FALSE(std::filesystem::exists(path));
    dump.Init((path.parent_path() / "no" / "such" / "folder.txt").c_str(), 0);
    dump.Output("lost\n");  // an unopenable file is no failure of the caller
}

TEST_F(KglpsDump, BodyDumpListsFacesWithTheirIds)
{
    kglLeaf leaf;
    int box = Block(1, 1, 1);
    kglpsUtils::RealizeBodiesFID(&box, 1, &leaf);
    std::string logged = Logged([&] { kglpsUtils::Dump_Body(box, 2); });
    // Position 0 means the body's header is the first thing written.
    EXPECT_EQ(logged.find("  [Dump_Body] Body = " + std::to_string(box) + " SHEET/SOLID\r\n"), 0u);
    EXPECT_NE(logged.find("     Face "), std::string::npos);
    EXPECT_NE(logged.find("        Surf "), std::string::npos);
    EXPECT_NE(logged.find("Loop #"), std::string::npos);
    EXPECT_NE(logged.find(", c }\r\n"), std::string::npos);  // face number 12 in hexadecimal

    int wire = 0;
    kglpsUtils::CreateLineBody(kglVector4(0, 0, 0), kglVector4(1, 0, 0), &wire, nullptr);
    logged = Logged([&] { kglpsUtils::Dump_Body(wire, 0); });
    EXPECT_NE(logged.find(" WIRE\r\n   Edge "), std::string::npos);
}

TEST_F(KglpsDump, BulletinBoardRecordsWhileOn)
{
    // The board records only while it is enabled.
    kglpsUtils::BBEnable(1);
    int a = Block(1, 1, 1);
    // The reset drops the creation of a, so the listing shows only the work done after it.
    kglpsUtils::BBReset();  // empties the board
    int b = Block(0.5, 2, 0.5, 0.25, -0.5, 0.25);
    PK_BODY_boolean_o_t options{1, PK_boolean_unite_c, 0};
    ASSERT_EQ(PK_BODY_boolean_2(a, 1, &b, &options, nullptr), 0);
    std::string logged = Logged([] { kglpsUtils::BBOutput(); });
    EXPECT_EQ(logged.find("Bulletin Board:\r\n    #    entity  event           class   FID\r\n"), 0u);
    EXPECT_NE(logged.find("           split   face"), std::string::npos);
    EXPECT_NE(logged.find("          create   face"), std::string::npos);
    EXPECT_NE(logged.find("          delete       "), std::string::npos);  // the consumed body
    kglpsUtils::BBEnable(0);
    Block(1, 1, 1);
    logged = Logged([] { kglpsUtils::BBOutput(); });
    // With the board off, creating a block adds no rows, and only the header is printed.
    EXPECT_EQ(logged, "Bulletin Board:\r\n    #    entity  event           class   FID\r\n");
}

TEST_F(KglpsDump, TrackingDumpNamesRecordsAndEntities)
{
    int box = Block(1, 1, 1);
    std::vector<int> faces = List(PK_BODY_ask_faces, box);
    // The feature id is printed in hexadecimal as "1f". The other face has none, so it prints
    // empty braces.
    kglpsUtils::SetEntityFID(faces[0], kglFeatureID{0x1f});
    PK_TOPOL_track_record_t record{PK_TOPOL_track_split_c, 1, &faces[0], 1, &faces[1]};
    PK_TOPOL_track_r_t tracking{1, &record};
    std::string logged = Logged([&] { kglpsUtils::Dump_Tracking(tracking); });
    EXPECT_EQ(logged, "[Dump_Tracking]\r\n   [0] split\r\n      face " + std::to_string(faces[0]) +
                          " { 1f }\r\n   >>\r\n      face " + std::to_string(faces[1]) + " {  }\r\n\r\n");
}

}  // namespace
