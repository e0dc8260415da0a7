// The file header with its release check, the sections around the object data, and the object
// walk over files of the test writer, whole, cut short and with hostile counts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "PlugIns/Dwg/testing/DwgTestImport.h"
#include "PlugIns/Dxf/testing/DxfTestImport.h"
#include "PlugIns/Dwg/testing/DwgTestWriter.h"

namespace {

// A drawing of a model space, a layer and objects no builder reads.
DwgTestWriter SmallDrawing(const std::string& version)
{
    DwgTestWriter w(version);
    w.AddBlockHeader("*Model_Space");
    w.AddLayer("0");
    DwgBitWriter body;
    body.BL(12345);
    body.T("not an entity");
    w.AddRaw(80, body);
    w.AddRaw(47, body);  // an MLINE
    w.AddRaw(10, body);  // a vertex on its own
    return w;
}

TEST(DwgFileTest, ReleasesByTheVersionText)
{
    struct Case {
        const char* version;
        int result;
        int error;
        int release;
    } cases[] = {
        {"AC1015", 1, DWG_ERROR_NONE, 2000}, {"AC1014", 1, DWG_ERROR_NONE, 14},
        {"AC1013", 1, DWG_ERROR_NONE, 14},   {"AC1012", 1, DWG_ERROR_NONE, 13},
        {"AC1018", 0, DWG_ERROR_RELEASE, 2004}, {"AC1009", 0, DWG_ERROR_RELEASE, 11},
        {"AC1006", 0, DWG_ERROR_RELEASE, 10}, {"AC1021", 0, DWG_ERROR_RELEASE, 0},
        {"AC1024", 0, DWG_ERROR_RELEASE, 0},  {"AB1015", 0, DWG_ERROR_NOT_DWG, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        DwgTestImport t;
        t.reader.release = -1;
        EXPECT_EQ(c.result, t.Import(SmallDrawing(c.version).File()));
        EXPECT_EQ(c.error, t.reader.errorCode);
        EXPECT_EQ(c.release, t.reader.release);
        EXPECT_EQ(0u, t.ChildCount());
    }
}

TEST(DwgFileTest, TheLwpolylineTypeComesFromTheClassesOrTheRelease)
{
    for (const char* version : {"AC1012", "AC1014", "AC1015"}) {
        SCOPED_TRACE(version);
        DwgTestWriter w = SmallDrawing(version);
        w.lwpolylineClass = 503;
        DwgTestImport t;
        ASSERT_EQ(1, t.Import(w.File()));
        EXPECT_EQ(w.release == 2000 ? 77 : 503, t.reader.lwpolylineType);
        EXPECT_EQ(w.release == 2000 ? 14 : 0, t.reader.BuilderIndex(77));
        EXPECT_EQ(w.release == 2000 ? 0 : 14, t.reader.BuilderIndex(503));
    }
}

// A drawing of every entity kind: one object each (a run of two 3DFACEs makes one mesh).
std::string Sample(const char* version)
{
    DwgTestWriter w(version);
    w.AddBlockHeader("*Model_Space");
    DwgAddSampleEntities(w);
    return w.File();
}

TEST(DwgFileTest, EveryEntityKindOfEachRelease)
{
    for (const char* version : {"AC1012", "AC1014", "AC1015"}) {
        SCOPED_TRACE(version);
        DwgTestImport t;
        EXPECT_EQ(1, t.Import(Sample(version)));
        EXPECT_EQ(17u, t.ChildCount());
    }
}

TEST(DwgFileTest, WithEverySwitchOffEveryObjectIsReadAndSkipped)
{
    DwgTestImport t;
    for (int i = 0; i < 13; i++)
        *t.options.Flag(i) = 0;
    EXPECT_EQ(1, t.Import(Sample("AC1015")));
    EXPECT_EQ(0u, t.ChildCount());
}

TEST(DwgFileTest, ManyObjectsSpreadOverSeveralMapPages)
{
    DwgTestWriter w("AC1014");
    w.AddBlockHeader("*MODEL_SPACE");
    for (int i = 0; i < 2000; i++)
        w.AddLayer("L" + std::to_string(i), i % 255 + 1);
    DwgTestImport t;
    EXPECT_EQ(1, t.Import(w.File()));
}

// Every file cut short, and every byte of the file header and sections set to 0xFF, fail or
// succeed without reading outside the file or the object data.
TEST(DwgFileTest, CutAndDamagedFilesEndCleanly)
{
    const std::string file = SmallDrawing("AC1015").File();
    for (size_t n = 0; n < file.size(); n++) {
        DwgTestImport t;
        EXPECT_EQ(0, t.Import(file.substr(0, n))) << n;
    }
    for (size_t i = 0; i < file.size(); i++) {
        std::string damaged = file;
        damaged[i] = char(0xFF);
        DwgTestImport t;
        t.Import(damaged);
    }
}

}  // namespace

namespace {

// Entities that must be dropped, each followed by a good line: only the line comes out, and the
// walk goes on past the bad entity.
TEST(DwgFileTest, HostileEntitiesAreDroppedAndTheWalkGoesOn)
{
    const std::pair<const char*, std::function<void(DwgTestWriter&, uint64_t)>> cases[] = {
        {"a line at a point that is no number",
         [](DwgTestWriter& w, uint64_t layer) { w.AddLine({layer}, {std::nan(""), 0, 0}, {1, 1, 1}); }},
        {"a light polyline of 2^31 points",
         [](DwgTestWriter& w, uint64_t layer) {
             w.AddEntity(77, {layer}, [](DwgBitWriter& b) {
                 b.BS(0);
                 b.BL(0x7FFFFFFF);
             });
         }},
        {"a spline of 2^31 knots",
         [](DwgTestWriter& w, uint64_t layer) {
             w.AddEntity(36, {layer}, [](DwgBitWriter& b) {
                 b.BS(1);
                 b.BS(3);
                 b.Bits(0, 3);
                 b.BD(0);
                 b.BD(0);
                 b.BL(0x7FFFFFF0);
                 b.BL(4);
                 b.Bit(0);
             });
         }},
        {"a polygon mesh of 32767 x 32767 vertices",
         [](DwgTestWriter& w, uint64_t layer) { w.AddPolymesh({layer}, 32767, 32767, 0, 0, {{0, 0, 0}}); }},
        {"a polyface of 30000 points",
         [](DwgTestWriter& w, uint64_t layer) { w.AddPolyface({layer}, 30000, 1, {{13, {0, 0, 0}, 64}}); }},
        {"an entity of 2^31 reactors",
         [](DwgTestWriter& w, uint64_t layer) {
             // The reactor count sits in the common header: written by hand here.
             DwgBitWriter b;
             b.RL(0);
             b.H(0x500);
             b.BS(0);
             b.Bit(0);
             b.Bits(0b10, 2);
             b.BL(0x7FFFFFFF);
             w.AddRaw(19, b);
             (void)layer;
         }},
        {"an insert of a block that is not there",
         [](DwgTestWriter& w, uint64_t layer) { w.AddInsert({layer}, 0x4444, {}); }},
    };
    for (const auto& [what, add] : cases) {
        SCOPED_TRACE(what);
        DwgTestWriter w("AC1015");
        w.AddBlockHeader("*Model_Space");
        const uint64_t layer = w.AddLayer("0");
        add(w, layer);
        w.AddLine({layer}, {0, 0, 0}, {1, 0, 0});
        DwgTestImport t;
        EXPECT_EQ(1, t.Import(w.File()));
        ASSERT_EQ(1u, t.ChildCount());
        EXPECT_EQ("LINE", DxfTestImport::Name(t.Leaf(0)));
    }
}

}  // namespace
