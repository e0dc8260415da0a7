// The Dxf plug-in's dispatcher, its two filters' answers to the host and the export frame.
#include "PlugIns/Dxf/DxfPlugin.h"

#include <new>

#include "PlugIns/kglPlugin.h"
#include "PlugIns/kglPluginFilters.h"
#include "PlugIns/kglPluginServices.h"
#include "scene/kglWorld.h"

// The export and import filter objects live for the whole process; the array below and the two Do
// methods reach them by address.
E_DXF dxfExportFilter;
I_DXF dxfImportFilter;
DxfImportOptions* dxfImportOptions = nullptr;
kglPluginWelding dxfWelding;
DxfUserInterface dxfUserInterface;

namespace {

// The export filter comes first and the import filter second, and filterPlugin declares two
// entries to match.
void* filters[] = {static_cast<kglFileFilter*>(&dxfExportFilter), static_cast<kglFileFilter*>(&dxfImportFilter)};

constexpr int kExportFilterId = 5, kImportFilterId = 6;
// Export flags: only the selected objects; no dialog.
constexpr uint32_t kSelectionOnly = 0x01, kNoExportDialog = 0x20;

constexpr char16_t kExtensions[] = u"dxf\0";

// Deletes any options left from an earlier attach before making new ones; with nothrow the pointer
// stays null when allocation fails.
void MakeOptions()
{
    delete dxfImportOptions;
    dxfImportOptions = new (std::nothrow) DxfImportOptions;
}

void DeleteOptions()
{
    delete dxfImportOptions;
    dxfImportOptions = nullptr;
}

// Passes the address of the loadString field rather than its current value, so the table holds
// where the hook is kept and not the hook itself.
const kglFilterPlugin filterPlugin = {filters, 2, &dxfUserInterface.loadString, MakeOptions, DeleteOptions};

}  // namespace

intptr_t kglPluginDispatch(unsigned message, intptr_t p1, intptr_t)
{
    return kglFilterPluginDispatch(filterPlugin, message, p1);
}

uintptr_t E_DXF::Do(uint32_t code, uintptr_t object, uintptr_t argument)
{
    switch (code) {
    case FF_OP_EXPORT:
        return uintptr_t(Export(reinterpret_cast<kglWorld*>(object), reinterpret_cast<kglStream*>(argument)));
    case FF_OP_DESCRIPTION:
        // The export filter gives its description and extensions only for a non-zero object; the
        // import filter below does the reverse.
        return object ? reinterpret_cast<uintptr_t>(u"AutoCAD ASCII (.dxf)") : 0;
    case FF_OP_EXTENSIONS:
        return object ? reinterpret_cast<uintptr_t>(kExtensions) : 0;
    case FF_OP_ERROR_TEXT:
        return cancelled ? uintptr_t(-1) : 0;
    case FF_OP_FILTER_ID:
        return kExportFilterId;
    default:  // FF_OP_FILE_MODE: the host opens the stream
        return 0;
    }
}

int E_DXF::Export(kglWorld* world, kglStream* stream)
{
    // Cleared on every call so that a cancel from an earlier export is not reported by
    // FF_OP_ERROR_TEXT for this one.
    cancelled = 0;
    if (!world)
        return 0;
    const uintptr_t owner = kglHostGetMainWindow();
    const uint32_t flags = world->GetSaveFlags();
    // The dialog is skipped in batch mode, when the save flags ask for no dialog, or when no hook
    // is bound; it runs before the stream check, so a cancel is recorded even without a stream.
    if (!kglPluginIsBatchMode() && !(flags & kNoExportDialog) && dxfUserInterface.exportDialog &&
        !dxfUserInterface.exportDialog(owner)) {
        cancelled = 1;
        return 0;
    }
    if (!stream)
        return 0;
    // Holds the masked bit, so it is 0 or 1.
    selectionOnly = flags & kSelectionOnly;
    return DxfExport(world, stream);
}

uintptr_t I_DXF::Do(uint32_t code, uintptr_t object, uintptr_t argument)
{
    switch (code) {
    case FF_OP_IMPORT:
        return uintptr_t(Import(reinterpret_cast<kglGroup*>(object), reinterpret_cast<const char16_t*>(argument)));
    case FF_OP_DESCRIPTION:
        return object ? 0 : reinterpret_cast<uintptr_t>(u"AutoCAD Drawing Exchange (.dxf)");
    case FF_OP_EXTENSIONS:
        return object ? 0 : reinterpret_cast<uintptr_t>(kExtensions);
    // Unlike the export filter, the import answers 1 here, and Import receives a file name instead
    // of a stream.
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
