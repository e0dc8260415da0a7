// The export options: their defaults, and the "Export" section read over them and written.
#include <gtest/gtest.h>

#include <fstream>

#include "core/kglSettings.h"
#include "kgl_ps/kglpsExportOptions.h"
#include "kgl_ps/tests/kglpsTestSession.h"

namespace {

using Options = kglpsExportOptions;

// Pairs a pointer to one int32_t member of the options with the default that member must have, so
// each test can walk every integer field through one table.
struct IntDefault {
    int32_t Options::*field;
    int32_t value;
};
// The table holds 29 entries, and the defaults test checks that count. SewGapBound is the one
// field kept outside the table because it is a double.
const IntDefault kIntDefaults[] = {
    {&Options::FileLog, 0},           {&Options::DebugLog, 0},
    {&Options::ExportOnlySelected, 0}, {&Options::ExportHiddenEntities, 0},
    {&Options::ScaleToMeters, 1},     {&Options::UseLocalCoords, 0},
    {&Options::ExportCurves, 1},      {&Options::ExportSurfaces, 1},
    {&Options::ExportPolyMeshes, 1},  {&Options::ExportPointMeshes, 1},
    {&Options::ExportColors, 1},      {&Options::SewBodies, 1},
    {&Options::CreateBodiesFromDescs, 1}, {&Options::PSBOutputPreproc, 0},
    {&Options::HealBodies, 1},        {&Options::ForceRepairOnHealing, 1},
    {&Options::RepairFaultyEntities, 1}, {&Options::AcceptFaultyEntities, 1},
    {&Options::ForceOneSolidAtLeast, 0}, {&Options::ForceExactlyOneSolid, 0},
    {&Options::RotateZToY, 0},        {&Options::ExportAsAssembly, 0},
    {&Options::SetDescIdAttrs, 0},    {&Options::SetTagsOnDescs, 0},
    {&Options::MergeEdgesAlsoClosed, 0}, {&Options::CheckGeomBody, 1},
    {&Options::SetUnicodeNames, 1},   {&Options::TransmitVersion, 0},
    {&Options::CreateInfoFile, 0},
};

// Every integer field set to a value of its own, so a field read into another shows.
Options Distinct()
{
    Options options;
    // Values start at 100 and rise by one per entry, so FileLog gets 100 and CreateInfoFile, the
    // 29th entry, gets 128. A key loaded into the wrong member then shows up as a value out of
    // place.
    int32_t value = 100;
    for (const IntDefault& d : kIntDefaults)
        options.*d.field = value++;
    // 0.125 differs from the 0.0 default and is exact in binary, so EXPECT_EQ can compare it
    // without a tolerance.
    options.SewGapBound = 0.125;
    return options;
}

class ExportOptions : public ::testing::Test {
protected:
    // The folder is named after the running test, so files from one test never meet another's.
    std::filesystem::path folder = kglpsScratchFolder(std::string("export_options_") + kglpsTestName());
    kglString file = kglString(kglUtf8ToUtf16((folder / "export.ini").string()).c_str());

    // Binary mode keeps the "\r\n" the cases write byte for byte.
    void Write(const std::string& text) { std::ofstream(folder / "export.ini", std::ios::binary) << text; }
};

TEST_F(ExportOptions, DefaultsFollowTheTable)
{
    Options options;
    for (const IntDefault& d : kIntDefaults)
        EXPECT_EQ(options.*d.field, d.value) << &d - kIntDefaults;
    EXPECT_EQ(options.SewGapBound, 0.0);
    EXPECT_EQ(sizeof kIntDefaults / sizeof kIntDefaults[0], 29u);
    EXPECT_EQ(Options::strINI_Export, kglString(u"Export"));
    EXPECT_EQ(Options::strINI_SewGapBound, kglString(u"SewGapBound"));
    EXPECT_EQ(Options::strINI_PSBOutputPreproc, kglString(u"PSBOutputPreproc"));
}

TEST_F(ExportOptions, LoadChangesOnlyTheKeysTheFileHolds)
{
    struct Case {
        const char* value;
        double bound;
    };
    // A value that parses replaces the bound. "abc" and an empty value leave the 0.125 from
    // Distinct. "0.0005mm" keeps only its leading number, 0.0005.
    const Case cases[] = {{"-2.5", -2.5}, {"abc", 0.125}, {"0.0005mm", 0.0005}, {"", 0.125}};
    for (const Case& c : cases) {
        Write(std::string("[Export]\r\nSewGapBound=") + c.value + "\r\n");
        Options options = Distinct();
        EXPECT_EQ(options.Load(file), 1);
        EXPECT_EQ(options.SewGapBound, c.bound) << c.value;
        // The file holds only SewGapBound, so every integer field must still match a fresh
        // Distinct record.
        const Options before = Distinct();
        for (const IntDefault& d : kIntDefaults)
            EXPECT_EQ(options.*d.field, before.*d.field) << c.value << " field " << &d - kIntDefaults;
    }
}

TEST_F(ExportOptions, MissingFileLeavesTheRecord)
{
    Options options = Distinct();
    // A file that does not exist still makes Load return 1, and every field stays as it was.
    EXPECT_EQ(options.Load(kglString(u"/nonexistent/folder/export.ini")), 1);
    EXPECT_EQ(options.SewGapBound, 0.125);
    EXPECT_EQ(options.CreateInfoFile, Distinct().CreateInfoFile);
}

TEST_F(ExportOptions, SaveWritesTwentyNineKeysThatLoadGivesBack)
{
    Options saved = Distinct();
    // The value is written with six significant digits, giving "-1.23457", and it loads back as
    // that rounded number.
    saved.SewGapBound = -1.23456789;
    // With CheckGeomBody at 0, its key is left out of the text, so Save writes 29 keys and none of
    // them is CheckGeomBody.
    saved.CheckGeomBody = 0;
    saved.TransmitVersion = -7;
    EXPECT_EQ(saved.Save(file), 1);

    std::string text = kglpsReadFile(folder / "export.ini");
    // Each written key holds exactly one '=', so this counts keys.
    EXPECT_EQ(std::count(text.begin(), text.end(), '='), 29);
    EXPECT_EQ(text.find("CheckGeomBody"), std::string::npos);
    EXPECT_NE(text.find("SewGapBound=-1.23457\r\n"), std::string::npos);
    EXPECT_NE(text.find("TransmitVersion=-7\r\n"), std::string::npos);

    Options loaded;
    // The file has no CheckGeomBody key, so Load leaves this field alone. Starting it at the saved
    // 0 lets the loop compare every entry.
    loaded.CheckGeomBody = 0;
    loaded.Load(file);
    for (const IntDefault& d : kIntDefaults)
        EXPECT_EQ(loaded.*d.field, saved.*d.field) << &d - kIntDefaults;
    EXPECT_EQ(loaded.SewGapBound, -1.23457);
}

TEST_F(ExportOptions, AssignmentCopiesTheWholeRecord)
{
    Options copy;
    copy = Distinct();
    for (const IntDefault& d : kIntDefaults)
        EXPECT_EQ(copy.*d.field, Distinct().*d.field);
    EXPECT_EQ(copy.SewGapBound, 0.125);
}

}  // namespace
