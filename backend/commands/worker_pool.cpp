#include "commands/worker_pool.hpp"

#include <algorithm>

namespace brivo::commands {

WorkerPool::WorkerPool(unsigned threads) {
    threads = std::max(threads, 1u);
    threads_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
    std::deque<std::function<void()>> unstarted;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        unstarted.swap(queue_);
    }
    wake_.notify_all();
    // Destroyed outside the lock: a task may hold what submits to this pool.
    unstarted.clear();
    for (auto& thread : threads_) thread.join();
}

void WorkerPool::submit(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        queue_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void WorkerPool::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        task();
    }
}

OwnThreads::~OwnThreads() {
    for (auto& running : running_) running.thread.join();
}

void OwnThreads::start(std::function<void()> task) {
    // Threads that have finished are joined here, so that they do not pile up in a long
    // session.
    {
        std::lock_guard lock(mutex_);
        std::erase_if(running_, [](Running& running) {
            if (!*running.finished) return false;
            running.thread.join();
            return true;
        });
    }
    auto finished = std::make_shared<bool>(false);
    std::thread thread([this, task = std::move(task), finished]() mutable {
        task();
        task = nullptr;  // what it holds goes before the thread counts as finished
        std::lock_guard lock(mutex_);
        *finished = true;
    });
    std::lock_guard lock(mutex_);
    running_.push_back(Running{std::move(thread), std::move(finished)});
}

}  // namespace brivo::commands
