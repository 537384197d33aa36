#pragma once

// Runs a call that may never return, and gives up waiting for it after a time.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace brivo::media {

// The answer of `call()` when it comes within `limit`, else nothing. The call runs
// on a thread of its own, which is left to finish (or hang) on its own after the
// limit: a thread blocked in a system call cannot be stopped safely, and its answer
// is simply dropped. `call` must therefore own everything it touches.
template <class T, class Call>
std::optional<T> call_within(std::chrono::milliseconds limit, Call call) {
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<std::optional<T>> answer;
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared, call = std::move(call)]() mutable {
        std::optional<T> answer = call();
        std::lock_guard lock(shared->mutex);
        shared->answer = std::move(answer);
        shared->done.notify_one();
    }).detach();
    std::unique_lock lock(shared->mutex);
    if (!shared->done.wait_for(lock, limit, [&] { return shared->answer.has_value(); })) return std::nullopt;
    return std::move(*shared->answer);
}

}  // namespace brivo::media
