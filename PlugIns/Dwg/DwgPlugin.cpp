// The Dwg plug-in's dispatcher and its filter's answers to the host.
#include "PlugIns/Dwg/DwgPlugin.h"

#include <new>

#include "PlugIns/kglPlugin.h"
#include "PlugIns/kglPluginFilters.h"

I_DWG dwgImportFilter;
DwgImportOptions* dwgImportOptions = nullptr;
DwgUserInterface dwgUserInterface;
kglPluginWelding dwgWelding;

namespace {

// The host's filter table holds this one filter, matching the count 1 in filterPlugin.
void* filters[] = {static_cast<kglFileFilter*>(&dwgImportFilter)};

constexpr int kImportFilterId = 16;

constexpr char16_t kExtensions[] = u"dwg\0";

// Any earlier options are deleted first. With nothrow, a failed allocation leaves null, and
// I_DWG::Import then answers 0.
void MakeOptions()
{
    delete dwgImportOptions;
    dwgImportOptions = new (std::nothrow) DwgImportOptions;
}

void DeleteOptions()
{
    delete dwgImportOptions;
    dwgImportOptions = nullptr;
}

// The string hook is passed by its address, not its value.
const kglFilterPlugin filterPlugin = {filters, 1, &dwgUserInterface.loadString, MakeOptions, DeleteOptions};

}  // namespace

intptr_t kglPluginDispatch(unsigned message, intptr_t p1, intptr_t)
{
    return kglFilterPluginDispatch(filterPlugin, message, p1);
}

// Description and extensions answer only for object 0. The error text answers −1 after a cancel or
// a release warning, and 0 otherwise.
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
