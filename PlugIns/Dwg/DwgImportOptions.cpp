// The import options and their settings file "DWG.ini".
#include "PlugIns/Dwg/DwgImportOptions.h"

#include "core/kglString.h"

namespace {

constexpr char16_t kSection[] = u"ImportDWG";

}  // namespace

const char16_t* DwgSettingsPath()
{
    static kglString path;
    return kglPluginSettingsPath(path, u"DWG.ini");
}

int DwgImportOptions::Load()
{
    LoadEntity(kSection, DwgSettingsPath());
    return 1;
}

int DwgImportOptions::Save()
{
    return SaveEntity(kSection, DwgSettingsPath());
}
