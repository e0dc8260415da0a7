// The text cache: a linear search over the ids loaded so far, private copies of the texts.
#include "UI/App/shell/kglTextCache.h"

#include <algorithm>
#include <new>

#include "scene/kglTextTable.h"

namespace {

const char16_t emptyText[] = u"";

}  // namespace

const char16_t* kglTextCache::Load(uint32_t id) {
    // A linear search over at most 4000 ids; found texts are handed out without going to the
    // source again.
    for (int i = 0; i < count; i++)
        if (ids[i] == id) return texts[i];
    // Once the cache is full, every id not yet cached gets the empty text, on every request.
    if (count == capacity || !source) return emptyText;

    char16_t buffer[bufferSize] = {};
    // The clamp keeps a negative or oversized answer inside the buffer, so length is at most 255.
    int length = std::clamp(source(id, buffer, bufferSize), 0, bufferSize - 1);
    // An id with no text takes no place, so the source is asked for it again on each request.
    if (length == 0) return emptyText;
    auto* copy = new (std::nothrow) char16_t[length + 1];
    if (!copy) return emptyText;
    std::copy_n(buffer, length, copy);
    copy[length] = 0;
    ids[count] = id;
    texts[count++] = copy;
    return copy;
}

void kglTextCache::Free() {
    // Pointers handed out before this call must not be used afterwards.
    for (int i = 0; i < count; i++) delete[] texts[i];
    count = 0;
}

namespace {

kglTextCache* processCache;

const char16_t* LoadCached(uint32_t id) { return processCache->Load(id); }

}  // namespace

void kglInstallTextCache(kglTextSource source) {
    // The cache is made once; a later call keeps the first source but installs the loader again.
    if (!processCache) processCache = new kglTextCache(source);
    kglSetTextLoader(&LoadCached);
}

void kglFreeStrings() {
    if (processCache) processCache->Free();
}
