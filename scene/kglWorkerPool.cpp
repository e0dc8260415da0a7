// Worker threads, their job and finished queues, and the events between them.
#include "scene/kglWorkerPool.h"

#include <unistd.h>

#include "core/kglCrashReport.h"

unsigned kglProcessorCount()
{
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf answers -1 when it cannot tell; anything below 1 falls back to one processor, so the
    // pool always starts at least one thread.
    return n > 0 ? unsigned(n) : 1;
}

kglWorkerPool::kglWorkerPool()
{
    unsigned n = kglProcessorCount();
    threads.reserve(n);
    for (unsigned i = 0; i < n; i++)
        threads.emplace_back(&kglWorkerPool::WorkerLoop, this);
}

kglWorkerPool::~kglWorkerPool()
{
    // Stop is never cleared, so every worker's wait ends with it and its loop returns before the
    // join below.
    Signal(EVENT_STOP);
    for (std::thread& t : threads)
        t.join();
}

void kglWorkerPool::Signal(Event e)
{
    {
        std::lock_guard<std::mutex> lock(eventLock);
        eventsSet |= e;
    }
    eventChanged.notify_all();
}

kglWorkerPool::Event kglWorkerPool::Wait(unsigned events)
{
    std::unique_lock<std::mutex> lock(eventLock);
    // The predicate rechecks the bits, so a spurious wake-up goes back to waiting.
    eventChanged.wait(lock, [&] { return (eventsSet & events) != 0; });
    // Stop wins over the other bits and stays set for every later waiter.
    if (eventsSet & events & EVENT_STOP)
        return EVENT_STOP;
    Event e = (eventsSet & events & EVENT_WORK) ? EVENT_WORK : EVENT_DONE;
    // Only the returned bit is cleared, so one signal of work or done is consumed by one waiter.
    eventsSet &= ~unsigned(e);
    return e;
}

void kglWorkerPool::QueueJob(kglLeaf* leaf, intptr_t arg, kglWorldJobProc proc)
{
    {
        std::lock_guard<std::mutex> queue(queueLock);
        queueLeaves.push_back(leaf);
        queueArgs.push_back(arg);
        queueProcs.push_back(proc);
        // The count rises before the queue lock is released, so no worker can pop and finish the
        // job before it is counted.
        std::lock_guard<std::mutex> count(countLock);
        pending++;
    }
    Signal(EVENT_WORK);
}

int kglWorkerPool::WaitJob(kglLeaf** leaf, intptr_t* arg, kglWorldJobProc* proc)
{
    for (;;) {
        if (Wait(EVENT_WORK | EVENT_STOP) == EVENT_STOP)
            return 0;
        std::lock_guard<std::mutex> queue(queueLock);
        // Another worker may have emptied the queue between the event and this lock; in that case,
        // wait again.
        if (queueLeaves.empty())
            continue;
        *leaf = queueLeaves.back();
        *arg = queueArgs.back();
        *proc = queueProcs.back();
        queueLeaves.pop_back();
        queueArgs.pop_back();
        queueProcs.pop_back();
        // This wait consumed the work signal, so it is raised again to wake another worker for the
        // jobs left.
        if (!queueLeaves.empty())
            Signal(EVENT_WORK);
        return 1;
    }
}

void kglWorkerPool::PostFinishedJob(kglLeaf* leaf, intptr_t arg)
{
    // A null leaf posts nothing; the worker still counts the job down.
    if (!leaf)
        return;
    {
        std::lock_guard<std::mutex> finished(finishedLock);
        finishedLeaves.push_back(leaf);
        finishedArgs.push_back(arg);
    }
    Signal(EVENT_DONE);
}

int kglWorkerPool::NextFinishedJob(kglLeaf** leaf, intptr_t* arg)
{
    for (;;) {
        // The count is read before the finished queue: a job posts before it counts down, so
        // a count of 0 means every result it could post is already queued.
        int32_t stillRunning;
        {
            std::lock_guard<std::mutex> count(countLock);
            stillRunning = pending;
        }
        {
            std::lock_guard<std::mutex> finished(finishedLock);
            if (!finishedLeaves.empty()) {
                *leaf = finishedLeaves.back();
                *arg = finishedArgs.back();
                finishedLeaves.pop_back();
                finishedArgs.pop_back();
                // Raised again for the results left, since this call's wait may have consumed the
                // done signal.
                if (!finishedLeaves.empty())
                    Signal(EVENT_DONE);
                return 1;
            }
        }
        // The count was read before the queue turned out empty, so a count of zero means no result
        // can still arrive.
        if (stillRunning == 0)
            return 0;
        Wait(EVENT_DONE);
    }
}

void kglWorkerPool::WorkerLoop()
{
    // A job that overflows its stack still leaves a crash report.
    kglCrashThreadStack();
    kglLeaf* leaf;
    intptr_t arg;
    kglWorldJobProc proc;
    while (WaitJob(&leaf, &arg, &proc)) {
        // A null procedure runs nothing, but the job is still counted down.
        if (proc)
            proc(leaf, arg);
        {
            std::lock_guard<std::mutex> count(countLock);
            pending--;
        }
        // Done is signalled after the count falls, so a drain waiting on a job that posted nothing
        // wakes and sees the new count.
        Signal(EVENT_DONE);
    }
}
