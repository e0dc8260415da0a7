// The import options and their settings file "DXF.ini".
#include "PlugIns/Dxf/DxfImportOptions.h"

#include <string>

#include "core/kglSettings.h"
#include "core/kglString.h"

namespace {

constexpr char16_t kSection[] = u"ImportDXF";
constexpr char16_t kUnitsKey[] = u"DXFUnits";

// Maps a position in the dialog's list to a world unit index. The two functions below invert each
// other over these ten entries, for example position 1 gives 3.
const int kUnitsOfPosition[kDxfUnitCount] = {8, 3, 9, 1, 6, 7, 10, 2, 4, 5};

}  // namespace

const char16_t* const kDxfUnitNames[kDxfUnitCount] = {u"Microns", u"Millimeters", u"Centimeters", u"Meters",
                                                      u"Kilometers", u"Mils", u"Microinches", u"Inches",
                                                      u"Feet", u"Miles"};

int DxfUnitsAtPosition(int position)
{
    // An out-of-range position such as -1 reads as 3.
    return position >= 0 && position < kDxfUnitCount ? kUnitsOfPosition[position] : 3;
}

int DxfPositionOfUnits(int units)
{
    // A unit that is in no entry, such as 0, gives -1.
    for (int i = 0; i < kDxfUnitCount; i++)
        if (kUnitsOfPosition[i] == units)
            return i;
    return -1;
}

const char16_t* DxfSettingsPath()
{
    // path is static, so what the returned pointer refers to stays alive after the call.
    static kglString path;
    return kglPluginSettingsPath(path, u"DXF.ini");
}

int* DxfImportOptions::Flag(int position)
{
    // The position just past the base class's switches maps to solids3d.
    return position == kSwitchCount ? &solids3d : kglPluginEntityOptions::Flag(position);
}

int DxfImportOptions::Load()
{
    LoadEntity(kSection, DxfSettingsPath(), &solids3d);
    units = kglGetPrivateProfileInt(kSection, kUnitsKey, defaultUnits, DxfSettingsPath());
    return 1;
}

int DxfImportOptions::Save()
{
    const int written = SaveEntity(kSection, DxfSettingsPath(), &solids3d);
    const std::u16string number = kglFormatWide(u"%d", units);
    // & does not short-circuit, so the units key is written even when the entity key failed.
    return written & kglWritePrivateProfileString(kSection, kUnitsKey, number.c_str(), DxfSettingsPath());
}
