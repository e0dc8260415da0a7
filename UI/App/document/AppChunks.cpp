// The application's chunks of a native model file, written after the world's tree and read back
// after a load, each within its own size.
#include "UI/App/document/AppChunks.h"

#include <cmath>

#include "core/kglFile.h"
#include "core/kglStream.h"
#include "leaves/kglDimensionStyle.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglApplication.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglNodeChunks.h"
#include "scene/FF_Native.h"

namespace {

constexpr uint32_t kRender = kglChunkId("RNDO"), kCameras = kglChunkId("DCAM"), kTolerances = kglChunkId("TOLS"),
                   kViewCameras = kglChunkId("VCAM"), kToolCounters = kglChunkId("MTSR");
constexpr int kMaxRenderText = 255;

template <typename Body>
int WriteChunk(kglStream* stream, uint32_t id, Body body)
{
    kglChunk chunk(id);
    // The && chain stops at the first failure, so a failing BeginWrite or body skips EndWrite and
    // the whole write returns 0.
    return chunk.BeginWrite(stream) && body() && chunk.EndWrite(stream);
}

int WriteRender(kglStream* stream, const AppRenderOptions& r)
{
    return WriteChunk(stream, kRender, [&] {
        // The field order here is the order ReadRender expects; scale and dpi are read back only
        // for builds that have them.
        return kglStreamWriteInt32(stream, r.valueA) && kglStreamWriteInt32(stream, r.preset) &&
               kglStreamWriteString(stream, r.text, 1) && kglStreamWriteInt32(stream, r.width) &&
               kglStreamWriteInt32(stream, r.height) && kglStreamWriteDouble(stream, r.scale) &&
               kglStreamWriteInt32(stream, r.dpi) && kglStreamWriteInt32(stream, r.valueB);
    });
}

int WriteCameras(kglStream* stream, const kglApplication& app)
{
    return WriteChunk(stream, kCameras, [&] {
        // At most kAppStandardCameras cameras are written, each in its own kernel sub-chunk; a
        // camera without a kernel still gets an empty sub-chunk, so positions stay aligned with
        // ReadCameras' counter.
        for (uint32_t i = 0; i < app.cameras.GetCount() && i < kAppStandardCameras; ++i) {
            kglLeafKernel* kernel = app.cameras[i]->kernel;
            kglChunk sub(kglChunkKernel);
            if (!sub.BeginWrite(stream) || (kernel && !kernel->Send(LK_MSG_SAVE, stream)) || !sub.EndWrite(stream))
                return false;
        }
        return true;
    });
}

int WriteTolerances(kglStream* stream)
{
    const kglMain* main = kglGetMain();
    return WriteChunk(stream, kTolerances, [&] {
        return kglStreamWriteDouble(stream, main->tolerance) && kglStreamWriteDouble(stream, main->tolerance2) &&
               kglStreamWriteDouble(stream, main->tolerance3);
    });
}

int WriteViewCameras(kglStream* stream, const kglApplication& app)
{
    return WriteChunk(stream, kViewCameras, [&] {
        for (kglAppView* view : app.views) {
            // A view's camera is stored as its index in app.cameras; a view with no listed camera
            // writes no entry.
            const int index = view && view->viewObject ? app.cameras.IndexOf(view->viewObject, 0) : -1;
            if (index >= 0 && !kglStreamWriteInt32(stream, index))
                return false;
        }
        return true;
    });
}

int WriteToolCounters(kglStream* stream)
{
    return WriteChunk(stream, kToolCounters, [&] {
        for (int i = 0; i < kglToolRegistryCount(); ++i)
            if (!kglStreamWriteInt32(stream, kglToolRegistryToolId(i)) ||
                !kglStreamWriteInt32(stream, kglToolRegistryGetCounter(i)))
                return false;
        // -1 closes the list of tool id and counter pairs; ReadToolCounters stops at it.
        return bool(kglStreamWriteInt32(stream, -1));
    });
}

// The caller has opened the chunk. A read past the chunk's end succeeds without filling its
// buffer (older readers take newer fields that way), so lists stop at the end themselves.
bool ReadNext(kglStream* stream, int32_t* value) { return !kglStreamAtLimit(stream) && kglStreamReadInt32(stream, value); }

void ReadRender(kglStream* stream, kglApplication& app, AppRenderOptions& render, uint32_t versionWord, bool merge)
{
    // The kAppFirst thresholds are compared with the low 16 bits, while kAppRenumberedPresets is
    // compared with the whole word.
    const uint32_t build = versionWord & 0xFFFF;
    int32_t valueA = 0, preset = 0;
    if (!ReadNext(stream, &valueA) || !ReadNext(stream, &preset))
        return;
    // Before kAppRenumberedPresets the stored preset is mapped through the current renderer;
    // without a renderer it is kept as stored.
    if (versionWord < kAppRenumberedPresets && app.currentRenderer)
        preset = int32_t(kglRendererDispatch(app.CurrentRendererId(), 18, preset, intptr_t(versionWord)));
    render.preset = preset;
    // A merge takes only the preset and leaves the rest of the options as they are.
    if (merge)
        return;
    render.valueA = valueA;
    kglString text;
    if (!kglStreamReadString(stream, text, 1))
        return;
    if (text.GetLength() > kMaxRenderText)
        text.Delete(kMaxRenderText, int(text.GetLength()) - kMaxRenderText);
    render.text = text;
    // Reading stops at the first failed field, leaving the remaining ones as they were; builds
    // before the scale and dpi thresholds skip those fields instead of reading them.
    kglStreamReadInt32(stream, &render.width) && kglStreamReadInt32(stream, &render.height) &&
        (build < kAppFirstWithScale || kglStreamReadDouble(stream, &render.scale)) &&
        (build < kAppFirstWithDpi || kglStreamReadInt32(stream, &render.dpi)) && kglStreamReadInt32(stream, &render.valueB);
}

void ReadCameras(kglStream* stream, kglApplication& app, uint32_t versionWord)
{
    // Sub-chunks are matched to cameras by position; an extra sub-chunk, or one not of kernel
    // type, is passed over without loading.
    for (uint32_t i = 0; !kglStreamAtLimit(stream); ++i) {
        kglChunk sub;
        if (!sub.BeginRead(stream))
            return;
        kglLeafKernel* kernel = i < app.cameras.GetCount() && i < kAppStandardCameras ? app.cameras[i]->kernel : nullptr;
        if (sub.id == kglChunkKernel && kernel)
            kernel->Send(LK_MSG_LOAD, stream, versionWord);
        sub.EndRead(stream);
    }
}

void ReadViewCameras(kglStream* stream, kglApplication& app, uint32_t versionWord)
{
    int32_t index = 0;
    for (uint32_t view = 0; view < app.views.GetCount() && ReadNext(stream, &index); ++view) {
        // For builds before kAppFirstViewCameraSeven an index above 5 moves up by one: a stored 6
        // becomes 7, while 5 stays 5.
        if ((versionWord & 0xFFFF) < kAppFirstViewCameraSeven && index > 5)
            ++index;
        if (index >= 0 && uint32_t(index) < app.cameras.GetCount() && app.views[view])
            app.views[view]->viewObject = app.cameras[uint32_t(index)];
    }
}

void ReadToolCounters(kglStream* stream)
{
    int32_t toolId = 0, counter = 0;
    // Reading ends at -1, at the chunk's end or when a pair is cut short; ids the registry does
    // not know are skipped.
    while (ReadNext(stream, &toolId) && toolId != -1 && ReadNext(stream, &counter)) {
        const int index = kglToolRegistryIndexOf(toolId);
        if (index >= 0)
            kglToolRegistrySetCounter(index, counter);
    }
}

// A tolerance the modelling code can work with; a damaged file keeps the ones in force.
bool Usable(double tolerance) { return std::isfinite(tolerance) && tolerance > 0; }

}  // namespace

AppRenderOptions AppNewRenderOptions()
{
    AppRenderOptions render;
    render.valueA = -2;
    render.preset = -4;
    return render;
}

int AppWriteChunks(kglStream* stream, const kglApplication& app, const AppRenderOptions& render)
{
    // The chunks are written in a fixed order, stopping at the first failure; the reader picks
    // them out by id.
    return WriteRender(stream, render) && WriteCameras(stream, app) && WriteTolerances(stream) &&
           WriteViewCameras(stream, app) && kglDimStyle().WriteRecord(stream) && WriteToolCounters(stream);
}

int AppReadChunks(kglStream* stream, kglApplication& app, AppRenderOptions& render, uint32_t versionWord, bool merge)
{
    while (!kglStreamAtEnd(stream)) {
        kglChunk chunk;
        // Only an unreadable chunk header ends the load with 0; the chunk readers return nothing,
        // so a damaged body does not.
        if (!chunk.BeginRead(stream))
            return 0;
        // In a merge only the render chunk is read, so the open document's cameras, views,
        // dimension style and tool counters stay.
        if (chunk.id == kRender)
            ReadRender(stream, app, render, versionWord, merge);
        else if (merge)
            ;
        else if (chunk.id == kCameras)
            ReadCameras(stream, app, versionWord);
        else if (chunk.id == kViewCameras)
            ReadViewCameras(stream, app, versionWord);
        else if (chunk.id == kglDimensionStyle::ChunkId())
            kglDimStyle().ReadRecord(stream);
        else if (chunk.id == kToolCounters)
            ReadToolCounters(stream);
        chunk.EndRead(stream);
    }
    return 1;
}

int AppReadTolerances(const char16_t* path)
{
    kglStream* stream = kglStreamOpen(path, KGL_GENERIC_READ, KGL_OPEN_EXISTING, KGL_FILE_SHARE_READ, 0);
    if (!stream)
        return 0;
    int found = 0;
    // The chunks start after the native magic; if the seek does not land there, no chunk is read
    // and 0 is returned.
    if (kglStreamSeek(stream, int32_t(kglNativeMagicSize), KGL_FILE_BEGIN) == kglNativeMagicSize) {
        // The search stops at the first usable tolerance chunk; an unusable one lets it go on to
        // later chunks.
        while (!found && !kglStreamAtEnd(stream)) {
            kglChunk chunk;
            if (!chunk.BeginRead(stream))
                break;
            // A chunk too small for three doubles is skipped, and all three values must be finite
            // and positive before any replaces the one in force.
            if (chunk.id == kTolerances && chunk.size >= 3 * sizeof(double)) {
                double values[3];
                found = kglStreamReadDouble(stream, &values[0]) && kglStreamReadDouble(stream, &values[1]) &&
                        kglStreamReadDouble(stream, &values[2]) && Usable(values[0]) && Usable(values[1]) &&
                        Usable(values[2]);
                if (found) {
                    kglMain* main = kglGetMain();
                    main->tolerance = values[0];
                    main->tolerance2 = values[1];
                    main->tolerance3 = values[2];
                }
            }
            chunk.EndRead(stream);
        }
    }
    kglStreamClose(stream);
    return found;
}
