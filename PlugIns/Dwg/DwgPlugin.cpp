// The Dwg plug-in's dispatcher and its filter's answers to the host.
#include "PlugIns/Dwg/DwgPlugin.h"

#include <new>

#include "PlugIns/kglPlugin.h"

I_DWG dwgImportFilter;
DwgImportOptions* dwgImportOptions = nullptr;
DwgUserInterface dwgUserInterface;
DwgWelding dwgWelding;

namespace {

// The host this plug-in was made for, and the ones before it.
int32_t hostIds[] = {3, 2, 1};
void* filters[] = {static_cast<kglFileFilter*>(&dwgImportFilter)};

constexpr uint32_t kAboutTextId = 50000;
constexpr int kAboutSize = 512;
constexpr int kImportFilterId = 16;

constexpr char16_t kExtensions[] = u"dwg\0";

intptr_t FillList(intptr_t list, void** items, int count)
{
    if (auto* out = reinterpret_cast<kglPluginList*>(list)) {
        out->count = count;
        out->items = items;
    }
    return 0;
}

}  // namespace

intptr_t kglPluginDispatch(unsigned message, intptr_t p1, intptr_t)
{
    switch (message) {
    case PLUGIN_MSG_ABOUT: {
        static char16_t about[kAboutSize];
        about[0] = 0;
        if (dwgUserInterface.loadString)
            dwgUserInterface.loadString(kAboutTextId, about, kAboutSize);
        return reinterpret_cast<intptr_t>(about);
    }
    case PLUGIN_MSG_FILE_FILTERS:
        return FillList(p1, filters, 1);
    case PLUGIN_MSG_HOSTS:
        return FillList(p1, reinterpret_cast<void**>(hostIds), 3);
    case PLUGIN_MSG_PROCESS_ATTACH:
        delete dwgImportOptions;
        dwgImportOptions = new (std::nothrow) DwgImportOptions;
        return 0;
    case PLUGIN_MSG_PROCESS_DETACH:
        delete dwgImportOptions;
        dwgImportOptions = nullptr;
        return 0;
    default:
        return 0;
    }
}

uintptr_t I_DWG::Do(uint32_t code, uintptr_t object, uintptr_t argument)
{
    switch (code) {
    case FF_OP_IMPORT:
        return uintptr_t(Import(reinterpret_cast<kglGroup*>(object), reinterpret_cast<const char16_t*>(argument)));
    case FF_OP_DESCRIPTION:
        return object ? 0 : reinterpret_cast<uintptr_t>(u"AutoCAD Drawing (.dwg)");
    case FF_OP_EXTENSIONS:
        return object ? 0 : reinterpret_cast<uintptr_t>(kExtensions);
    case FF_OP_FILE_MODE:
        return 1;
    case FF_OP_ERROR_TEXT:
        return cancelled ? uintptr_t(-1) : 0;
    case FF_OP_FILTER_ID:
        return kImportFilterId;
    default:
        return 0;
    }
}
