// The import and export filter interface every file format of the system goes through, and the
// process-wide filter table: the native and point-cloud filters first, plug-in filters after them.
#pragma once

#include <cstdint>

class kglWorld;
struct kglStream;

enum kglFileFilterOp : uint32_t {
    FF_OP_EXPORT = 0,           // object: the world; argument: as FF_OP_FILE_MODE says
    FF_OP_IMPORT = 1,           // object: the world's root group; argument: as FF_OP_FILE_MODE says
    FF_OP_DESCRIPTION = 2,      // object: 0 import side, non-zero export side; a wide text or 0
    FF_OP_EXTENSIONS = 3,       // object: 0 import side, 1 export side; NUL-separated, "" ends
    FF_OP_FILE_MODE = 4,        // 0 an open stream, 1 a temporary file name, 2 the final name
    FF_OP_ERROR_TEXT = 5,       // after a failure: a wide text, 0 the default, -1 nothing
    FF_OP_FILTER_ID = 6,        // the id stored with a recent-files entry
    FF_OP_CLAIMS_EXTENSION = 7  // argument: a wide extension; non-zero claims it
};

class kglFileFilter {
public:
    // Arguments and answer are integers or pointers by code; unknown codes answer 0. Texts
    // answered live as long as the process.
    virtual uintptr_t Do(uint32_t code, uintptr_t object, uintptr_t argument) = 0;

protected:
    // Filters live for the process and are never deleted through the table.
    ~kglFileFilter() = default;
};

inline constexpr int kglFileFilterCapacity = 256;

int kglFileFilterCount();
// Null when the index is not below the count.
kglFileFilter* kglGetFileFilter(int index);
// Appends a filter; 0 when the table is full.
int kglFileFilterRegister(kglFileFilter* filter);

// The filter the host takes for an extension on one side (0 import, 1 export): with a filter id
// (a recent-files entry; -1 for none) the first listing filter of that id, else the first that
// claims the extension, else the first that lists it. The index, or -1 when none lists it.
int kglFindFileFilter(const char16_t* extension, int exportSide, int filterId);

// Services the filters share: the world's progress report opened with a text and a total, and the
// size of a stream's file (the position stays where it was).
void kglOpenProgress(kglWorld* world, const char16_t* text, uint32_t total);
uint32_t kglStreamFileSize(kglStream* stream);
