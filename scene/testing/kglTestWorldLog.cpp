// The logging world hook: call-backs are plain functions, so they reach the installed log
// through one process-wide pointer.
#include "scene/testing/kglTestWorldLog.h"

namespace {

// This is the only way the plain call-backs reach a log. The constructor sets it and the
// destructor clears it, so only the newest log receives events.
kglTestWorldLog* installed;

intptr_t LogEvent(kglWorldEvent* event)
{
    if (installed)
        installed->events.push_back(*event);
    return 0;
}

int32_t LogProgress(int32_t a, intptr_t b, intptr_t c)
{
    if (installed)
        installed->progress.push_back({a, b, c});
    return 0;
}

}  // namespace

bool operator==(const kglWorldEvent& a, const kglWorldEvent& b)
{
    // Only code, object, object2 and index take part in the comparison.
    return a.code == b.code && a.object == b.object && a.object2 == b.object2 && a.index == b.index;
}

kglTestWorldLog::kglTestWorldLog(kglWorld* w) : world(w)
{
    installed = this;
    world->SetEventCallback(LogEvent);
    world->SetCallback(LogProgress);
    world->AddEventHandler(this);
}

kglTestWorldLog::~kglTestWorldLog()
{
    world->RemoveEventHandler(this);
    world->SetEventCallback(nullptr);
    world->SetCallback(nullptr);
    installed = nullptr;
}

intptr_t kglTestWorldLog::Proc(int32_t code, va_list args)
{
    // Only the first variadic argument is read, and it is taken as a node.
    broadcasts.push_back({code, va_arg(args, kglNode*)});
    return 0;
}

void kglTestWorldLog::Clear()
{
    events.clear();
    broadcasts.clear();
    progress.clear();
}
