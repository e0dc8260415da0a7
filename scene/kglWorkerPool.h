// The world's background workers: one thread per processor taking leaf jobs from a queue and
// handing results to a finished queue that the tree drawing drains after the leaves have drawn.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class kglLeaf;

// A job's work; it hands its result to kglWorkerPool::PostFinishedJob.
using kglWorldJobProc = void (*)(kglLeaf* leaf, intptr_t arg);

class kglWorkerPool
{
public:
    kglWorkerPool();   // starts the threads
    ~kglWorkerPool();  // stops and joins them; jobs still queued are dropped

    kglWorkerPool(const kglWorkerPool&) = delete;
    kglWorkerPool& operator=(const kglWorkerPool&) = delete;

    void QueueJob(kglLeaf* leaf, intptr_t arg, kglWorldJobProc proc);
    // Worker side: 0 once the pool stops, else 1 with the most recently queued job.
    int WaitJob(kglLeaf** leaf, intptr_t* arg, kglWorldJobProc* proc);
    void PostFinishedJob(kglLeaf* leaf, intptr_t arg);
    // Drawing side: 1 with the most recently posted result, 0 once no queued job can post any.
    int NextFinishedJob(kglLeaf** leaf, intptr_t* arg);

    unsigned ThreadCount() const { return unsigned(threads.size()); }

private:
    // Win32-style events: work and done wake one waiter and reset (auto-reset), stop stays set.
    enum Event { EVENT_WORK = 1, EVENT_DONE = 2, EVENT_STOP = 4 };
    void Signal(Event e);
    Event Wait(unsigned events);  // the event that ended the wait; auto-reset ones are consumed
    void WorkerLoop();

    std::mutex queueLock;
    std::vector<kglLeaf*> queueLeaves;
    std::vector<intptr_t> queueArgs;
    std::vector<kglWorldJobProc> queueProcs;

    std::mutex finishedLock;
    std::vector<kglLeaf*> finishedLeaves;
    std::vector<intptr_t> finishedArgs;

    // Jobs queued and not yet run to their end; a job that posts nothing still counts down, so
    // the drain never waits for a result that cannot come.
    std::mutex countLock;
    int32_t pending = 0;

    std::mutex eventLock;
    std::condition_variable eventChanged;
    unsigned eventsSet = 0;

    std::vector<std::thread> threads;
};

// The processor count as the system reports it (not the process's affinity), at least 1.
unsigned kglProcessorCount();
