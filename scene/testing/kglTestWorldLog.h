// Records what a world reports while the log is installed: the scene event call-back's records,
// the broadcasts to event handlers and the progress reports, each in order. One log at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/kglWorld.h"

class kglTestWorldLog final : public kglWorld_EventHandler {
public:
    struct Broadcast {
        int32_t code;
        kglNode* node;
        bool operator==(const Broadcast&) const = default;
    };
    struct Progress {
        int32_t a;
        intptr_t b, c;
    };

    // Installs itself as the world's scene event call-back, progress call-back and handler.
    explicit kglTestWorldLog(kglWorld* world);
    ~kglTestWorldLog();
    kglTestWorldLog(const kglTestWorldLog&) = delete;
    kglTestWorldLog& operator=(const kglTestWorldLog&) = delete;

    intptr_t Proc(int32_t code, va_list args) override;
    void Clear();

    kglWorld* world;
    std::vector<kglWorldEvent> events;
    std::vector<Broadcast> broadcasts;
    std::vector<Progress> progress;
};

bool operator==(const kglWorldEvent& a, const kglWorldEvent& b);
