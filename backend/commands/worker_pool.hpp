#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace brivo::commands {

// A fixed set of threads running queued tasks in order. Ending it drops the tasks that
// have not started (destroyed, never run) and waits only for those under way, so that a
// long queue of reads does not hold up closing the window.
class WorkerPool {
public:
    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void submit(std::function<void()> task);

private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// A thread of its own for each task, for work that waits on a person (a picker waits for
// the author's choice): no queue holds it up, and it holds up none. Ending waits for
// every task.
class OwnThreads {
public:
    OwnThreads() = default;
    ~OwnThreads();
    OwnThreads(const OwnThreads&) = delete;
    OwnThreads& operator=(const OwnThreads&) = delete;

    void start(std::function<void()> task);

private:
    struct Running {
        std::thread thread;
        std::shared_ptr<bool> finished;  // under mutex_
    };
    std::mutex mutex_;
    std::vector<Running> running_;
};

// Where the asynchronous commands run, one place for each kind of waiting. Reads of media
// files queue for as many threads as the media reader serves at once, so that a reader's
// wait never takes a thread a picker needs.
struct Workers {
    explicit Workers(unsigned media_reads) : media(media_reads) {}

    OwnThreads pickers;
    // Declared last, so ended first: its unstarted reads are dropped before the pickers
    // are waited for.
    WorkerPool media;
};

}  // namespace brivo::commands
