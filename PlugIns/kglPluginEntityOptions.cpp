// Reading and writing the "Entity" key of the drawing plug-ins' settings files.
#include "PlugIns/kglPluginEntityOptions.h"

#include <string>

#include "core/kglFolders.h"
#include "core/kglSettings.h"
#include "core/kglString.h"

namespace {

constexpr char16_t kEntityKey[] = u"Entity";
// Every switch on but the one after the thirteen; the key is read up to this length.
constexpr char16_t kDefaultEntity[] = u"11111111111110111111";
// The buffer takes 20 characters and the terminator, the length of kDefaultEntity.
constexpr int kReadLength = 20;

}  // namespace

// The result points into path's buffer and is valid only while path lives unchanged.
const char16_t* kglPluginSettingsPath(kglString& path, const char16_t* name)
{
    path.Set(kglGetFolder(KGL_FOLDER_USER_CONFIG));
    path += name;
    return path.GetBuffer();
}

int* kglPluginEntityOptions::Flag(int position)
{
    // The key's order is this table, not the declaration order of the fields.
    int* flags[kSwitchCount] = {&polyline, &arc,  &mesh,   &circle,     &face3d, &solid,    &ellipse,
                                &trace,    &line, &blocks, &lwpolyline, &spline, &dimension};
    return position >= 0 && position < kSwitchCount ? flags[position] : nullptr;
}

void kglPluginEntityOptions::LoadEntity(const char16_t* section, const char16_t* file, int* extra)
{
    char16_t entity[kReadLength + 1] = {};
    // Without the key all thirteen switches come on and extra off, as kDefaultEntity's fourteenth
    // character is '0'.
    kglGetPrivateProfileString(section, kEntityKey, kDefaultEntity, entity, kReadLength + 1, file);
    const int count = extra ? kSwitchCount + 1 : kSwitchCount;
    bool ended = false;
    for (int i = 0; i < count; i++) {
        // Once the string ends, every later switch is off: "1" turns on polyline alone. Any
        // character other than '1' also counts as off.
        ended = ended || entity[i] == 0;
        *(i < kSwitchCount ? Flag(i) : extra) = !ended && entity[i] == u'1';
    }
}

int kglPluginEntityOptions::SaveEntity(const char16_t* section, const char16_t* file, const int* extra)
{
    std::u16string entity;
    for (int i = 0; i < kSwitchCount; i++)
        entity += *Flag(i) ? u'1' : u'0';
    if (extra)
        entity += *extra ? u'1' : u'0';
    return kglWritePrivateProfileString(section, kEntityKey, entity.c_str(), file);
}

int kglPluginEntityOptions::AnyEntity() const
{
    // The extra switch does not count, so a choice with only it on counts as none.
    return polyline || arc || mesh || circle || face3d || solid || trace || blocks || line || ellipse ||
           lwpolyline || spline || dimension;
}
