// Whole-model files through a temporary file of the target's folder.
#include "scene/kglWorldSave.h"

#include "core/kglFile.h"
#include "core/kglFolders.h"
#include "core/kglStream.h"
#include "scene/FF_Native.h"
#include "scene/kglFFError.h"
#include "scene/kglWorld.h"

namespace {

// Temporaries of model saves are "~or<hex>.tmp": never taken for an undo snapshot ("qmu*.tmp")
// by crash recovery, and recognised by the next save into the folder when a save left one.
constexpr char16_t kTemporaryPrefix[] = u"~or";

}  // namespace

int kglSaveWholeFile(const char16_t* path, const std::function<int(kglStream*)>& write,
                     bool toDisk) {
    if (!path) return 0;
    kglSaveTemporary temporary(kglNativePath(path), kTemporaryPrefix);
    kglStream* stream =
        temporary.Path().empty()
            ? nullptr
            : kglStreamOpen(kglUtf8ToUtf16(temporary.Path()).c_str(),
                            KGL_GENERIC_READ | KGL_GENERIC_WRITE, KGL_OPEN_EXISTING, 0,
                            KGL_FILE_ATTRIBUTE_NORMAL);
    if (!stream) {
        kglFFErrorReport();
        return 0;
    }
    int written = write(stream);
    // The close writes the last window back; only then is the temporary whole.
    int closed = kglStreamClose(stream);
    if (written && closed && temporary.Commit(toDisk)) return 1;
    // A writer that failed reported it already.
    if (written) kglFFErrorReport();
    return 0;
}

int kglSaveWorldFile(kglWorld* world, const char16_t* path, uint32_t saveFlags) {
    if (!world) return 0;
    world->saveFlags = saveFlags;
    int saved = kglSaveWholeFile(path, [&](kglStream* stream) { return FF_Native::Export(world, stream); });
    world->saveFlags = 0;
    return saved;
}

int kglSaveClipboardFile(kglWorld* world) {
    return kglSaveWorldFile(world, kglGetFolder(KGL_FOLDER_CLIPBOARD),
                            WORLD_SAVE_SELECTED_ONLY | WORLD_SAVE_CLIPBOARD);
}
