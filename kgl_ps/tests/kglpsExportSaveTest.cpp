// The last steps of a file export: the part file's name and form, the side file, the unit
// attribute, the turn to y-up, the assembly, the parts deleted, and a failed save.
#include <gtest/gtest.h>

#include "kgl_ps/kglpsKernel.h"
#include "kgl_ps/kglpsUtils.h"
#include "kgl_ps/tests/kglpsExportTesting.h"
#include "kits/pk/pk_part.h"

namespace {

using T = kglpsExportTesting;

// Adds a per-test scratch folder to the export fixture, plus helpers to read entities back after a
// save.
class kglpsExportSave : public kglpsExportTest {
protected:
    std::filesystem::path folder = kglpsScratchFolder(std::string("export_save_") + kglpsTestName());

    std::u16string Path(const std::string& name) const { return kglUtf8ToUtf16((folder / name).string()); }
    // True only when PK_ENTITY_is succeeds and reports the tag as a live entity. This is used to
    // see what a delete removed.
    static bool Exists(int entity)
    {
        PK_LOGICAL_t is = 0;
        return PK_ENTITY_is(entity, &is) == PK_ERROR_no_errors && is;
    }
    // Reads the string of the first "QmUserUnit" attribute. It returns "" when there is no
    // attribute, when the call fails or when no text comes back. The kernel's string is freed
    // after copying.
    static std::string UnitOf(int entity)
    {
        int attrib = kglpsFirstAttrib(entity, kglpsFindAttdef("QmUserUnit"));
        char* text = nullptr;
        if (!attrib || PK_ATTRIB_ask_string(attrib, 0, &text) != PK_ERROR_no_errors || !text)
            return "";
        std::string unit = text;
        PK_MEMORY_free(text);
        return unit;
    }
    // The smallest and largest coordinate of the body's vertices along an axis.
    static std::pair<double, double> Span(int body, int axis)
    {
        // The bounds start at opposite extremes so the first vertex sets both. A body with no
        // vertices leaves the pair at (1e300, -1e300).
        double low = 1e300, high = -1e300;
        for (const kglVector4& v : Vertices(body)) {
            // Axis 0, 1 and 2 pick x, y and z.
            const double c = axis == 0 ? v.x : axis == 1 ? v.y : v.z;
            low = std::min(low, c);
            high = std::max(high, c);
        }
        return {low, high};
    }
};

TEST_F(kglpsExportSave, NameDecidesTheFileAndItsForm)
{
    struct Case {
        const char* given;
        const char* written;  // empty: nothing saved
        const char* format;
        const char* sideFile;
    };
    // "model.ORD" and "scene.qm" get ".x_t" appended and are written as text. ".X_T" and
    // ".xmt_txt" are kept as text whatever their case, and ".x_b" is kept as binary. "part" and
    // "ab.xt" get ".X_B" appended, and their side file is the given name plus ".ordinfo". The last
    // case passes the bare name "a.xt" rather than a path, and nothing may be saved.
    const Case cases[] = {
        {"model.ORD", "model.ORD.x_t", "text", "model.ORD.x_t.ordinfo"},
        {"scene.qm", "scene.qm.x_t", "text", "scene.qm.x_t.ordinfo"},
        {"part.X_T", "part.X_T", "text", "part.X_T.ordinfo"},
        {"part.xmt_txt", "part.xmt_txt", "text", "part.xmt_txt.ordinfo"},
        {"part.x_b", "part.x_b", "binary", "part.x_b.ordinfo"},
        {"part", "part.X_B", "binary", "part.ordinfo"},
        {"ab.xt", "ab.xt.X_B", "binary", "ab.xt.ordinfo"},
        {"a.xt", "", "", ""},
    };
    kglpsExportOptions options;
    options.CreateInfoFile = 1;
    kglpsExport exporter(options);
    // Unit 3 with factor 1.0 must produce "OrdUnit=3" in the side file and a "mm" unit attribute
    // on the body.
    T::SetUnit(exporter, 3, 1.0);
    for (const Case& c : cases) {
        // The folder is recreated for each case, so the is_empty check and the file reads see only
        // that case's output.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const int body = Block(1, 1, 1);
        // Only cases that expect a file get a path inside the folder.
        const std::u16string given = *c.written ? Path(c.given) : kglUtf8ToUtf16(c.given);
        EXPECT_EQ(T::SaveParts(exporter, {body}, given.c_str()), *c.written ? 1 : 0) << c.given;
        if (!*c.written) {
            EXPECT_TRUE(std::filesystem::is_empty(folder)) << c.given;
            continue;
        }
        const std::string text = kglpsReadFile(folder / c.written);
        // The written part file must name its form in a "FORMAT=text;" or "FORMAT=binary;" field.
        EXPECT_NE(text.find(std::string("FORMAT=") + c.format + ";"), std::string::npos) << c.given;
        EXPECT_EQ(kglpsReadFile(folder / c.sideFile), "OrdUnit=3\r\n") << c.given;
        EXPECT_EQ(UnitOf(body), "mm");
    }
}

TEST_F(kglpsExportSave, SideFileHoldsTheUnitIndex)
{
    struct Case {
        int32_t unit;
        const char* line;
        const char* attribute;
    };
    // Unit 2 gives "in" and unit 0 gives "custom". Unit 11 still writes its index to the side file
    // but sets no unit attribute. The factor 0.5 does not reach the side file.
    const Case cases[] = {{2, "OrdUnit=2\r\n", "in"}, {0, "OrdUnit=0\r\n", "custom"}, {11, "OrdUnit=11\r\n", ""}};
    for (const Case& c : cases) {
        kglpsExportOptions options;
        options.CreateInfoFile = 1;
        kglpsExport exporter(options);
        T::SetUnit(exporter, c.unit, 0.5);
        const int body = Block(1, 1, 1);
        ASSERT_EQ(T::SaveParts(exporter, {body}, Path("unit.x_b").c_str()), 1);
        const std::string side = kglpsReadFile(folder / "unit.x_b.ordinfo");
        EXPECT_EQ(side, c.line);
        EXPECT_EQ(UnitOf(body), c.attribute) << c.unit;
    }
    // The last case leaves "OrdUnit=11\r\n", which is 12 bytes, so each save replaced the side
    // file rather than adding to it.
    EXPECT_EQ(kglpsReadFile(folder / "unit.x_b.ordinfo").size(), 12u);

    // Default options have CreateInfoFile at 0, so no side file may appear.
    kglpsExport noSideFile{kglpsExportOptions()};
    ASSERT_EQ(T::SaveParts(noSideFile, {Block(1, 1, 1)}, Path("plain.x_b").c_str()), 1);
    EXPECT_FALSE(std::filesystem::exists(folder / "plain.x_b.ordinfo"));
}

TEST_F(kglpsExportSave, InchesGiveAnElevenByteSideFile)
{
    kglpsExportOptions options;
    options.CreateInfoFile = 1;
    kglpsExport exporter(options);
    T::SetUnit(exporter, 2, 1.0);
    ASSERT_EQ(T::SaveParts(exporter, {Block(1, 1, 1)}, Path("inch.x_t").c_str()), 1);
    const std::string side = kglpsReadFile(folder / "inch.x_t.ordinfo");
    const std::string expected{0x4F, 0x72, 0x64, 0x55, 0x6E, 0x69, 0x74, 0x3D, 0x32, 0x0D, 0x0A};
    EXPECT_EQ(side, expected);
}

TEST_F(kglpsExportSave, AFailedSaveLeavesTheOlderFileAsItWas)
{
    // An existing file with known content, which a failed save must not touch.
    std::ofstream(folder / "keep.x_t", std::ios::binary) << "older";
    kglpsExportOptions options;
    options.CreateInfoFile = 1;
    kglpsExport exporter(options);
    // The text and the binary transmit are each made to fail once. The save returns 0, the older
    // file still reads "older", and no side file is made.
    for (const char* failing : {"PK_PART_transmit", "PK_PART_transmit_b"}) {
        PK_TEST_fail_next(failing, PK_ERROR_geometry_failed);
        EXPECT_EQ(T::SaveParts(exporter, {Block(1, 1, 1)}, Path("keep.x_t").c_str()), 0) << failing;
        EXPECT_EQ(kglpsReadFile(folder / "keep.x_t"), "older");
        EXPECT_FALSE(std::filesystem::exists(folder / "keep.x_t.ordinfo"));
    }
    // An empty part list is refused.
    EXPECT_EQ(T::SaveParts(exporter, {}, Path("keep.x_t").c_str()), 0);
    // Only keep.x_t is left, so the failed saves left no other file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

TEST_F(kglpsExportSave, RotationTurnsZUpIntoYUp)
{
    kglpsExport exporter{kglpsExportOptions()};
    // The block spans x 0..1, y 0..2 and z 0..10. Turning maps (x, y, z) to (x, z, -y), so the
    // corner (1, 2, 10) lands at (1, 10, -2), matching the expected spans below.
    const int body = Block(1, 2, 10);
    ASSERT_EQ(T::RotatePartsZToY(exporter, {body}), 1);
    struct Axis {
        int axis;
        double low, high;
    };
    for (const Axis a : {Axis{0, 0, 1}, Axis{1, 0, 10}, Axis{2, -2, 0}}) {
        auto [low, high] = Span(body, a.axis);
        EXPECT_NEAR(low, a.low, 1e-9) << a.axis;
        EXPECT_NEAR(high, a.high, 1e-9) << a.axis;
    }
    // Turning an empty list succeeds.
    EXPECT_EQ(T::RotatePartsZToY(exporter, {}), 1);
}

TEST_F(kglpsExportSave, AssembliesTurnThroughTheirInstances)
{
    kglpsExport exporter{kglpsExportOptions()};
    std::vector<int> parts{Block(1, 1, 1)};
    // MakeAssembly replaces the list with one assembly, so the turn is applied to the assembly's
    // instance and not to the body.
    ASSERT_EQ(T::MakeAssembly(exporter, parts), 1);
    ASSERT_EQ(T::RotatePartsZToY(exporter, parts), 1);
    std::vector<int> instances = List(PK_ASSEMBLY_ask_instances, parts[0]);
    ASSERT_EQ(instances.size(), 1u);
    PK_INSTANCE_sf_t sf{};
    ASSERT_EQ(PK_INSTANCE_ask(instances[0], &sf), 0);
    struct Case {
        PK_VECTOR_t model, file;
    };
    // The instance transform carries the same turn: model z goes to file y, model y to file -z,
    // and x is unchanged.
    const Case cases[] = {{{{0, 0, 1}}, {{0, 1, 0}}}, {{{0, 1, 0}}, {{0, 0, -1}}}, {{{1, 0, 0}}, {{1, 0, 0}}}};
    for (const Case& c : cases) {
        PK_VECTOR_t image{};
        ASSERT_EQ(PK_TRANSF_apply(sf.transf, &c.model, &image), 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(image.coord[i], c.file.coord[i], 1e-12);
    }
}

TEST_F(kglpsExportSave, AssemblyOfThreeBodiesCarriesTheUnitAndGoesWhole)
{
    kglpsExport exporter{kglpsExportOptions()};
    // Unit 9 must put a "cm" attribute on the assembly only, with none on its bodies or instances.
    T::SetUnit(exporter, 9, 1.0);
    std::vector<int> bodies{Block(1, 1, 1), Block(2, 1, 1), Block(3, 1, 1)};
    const char16_t* names[] = {u"First", u"Second", u"Third"};
    // Each instance is expected to carry its body's name, in the order the bodies were given.
    for (size_t i = 0; i < bodies.size(); ++i)
        kglpsUtils::SetEntityName(bodies[i], kglString(names[i]), 1);
    std::vector<int> parts = bodies;
    ASSERT_EQ(T::MakeAssembly(exporter, parts), 1);
    ASSERT_EQ(parts.size(), 1u);
    const int assembly = parts[0];
    EXPECT_EQ(kglpsClassOf(assembly), PK_CLASS_assembly);
    std::vector<int> instances = List(PK_ASSEMBLY_ask_instances, assembly);
    ASSERT_EQ(instances.size(), 3u);
    for (size_t i = 0; i < instances.size(); ++i) {
        PK_INSTANCE_sf_t sf{};
        PK_INSTANCE_ask(instances[i], &sf);
        EXPECT_EQ(sf.part, bodies[i]);
        kglString name;
        kglpsUtils::GetEntityName(instances[i], name);
        EXPECT_EQ(name, kglString(names[i]));
    }

    ASSERT_EQ(T::SaveParts(exporter, parts, Path("assembly.x_b").c_str()), 1);
    EXPECT_TRUE(std::filesystem::exists(folder / "assembly.x_b"));
    EXPECT_EQ(UnitOf(assembly), "cm");
    for (size_t i = 0; i < bodies.size(); ++i) {
        EXPECT_EQ(UnitOf(bodies[i]), "");
        EXPECT_EQ(UnitOf(instances[i]), "");
    }

    // Deleting the assembly must also remove its three bodies and their instances.
    ASSERT_EQ(T::DeleteParts(exporter, parts), 1);
    EXPECT_FALSE(Exists(assembly));
    for (size_t i = 0; i < bodies.size(); ++i) {
        EXPECT_FALSE(Exists(bodies[i]));
        EXPECT_FALSE(Exists(instances[i]));
    }
}

TEST_F(kglpsExportSave, DeletingPartsNeedsBodiesOrAnAssembly)
{
    kglpsExport exporter{kglpsExportOptions()};
    // A transform entity is neither a body nor an assembly, so DeleteParts returns 0 and leaves it
    // alive. An empty list returns 1.
    const int transf = [] {
        const PK_VECTOR_t origin{{0, 0, 0}}, axis{{0, 0, 1}};
        int t = 0;
        PK_TRANSF_create_rotation(&origin, &axis, 1.0, &t);
        return t;
    }();
    EXPECT_EQ(T::DeleteParts(exporter, {transf}), 0);
    EXPECT_TRUE(Exists(transf));
    EXPECT_EQ(T::DeleteParts(exporter, {}), 1);
}

TEST_F(kglpsExportSave, WholeModelIntoOneFileAndOutOfTheSession)
{
    AddPointMesh({{0, 0, 0}, {0, 0, 5}});
    AddPointMesh({{1, 1, 1}});
    kglpsExportOptions options;
    options.RotateZToY = 1;
    options.ExportAsAssembly = 1;
    options.CreateInfoFile = 1;
    kglpsExport exporter(options);
    *world.GetUnit() = 3;
    // Deleting a fresh block leaves a tag below everything the export creates. The loop then scans
    // 299 tags above it, where only attribute definitions and attributes may remain.
    int probe = Block(1, 1, 1);  // tags rise: everything the export made lies above it
    PK_ENTITY_delete(1, &probe);
    // The lower-case ".ord" extension also gets ".x_t" appended.
    ASSERT_EQ(exporter.Export(world, kglString(Path("model.ord").c_str())), 1);
    EXPECT_TRUE(std::filesystem::exists(folder / "model.ord.x_t"));
    EXPECT_EQ(kglpsReadFile(folder / "model.ord.x_t.ordinfo"), "OrdUnit=3\r\n");
    for (int tag = probe + 1; tag < probe + 300; ++tag)
        EXPECT_FALSE(Exists(tag) && kglpsClassOf(tag) != PK_CLASS_attdef && kglpsClassOf(tag) != PK_CLASS_attrib)
            << tag << " class " << kglpsClassOf(tag);
}

TEST_F(kglpsExportSave, SeveralLeavesIntoOneFile)
{
    // The null entry in the middle is passed over, and both counters come back 0.
    std::vector<kglLeaf*> leaves{AddPointMesh({{0, 0, 0}}), nullptr, AddPointMesh({{1, 0, 0}})};
    kglpsExport exporter{kglpsExportOptions()};
    int notConverted = -1, notValid = -1;
    ASSERT_EQ(exporter.Export(leaves, 3, 1.0, kglString(Path("two.x_b").c_str()), &notConverted, &notValid), 1);
    EXPECT_EQ(notConverted, 0);
    EXPECT_EQ(notValid, 0);
    EXPECT_TRUE(std::filesystem::exists(folder / "two.x_b"));
    // An empty leaf list is refused.
    EXPECT_EQ(exporter.Export(std::vector<kglLeaf*>{}, 3, 1.0, kglString(Path("none.x_b").c_str()), &notConverted,
                              &notValid),
              0);
    // An empty point mesh gives nothing to save, so the call returns 0 and no file is made.
    EXPECT_EQ(exporter.Export(*AddPointMesh({}), 3, 1.0, kglString(Path("empty.x_b").c_str()), nullptr), 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "empty.x_b"));
}

}  // namespace

namespace {

TEST_F(kglpsExportSave, BodiesThatFailValidationAreStillWritten)
{
    kglpsExportOptions options;
    // Requiring a solid makes a point-mesh body fail validation. The file is still written, but
    // the call returns 0 with ExportNotValid.
    options.ForceOneSolidAtLeast = 1;
    kglpsExport exporter(options);
    kglpsExport::ExportResult result = kglpsExport::ExportOK;
    EXPECT_EQ(exporter.Export(*AddPointMesh({{0, 0, 0}}), 3, 1.0, kglString(Path("points.x_b").c_str()), &result), 0);
    EXPECT_EQ(result, kglpsExport::ExportNotValid);
    EXPECT_TRUE(std::filesystem::exists(folder / "points.x_b"));

    // Into a list the same leaf fails and takes its body back.
    std::vector<int> bodies;
    // Into a list, the failing body is removed again, leaving the list empty.
    EXPECT_EQ(exporter.Export(*AddPointMesh({{0, 0, 0}}), 3, 1.0, &bodies, &result), 0);
    EXPECT_EQ(result, kglpsExport::ExportNotValid);
    EXPECT_TRUE(bodies.empty());
}

}  // namespace
