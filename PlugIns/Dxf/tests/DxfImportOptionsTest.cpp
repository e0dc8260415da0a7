// The import options as "DXF.ini" stores them, and the units list of the import dialog.
#include <gtest/gtest.h>

#include <string>

#include "PlugIns/Dxf/DxfImportOptions.h"
#include "PlugIns/Dxf/tests/DxfTestConfig.h"

namespace {

// Write fills the settings file that DxfTestConfig provides, and Read returns its text. Flags
// spells the fourteen entity flags as digits by position.
class DxfOptionsFile : public ::testing::Test {
protected:
    void Write(const std::string& text) { config.WriteSettings(text); }
    std::string Read() const { return config.ReadSettings(); }
    static std::string Flags(DxfImportOptions& options)
    {
        std::string flags;
        for (int i = 0; i < 14; i++)
            flags += char('0' + *options.Flag(i));
        return flags;
    }

    DxfTestConfig config;
};

TEST_F(DxfOptionsFile, EntityKeyTurnsEachPositionOnOnlyForAOne)
{
    struct Case {
        const char* file;
        const char* flags;
        int units;
    };
    // Only a '1' turns a position on; 'x' or a space turns it off. A short value leaves the
    // remaining positions off, and characters past the fourteenth are ignored. An empty file gives
    // every flag on except the last, with units 3. Section and key names match in any case, and
    // unparsable units read as 0.
    const Case cases[] = {
        {"[ImportDXF]\r\nEntity=1\r\n", "10000000000000", 3},
        {"", "11111111111110", 3},
        {"[ImportDXF]\r\nEntity=0000000000000111111\r\nDXFUnits=9\r\n", "00000000000001", 9},
        {"[importdxf]\nentity=1x1 11111111111\ndxfunits=oops\n", "10101111111111", 0},
    };
    for (const Case& c : cases) {
        Write(c.file);
        DxfImportOptions options;
        // 77 is set first, so each case proves that Load set the units itself.
        options.units = 77;
        EXPECT_EQ(options.Load(), 1);
        EXPECT_EQ(Flags(options), c.flags) << c.file;
        EXPECT_EQ(options.units, c.units) << c.file;
    }
}

TEST_F(DxfOptionsFile, SavingWritesTheFourteenFlagsAndTheUnits)
{
    DxfImportOptions options;
    // With every flag off and units 4, the saved text is checked whole, including CRLF line ends.
    for (int i = 0; i < 14; i++)
        *options.Flag(i) = 0;
    options.units = 4;
    ASSERT_EQ(options.Save(), 1);
    EXPECT_EQ(Read(), "[ImportDXF]\r\nEntity=00000000000000\r\nDXFUnits=4\r\n");

    // arc sits at position 1 and solids3d at position 13, as the reloaded flags show.
    options.arc = options.solids3d = 1;
    ASSERT_EQ(options.Save(), 1);
    DxfImportOptions loaded;
    loaded.Load();
    EXPECT_EQ(Flags(loaded), "01000000000001");
    EXPECT_EQ(loaded.units, 4);
}

TEST(DxfImportOptions, AnEntityOtherThanSolidsMustBeChosen)
{
    DxfImportOptions options;
    for (int i = 0; i < 14; i++)
        *options.Flag(i) = 0;
    options.solids3d = 1;
    EXPECT_EQ(options.AnyEntity(), 0);
    options.mesh = 1;
    EXPECT_EQ(options.AnyEntity(), 1);
    // A position past the fourteenth gives a null pointer.
    EXPECT_EQ(options.Flag(14), nullptr);
}

TEST(DxfImportOptions, UnitsListMapsBothWays)
{
    // The dialog's list order: position i holds unit code units[i], and the two functions invert
    // each other at all ten positions.
    const int units[] = {8, 3, 9, 1, 6, 7, 10, 2, 4, 5};
    for (int i = 0; i < kDxfUnitCount; i++) {
        EXPECT_EQ(DxfUnitsAtPosition(i), units[i]);
        EXPECT_EQ(DxfPositionOfUnits(units[i]), i);
    }
    // A position outside the list falls back to code 3, while a code not in the list maps to -1.
    EXPECT_EQ(DxfUnitsAtPosition(-1), 3);
    EXPECT_EQ(DxfUnitsAtPosition(10), 3);
    EXPECT_EQ(DxfPositionOfUnits(0), -1);
    EXPECT_EQ(std::u16string(kDxfUnitNames[7]), u"Inches");
}

}  // namespace
