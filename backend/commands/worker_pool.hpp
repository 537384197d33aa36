#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace brivo::commands {

// A fixed set of threads running queued tasks. Tasks may block for long (a picker waits
// for the author), so the pool is sized for a few such waits at once.
class WorkerPool {
public:
    explicit WorkerPool(unsigned threads = default_size());
    ~WorkerPool();  // finishes the queued tasks, then joins
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void submit(std::function<void()> task);

    static unsigned default_size();

private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace brivo::commands
