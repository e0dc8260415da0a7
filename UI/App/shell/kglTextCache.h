// The cached text loader every subsystem calls: a text is read from the resource module once,
// copied, and handed out by pointer for the rest of the process.
#pragma once

#include <cstdint>

// Copies the text of id into buffer (size characters with the terminator, cut to fit) and
// answers its length; 0 when the module has no such text.
using kglTextSource = int (*)(uint32_t id, char16_t* buffer, int size);

class kglTextCache {
public:
    static constexpr int capacity = 4000;
    // One more than the longest text kept.
    static constexpr int bufferSize = 256;

    explicit kglTextCache(kglTextSource source) : source(source) {}
    ~kglTextCache() { Free(); }
    kglTextCache(const kglTextCache&) = delete;
    kglTextCache& operator=(const kglTextCache&) = delete;

    // Never null. A missing id, a full cache or a failed copy give the shared empty text, and
    // only texts that were found take a place in the cache.
    const char16_t* Load(uint32_t id);
    void Free();
    int GetCount() const { return count; }

private:
    kglTextSource source;
    uint32_t ids[capacity];
    char16_t* texts[capacity];
    int count = 0;
};

// Makes the process-wide cache read from source and installs it as the native text loader, so
// that kglLoadString answers from it.
void kglInstallTextCache(kglTextSource source);
// Frees the cached copies; texts are read again on their next request.
void kglFreeStrings();
