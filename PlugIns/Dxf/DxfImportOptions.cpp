// The import options and their settings file "DXF.ini".
#include "PlugIns/Dxf/DxfImportOptions.h"

#include <string>

#include "core/kglFolders.h"
#include "core/kglSettings.h"
#include "core/kglString.h"

namespace {

constexpr char16_t kSection[] = u"ImportDXF";
constexpr char16_t kEntityKey[] = u"Entity";
constexpr char16_t kUnitsKey[] = u"DXFUnits";
// Every switch on but the solids; the key is read up to this length.
constexpr char16_t kDefaultEntity[] = u"11111111111110111111";
constexpr int kFlagCount = 14;
constexpr int kReadLength = 20;

const int kUnitsOfPosition[kDxfUnitCount] = {8, 3, 9, 1, 6, 7, 10, 2, 4, 5};

}  // namespace

const char16_t* const kDxfUnitNames[kDxfUnitCount] = {u"Microns", u"Millimeters", u"Centimeters", u"Meters",
                                                      u"Kilometers", u"Mils", u"Microinches", u"Inches",
                                                      u"Feet", u"Miles"};

int DxfUnitsAtPosition(int position)
{
    return position >= 0 && position < kDxfUnitCount ? kUnitsOfPosition[position] : 3;
}

int DxfPositionOfUnits(int units)
{
    for (int i = 0; i < kDxfUnitCount; i++)
        if (kUnitsOfPosition[i] == units)
            return i;
    return -1;
}

const char16_t* DxfSettingsPath()
{
    static kglString path;
    path.Set(kglGetFolder(KGL_FOLDER_USER_CONFIG));
    path += u"DXF.ini";
    return path.GetBuffer();
}

int* DxfImportOptions::Flag(int position)
{
    int* flags[kFlagCount] = {&polyline, &arc,   &mesh,  &circle, &face3d,     &solid,  &ellipse,
                              &trace,    &line,  &blocks, &lwpolyline, &spline, &dimension, &solids3d};
    return position >= 0 && position < kFlagCount ? flags[position] : nullptr;
}

int DxfImportOptions::Load()
{
    char16_t entity[kReadLength + 1] = {};
    kglGetPrivateProfileString(kSection, kEntityKey, kDefaultEntity, entity, kReadLength + 1, DxfSettingsPath());
    bool ended = false;
    for (int i = 0; i < kFlagCount; i++) {
        ended = ended || entity[i] == 0;
        *Flag(i) = !ended && entity[i] == u'1';
    }
    units = kglGetPrivateProfileInt(kSection, kUnitsKey, defaultUnits, DxfSettingsPath());
    return 1;
}

int DxfImportOptions::Save()
{
    std::u16string entity;
    for (int i = 0; i < kFlagCount; i++)
        entity += *Flag(i) ? u'1' : u'0';
    const int written = kglWritePrivateProfileString(kSection, kEntityKey, entity.c_str(), DxfSettingsPath());
    const std::u16string number = kglFormatWide(u"%d", units);
    return written & kglWritePrivateProfileString(kSection, kUnitsKey, number.c_str(), DxfSettingsPath());
}

int DxfImportOptions::AnyEntity() const
{
    return polyline || arc || mesh || circle || face3d || solid || trace || blocks || line || ellipse ||
           lwpolyline || spline || dimension;
}
