// Load, merge and save of the document through the file filters, with the application's chunks
// of native files and the temporary file every save goes through.
#include "UI/App/document/AppModelFile.h"

#include <algorithm>
#include <cstdio>

#include "core/kglFile.h"
#include "core/kglFolders.h"
#include "core/kglSettings.h"
#include "leaves/kglDimensionStyle.h"
#include "scene/kglMain.h"
#include "core/kglStream.h"
#include "scene/kglApplication.h"
#include "scene/kglFileFilter.h"
#include "scene/kglGroup.h"
#include "scene/kglLayer.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"

namespace {

constexpr uint32_t kLoadFlags = 16;
constexpr uint32_t kMergeFlags = 0x2c;
// Registry index of the native filter. Only it has its tolerances read first and the application's
// chunks read or written around the world's tree.
constexpr int kNativeFilter = 0;

// The filter's file mode decides what its import or export gets. A stream mode gets an opened
// stream, a temporary mode gets the temporary's path, and a final mode gets the target path
// itself.
enum FileMode : uintptr_t { FILE_MODE_STREAM = 0, FILE_MODE_TEMPORARY = 1, FILE_MODE_FINAL = 2 };

kglStream* OpenStream(const char16_t* path, bool write)
{
    return write ? kglStreamOpen(path, KGL_GENERIC_READ | KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0, 0)
                 : kglStreamOpen(path, KGL_GENERIC_READ, KGL_OPEN_EXISTING, KGL_FILE_SHARE_READ, 0);
}

}  // namespace

void AppSettleInputMarks(kglNode* node)
{
    // Groups are only walked. The marks change on leaves alone.
    if (node->IsGroup()) {
        for (kglNode* child : static_cast<kglGroup*>(node)->children)
            AppSettleInputMarks(child);
        return;
    }
    auto* leaf = static_cast<kglLeaf*>(node);
    // A leaf without consumers loses its consumed mark. A consumed leaf that has consumers loses
    // its hidden and ghosted marks. An unconsumed leaf with consumers is left as it is.
    if (!leaf->consumers.GetCount())
        leaf->leafFlags &= ~uint32_t(LEAF_FLAG_CONSUMED);
    else if (leaf->leafFlags & LEAF_FLAG_CONSUMED)
        leaf->leafFlags &= ~uint32_t(LEAF_FLAG_HIDDEN | LEAF_FLAG_GHOSTED);
}

kglString AppPathExtension(const char16_t* path)
{
    kglString text(path ? path : u"");
    const int dot = text.ReverseFindChar(u'.');
    const int slash = text.ReverseFindOneOf(u"/\\");
    kglString extension;
    // The dot must come after the last separator. For "C:\a.b\file" the dot is at 4 and the slash
    // at 6, so the extension is empty. With neither character present both are -1, which also
    // gives an empty extension.
    if (dot > slash)
        extension.Set(text.View().substr(size_t(dot) + 1));
    return extension;
}

void AppReadModelSettings(const char16_t* settingsFile)
{
    kglMain* main = kglGetMain();
    const struct {
        const char16_t* key;
        const char16_t* fallback;
        double* value;
    } tolerances[] = {{u"3D", u"0.001", &main->tolerance},
                      {u"Angular", u"1.0", &main->tolerance2},
                      {u"Curvature", u"0.1", &main->tolerance3}};
    for (const auto& t : tolerances) {
        char16_t text[64];
        // The fallback text stands in when the key is missing. A text that does not scan as a
        // number leaves the tolerance unchanged.
        kglGetPrivateProfileString(u"Tolerances", t.key, t.fallback, text, 64, settingsFile);
        double value = 0;
        if (sscanf(kglString(text).ToUtf8().c_str(), "%lf", &value) == 1)
            *t.value = value;
    }
    kglDimStyle().ReadSettings(settingsFile);
}

kglFileFilter* AppModelFile::ChooseFilter(const char16_t* path, int position)
{
    // Position 0 chooses by extension. When no filter lists the extension, or a nonzero position
    // is out of range, the previous filterIndex stays and its filter is used.
    if (position == 0) {
        const kglString extension = AppPathExtension(path);
        if (extension.IsEmpty())
            return nullptr;
        const int found = kglFindFileFilter(extension.GetBuffer(), 0, -1);
        if (found >= 0)
            filterIndex = found;
    } else if (position > 0 && uint32_t(position) <= filterPositions.GetCount())
        filterIndex = filterPositions[uint32_t(position) - 1];
    return kglGetFileFilter(filterIndex);
}

void AppModelFile::KeepErrorText(kglFileFilter* filter)
{
    lastError = reinterpret_cast<const char16_t*>(filter->Do(FF_OP_ERROR_TEXT, 0, 0));
}

void AppModelFile::EnsureCurrentLayer()
{
    kglWorld& world = *app.world;
    if (world.GetLayerCount() == 0) {
        auto* layer = new kglLayer;
        layer->name = texts.firstLayerName;
        world.AddLayer(layer);
        world.SetCurrentLayer(layer);
    } else if (!world.currentLayer)
        world.SetCurrentLayerIndex(0);
}

int AppModelFile::Load(const char16_t* path, int position, uint32_t flags)
{
    lastError = nullptr;
    kglFileFilter* filter = ChooseFilter(path, position);
    if (!filter)
        return 0;
    const bool native = filterIndex == kNativeFilter;
    // The tolerances are set before the import, so the world loads under them.
    if (native)
        AppReadTolerances(path);
    kglStream* stream = nullptr;
    // Only a stream-mode filter gets an opened stream. If the open fails, the load returns 0
    // before the world is touched.
    if (filter->Do(FF_OP_FILE_MODE, 0, 0) == FILE_MODE_STREAM && !(stream = OpenStream(path, false)))
        return 0;
    kglWorld& world = *app.world;
    world.loadFlags = kLoadFlags | flags;
    world.loading = 1;
    const uintptr_t argument = stream ? uintptr_t(stream) : uintptr_t(path);
    const int imported = filter->Do(FF_OP_IMPORT, uintptr_t(world.GetRootGroup()), argument) != 0;
    world.loading = 0;
    // Every leaf settles what the read left of its data, whatever the read got to.
    world.GetRootGroup()->Validate();
    if (!imported) {
        KeepErrorText(filter);
        kglStreamClose(stream);
        return 0;
    }
    // The chunks follow the world's tree in the same stream, so they are read from where the
    // import stopped, before the stream is closed.
    if (native && stream)
        AppReadChunks(stream, app, render, world.fileVersion, false);
    kglStreamClose(stream);
    AppSettleInputMarks(world.GetRootGroup());
    kglBBox box;
    world.GetBoundingBox(&box, 0);
    EnsureCurrentLayer();
    return 1;
}

intptr_t AppModelFile::Merge(const char16_t* path, int position)
{
    lastError = nullptr;
    kglFileFilter* filter = ChooseFilter(path, position);
    if (!filter)
        return 0;
    kglWorld& world = *app.world;
    kglStream* stream = nullptr;
    if (filter->Do(FF_OP_FILE_MODE, 0, 0) == FILE_MODE_STREAM &&
        !(stream = OpenStream(path, (world.loadFlags & WORLD_LOAD_PASTE) != 0)))
        return 0;
    app.SetCurrentNode(nullptr, 0);
    const uint32_t savedLoadFlags = world.loadFlags;
    world.loadFlags = kMergeFlags | (savedLoadFlags & (WORLD_LOAD_PASTE | WORLD_LOAD_IGNORE_LAYER_NAMES));
    // The merged file's read may change fileVersion. It is restored afterwards, so the document
    // keeps its own version.
    const uint32_t savedVersion = world.fileVersion;
    world.ClearNodeIds();
    world.SetFileKind(path);
    const uintptr_t argument = stream ? uintptr_t(stream) : uintptr_t(path);
    const intptr_t imported = intptr_t(filter->Do(FF_OP_IMPORT, uintptr_t(world.GetRootGroup()), argument));
    if (!imported)
        KeepErrorText(filter);
    else if (filterIndex == kNativeFilter && stream)
        AppReadChunks(stream, app, render, world.fileVersion, true);
    world.fileVersion = savedVersion;
    world.loadFlags = 0;
    kglStreamClose(stream);
    return imported;
}

int AppModelFile::Save(const char16_t* path, int position)
{
    lastError = nullptr;
    keptTemporary.Empty();
    const std::string folder = kglNativePath(tempFolder.IsEmpty() ? kglGetEnvironment().tempFolder : tempFolder);
    const std::string temporary = kglMakeTempFile(folder, u"qmm");
    // If no temporary file can be made, the save fails before any filter runs and the target stays
    // untouched.
    if (temporary.empty())
        return 0;
    kglString temporaryName;
    temporaryName.SetUtf8(temporary.c_str());
    // Unlike a load, position 0 does no lookup by extension. It keeps the document's current
    // filter.
    if (position > 0 && uint32_t(position) <= filterPositions.GetCount())
        filterIndex = filterPositions[uint32_t(position) - 1];
    kglFileFilter* filter = kglGetFileFilter(filterIndex);
    const uintptr_t mode = filter ? filter->Do(FF_OP_FILE_MODE, 0, 0) : FILE_MODE_STREAM;
    kglStream* stream = nullptr;
    // A stream filter writes to the temporary file, never straight to the target.
    bool written = filter && (mode != FILE_MODE_STREAM || (stream = OpenStream(temporaryName.GetBuffer(), true)));
    if (written) {
        const uintptr_t argument = mode == FILE_MODE_STREAM      ? uintptr_t(stream)
                                   : mode == FILE_MODE_TEMPORARY ? uintptr_t(temporaryName.GetBuffer())
                                                                 : uintptr_t(path);
        written = filter->Do(FF_OP_EXPORT, uintptr_t(app.world), argument) != 0;
        if (!written)
            KeepErrorText(filter);
        else if (filterIndex == kNativeFilter && stream)
            written = AppWriteChunks(stream, app, render);
    }
    // The close writes back the last bytes: a save counts only when they reached the file.
    if (stream && !kglStreamClose(stream))
        written = false;
    // A final-mode filter has already written the target itself, so the unused temporary is simply
    // removed. After a failure the temporary is removed and the target keeps its old contents.
    if (!written || mode == FILE_MODE_FINAL) {
        remove(temporary.c_str());
        return written;
    }
    if (kglReplaceFile(temporary, kglNativePath(path)))
        return 1;
    // The temporary holds the saved world, so its name is kept for the caller. lastError points
    // into errorText, which stays valid until the next save changes it.
    keptTemporary = temporaryName;
    errorText.Set(u"The model could not take the place of the file; it was saved to ");
    errorText += temporaryName;
    lastError = errorText.GetBuffer();
    return 0;
}
