// The import options and their settings file "DWG.ini".
#include "PlugIns/Dwg/DwgImportOptions.h"

#include <string>

#include "core/kglFolders.h"
#include "core/kglSettings.h"
#include "core/kglString.h"

namespace {

constexpr char16_t kSection[] = u"ImportDWG";
constexpr char16_t kEntityKey[] = u"Entity";
constexpr char16_t kDefaultEntity[] = u"11111111111110111111";
constexpr int kFlagCount = 13;
constexpr int kReadLength = 20;

}  // namespace

const char16_t* DwgSettingsPath()
{
    static kglString path;
    path.Set(kglGetFolder(KGL_FOLDER_USER_CONFIG));
    path += u"DWG.ini";
    return path.GetBuffer();
}

int* DwgImportOptions::Flag(int position)
{
    int* flags[kFlagCount] = {&polyline, &arc,  &mesh,   &circle,     &face3d, &solid,    &ellipse,
                              &trace,    &line, &blocks, &lwpolyline, &spline, &dimension};
    return position >= 0 && position < kFlagCount ? flags[position] : nullptr;
}

int DwgImportOptions::Load()
{
    char16_t entity[kReadLength + 1] = {};
    kglGetPrivateProfileString(kSection, kEntityKey, kDefaultEntity, entity, kReadLength + 1, DwgSettingsPath());
    bool ended = false;
    for (int i = 0; i < kFlagCount; i++) {
        ended = ended || entity[i] == 0;
        *Flag(i) = !ended && entity[i] == u'1';
    }
    return 1;
}

int DwgImportOptions::Save()
{
    std::u16string entity;
    for (int i = 0; i < kFlagCount; i++)
        entity += *Flag(i) ? u'1' : u'0';
    return kglWritePrivateProfileString(kSection, kEntityKey, entity.c_str(), DwgSettingsPath());
}

int DwgImportOptions::AnyEntity() const
{
    return polyline || arc || mesh || circle || face3d || solid || trace || blocks || line || ellipse ||
           lwpolyline || spline || dimension;
}
