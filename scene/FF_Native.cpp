// The native filter: descriptions and extensions of the model files, and the magic and the
// progress report around the world's own writer and reader.
#include "scene/FF_Native.h"

#include "core/kglFile.h"
#include "core/kglStream.h"
#include "scene/kglFFError.h"
#include "scene/kglGroup.h"
#include "scene/kglWorld.h"
#include "scene/kglWorldFile.h"

#include <cstring>

// Operation codes the filter does not know return 0.
uintptr_t FF_Native::Do(uint32_t code, uintptr_t object, uintptr_t argument) {
    switch (code) {
        case FF_OP_EXPORT:
            return Export(reinterpret_cast<kglWorld*>(object),
                          reinterpret_cast<kglStream*>(argument));
        case FF_OP_IMPORT:
            return Import(reinterpret_cast<kglGroup*>(object),
                          reinterpret_cast<kglStream*>(argument));
        case FF_OP_DESCRIPTION:
            // A nonzero object selects the text that lists only the first extension.
            return uintptr_t(object ? u"Ordalis models (.ord)"
                                    : u"Ordalis models (.ord; .qm; .qmm)");
        case FF_OP_EXTENSIONS:
            // Each extension ends with its own null and the literal adds one more, so the list
            // ends at an empty entry.
            return uintptr_t(object ? u"ord\0" : u"ord\0qm\0qmm\0");
        default:
            return 0;
    }
}

int FF_Native::Export(kglWorld* world, kglStream* stream) {
    // The magic goes out before the world; a missing world or a failed write reports and returns 0
    // without opening progress.
    if (!world || !kglStreamWrite(stream, kglNativeMagic, kglNativeMagicSize)) {
        kglFFErrorReport();
        return 0;
    }
    kglOpenProgress(world, u"Saving file...", kglNativeMagicSize);
    int written = world->Write(stream);
    if (!written) kglFFErrorReport();
    // This event is sent whether or not the write succeeded.
    world->NotifyEvent(2, 0, 0);
    return written;
}

int FF_Native::Import(kglGroup* root, kglStream* stream) {
    kglWorld* world = root ? root->GetWorld() : nullptr;
    // The buffer has no terminator, so the check compares exactly kglNativeMagicSize bytes with
    // memcmp.
    char magic[kglNativeMagicSize];
    if (!world || !stream || !kglStreamRead(stream, magic, kglNativeMagicSize) ||
        memcmp(magic, kglNativeMagic, kglNativeMagicSize) != 0) {
        kglFFErrorReport();
        return 0;
    }
    kglOpenProgress(world, u"Loading file...", kglStreamFileSize(stream));
    // Whatever kglLoadWorld returns is passed on, and no error is reported here when it fails.
    int read = kglLoadWorld(world, stream, 0);
    world->NotifyEvent(2, 0, 0);
    return read;
}
