// The filter table. The two built-in filters are stateless objects whose addresses are constants,
// so the table is complete before any code runs and needs no start-up order.
#include "scene/kglFileFilter.h"

#include "core/kglFile.h"
#include "core/kglStream.h"
#include "core/kglString.h"
#include "scene/FF_Native.h"
#include "scene/FF_PointCloud.h"
#include "scene/kglWorld.h"

namespace {

FF_Native nativeFilter;
FF_PointCloud pointCloudFilter;

// The slots after the two built-in filters start null; filterCount marks how many are filled.
kglFileFilter* filterTable[kglFileFilterCapacity] = {&nativeFilter, &pointCloudFilter};
int filterCount = 2;

bool ListsExtension(kglFileFilter* filter, const char16_t* extension, int exportSide) {
    // Walks the list one string at a time and stops at the empty one. Example: "abc\0def\0\0"
    // checks "abc", then "def". A null answer lists nothing, and matching ignores case.
    auto* list =
        reinterpret_cast<const char16_t*>(filter->Do(FF_OP_EXTENSIONS, uintptr_t(exportSide), 0));
    for (; list && *list; list += kglWcsLen(list) + 1)
        if (kglWcsICmp(list, extension) == 0) return true;
    return false;
}

}  // namespace

int kglFileFilterCount() {
    return filterCount;
}

kglFileFilter* kglGetFileFilter(int index) {
    return index >= 0 && index < filterCount ? filterTable[index] : nullptr;
}

int kglFileFilterRegister(kglFileFilter* filter) {
    // A null filter is refused. Nothing prevents registering the same filter twice.
    if (!filter || filterCount == kglFileFilterCapacity) return 0;
    filterTable[filterCount++] = filter;
    return 1;
}

int kglFindFileFilter(const char16_t* extension, int exportSide, int filterId) {
    if (!extension) return -1;
    // Drops one leading dot, so ".obj" and "obj" match alike.
    if (*extension == u'.') ++extension;
    int first = -1;
    int claimed = -1;
    for (int i = 0; i < filterCount; ++i) {
        kglFileFilter* filter = filterTable[i];
        if (!ListsExtension(filter, extension, exportSide)) continue;
        // A filter with the matching id wins at once, even over an earlier one that claimed the
        // extension.
        if (filterId >= 0 && filter->Do(FF_OP_FILTER_ID, 0, 0) == uintptr_t(filterId)) return i;
        if (claimed < 0 && filter->Do(FF_OP_CLAIMS_EXTENSION, 0, uintptr_t(extension))) claimed = i;
        if (first < 0) first = i;
    }
    // Example: filters 0 and 2 list the extension and only 2 claims it, so the answer is 2. If
    // neither claims it, the answer is 0.
    return claimed >= 0 ? claimed : first;
}

void kglOpenProgress(kglWorld* world, const char16_t* text, uint32_t total) {
    world->NotifyEvent(0, reinterpret_cast<intptr_t>(text), intptr_t(total));
}

uint32_t kglStreamFileSize(kglStream* stream) {
    uint32_t position = kglStreamTell(stream);
    // The seek to the end answers the size. An answer of 0xFFFFFFFF is taken as failure, and the
    // saved position is answered instead, after the position is restored.
    uint32_t size = kglStreamSeek(stream, 0, KGL_FILE_END);
    kglStreamSeek(stream, int32_t(position), KGL_FILE_BEGIN);
    return size == 0xFFFFFFFFu ? position : size;
}
