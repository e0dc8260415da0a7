// The exporter's life and its entry points: the whole model or single leaves into bodies left
// in the session, or into one part file. A failing entry point deletes the bodies it made and
// leaves the caller's list as it found it.
#include "kgl_ps/kglpsExporter.h"

#include <algorithm>

#include "kgl_ps/kglpsSession.h"
#include "kgl_ps/kglpsUtils.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"

namespace {

// Takes out of the list, and out of the session, every body the caller did not hand in.
void DropBodiesMade(std::vector<int>& bodies, const std::vector<int>& callers)
{
    // Order is preserved in the caller's part of the list; the made bodies are deleted in one
    // call.
    std::vector<int> kept, made;
    for (int body : bodies)
        (std::find(callers.begin(), callers.end(), body) != callers.end() ? kept : made).push_back(body);
    if (!made.empty())
        PK_ENTITY_delete(int(made.size()), made.data());
    bodies = kept;
}

}  // namespace

kglpsExport::kglpsExport(const kglpsExportOptions& exportOptions)
{
    options = exportOptions;
    // The debug flag becomes the dump's echo, so the log goes to the debug output even without a
    // log file.
    dump.InitLog(u"GavrinExportLog.txt", options.FileLog, options.DebugLog);
    // startedNow is set only when this call started the session, so the destructor stops only a
    // session this exporter began.
    kglpsSession::Start(&startedNow);
}

kglpsExport::~kglpsExport()
{
    if (startedNow)
        kglpsSession::Stop();
}

int kglpsExport::SetCheckGeomBody(int on)
{
    // Returning the old value lets a caller switch the check for one export and then restore it.
    int previous = options.CheckGeomBody;
    options.CheckGeomBody = on;
    return previous;
}

int kglpsExport::GetCheckGeomBody() { return options.CheckGeomBody; }

int kglpsExport::Export(kglWorld& world, std::vector<int>* bodies)
{
    if (!bodies || !kglpsSession::bStarted)
        return 0;
    // Unit and factor are read before SetScale, which therefore uses this world's units.
    unit = *world.GetUnit();
    unitFactor = *world.GetCustomUnitFactor();
    if (options.ScaleToMeters)
        SetScale();
    // A snapshot of the bodies handed in, so that a failure removes only what this export added.
    const std::vector<int> callers = *bodies;
    if (kglGroup* root = world.GetRootGroup())
        TraverseNode(*root, bodies);
    if (ValidateParts(*bodies))
        return 1;
    DropBodiesMade(*bodies, callers);
    return 0;
}

int kglpsExport::Export(kglWorld& world, const kglString& file)
{
    std::vector<int> bodies;
    if (!Export(world, &bodies))
        return 0;
    return SaveAndDelete(bodies, file);
}

int kglpsExport::Export(kglLeaf& leaf, unsigned leafUnit, double leafUnitFactor, std::vector<int>* bodies,
                        ExportResult* result)
{
    // The result pointer is optional; a local takes the outcome when it is null.
    ExportResult local;
    ExportResult& outcome = result ? *result : local;
    const std::vector<int> callers = bodies ? *bodies : std::vector<int>();
    if (ExportToList(leaf, leafUnit, leafUnitFactor, bodies, outcome))
        return 1;
    // ExportToList keeps the bodies it made when validation fails; this call removes them so a
    // failure leaves the list as it came.
    if (bodies)
        DropBodiesMade(*bodies, callers);
    return 0;
}

int kglpsExport::ExportToList(kglLeaf& leaf, unsigned leafUnit, double leafUnitFactor, std::vector<int>* bodies,
                              ExportResult& outcome)
{
    if (!bodies || !kglpsSession::bStarted) {
        outcome = ExportNoListOrSession;
        return 0;
    }
    unit = int32_t(leafUnit);
    unitFactor = leafUnitFactor;
    if (options.ScaleToMeters)
        SetScale();
    // A conversion failure drops the made bodies here. A validation failure keeps them in the list
    // with ExportNotValid, and callers decide what to do.
    const std::vector<int> callers = *bodies;
    if (!ExportLeaf(&leaf, bodies)) {
        DropBodiesMade(*bodies, callers);
        outcome = ExportNotConverted;
        return 0;
    }
    if (!ValidateParts(*bodies)) {
        outcome = ExportNotValid;
        return 0;
    }
    outcome = ExportOK;
    return 1;
}

int kglpsExport::Export(kglLeaf& leaf, unsigned leafUnit, double leafUnitFactor, double sewTolerance,
                        std::vector<int>* bodies, ExportResult* result)
{
    const double bound = options.SewGapBound;
    // The sew tolerance replaces SewGapBound only for this one export and is restored before
    // returning.
    options.SewGapBound = sewTolerance;
    int done = Export(leaf, leafUnit, leafUnitFactor, bodies, result);
    options.SewGapBound = bound;
    return done;
}

int kglpsExport::Export(kglLeaf& leaf, unsigned leafUnit, double leafUnitFactor, const kglString& file,
                        ExportResult* result)
{
    ExportResult local;
    ExportResult& outcome = result ? *result : local;
    std::vector<int> bodies;
    int done = ExportToList(leaf, leafUnit, leafUnitFactor, &bodies, outcome);
    // Bodies that failed validation are still saved, but the call returns 0 with ExportNotValid,
    // or ExportNotSaved when the save also fails.
    if (!done && outcome != ExportNotValid)
        return 0;
    if (!SaveAndDelete(bodies, file)) {
        outcome = ExportNotSaved;
        return 0;
    }
    return done;
}

int kglpsExport::Export(const std::vector<kglLeaf*>& leaves, unsigned leafUnit, double leafUnitFactor,
                        const kglString& file, int* anyNotConverted, int* anyNotValid)
{
    if (leaves.empty())
        return 0;
    int notConverted = 0, notValid = 0;
    std::vector<int> bodies;
    for (kglLeaf* leaf : leaves) {
        if (!leaf)
            continue;
        ExportResult result = ExportOK;
        // A failing leaf does not stop the others. With ExportNotValid its bodies stay in the list
        // and are saved with the rest.
        ExportToList(*leaf, leafUnit, leafUnitFactor, &bodies, result);
        notConverted |= result == ExportNotConverted;
        notValid |= result == ExportNotValid;
    }
    if (anyNotConverted)
        *anyNotConverted = notConverted;
    if (anyNotValid)
        *anyNotValid = notValid;
    // Nothing is saved and 0 is returned when no leaf produced a body.
    return !bodies.empty() && SaveAndDelete(bodies, file);
}

int kglpsExport::SaveAndDelete(std::vector<int>& bodies, const kglString& file)
{
    // The rotation runs before the assembly is built, and the bodies are deleted whether or not
    // the save succeeded.
    if (options.RotateZToY)
        RotatePartsZToY(bodies);
    if (options.ExportAsAssembly)
        MakeAssembly(bodies);
    int saved = SaveParts(bodies, file);
    DeleteParts(bodies);
    return saved;
}

// Debug reports are empty functions here; calls to them have no effect.
void kglpsUtils::DebugReportStart(const char*) {}

void kglpsUtils::DebugReportStop() {}
