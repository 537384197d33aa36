#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "commands/host_context.hpp"

namespace brivo::host::web {

// Stands in for the native pickers: each picker takes the next queued choice (a path, or
// nothing for a cancel) in order. With none queued, a picker either cancels at once (a
// one-shot call, whose choices are all known before it runs) or waits, like an open dialog,
// until one is queued.
class QueuedDialogs : public commands::DialogService {
public:
    enum class WhenEmpty { cancel, wait };

    explicit QueuedDialogs(WhenEmpty when_empty) : when_empty_(when_empty) {}

    void answer(std::optional<std::string> choice) {
        {
            std::lock_guard lock(mutex_);
            answers_.push_back(std::move(choice));
        }
        answered_.notify_one();
    }

    std::optional<std::string> pick_folder() override { return next(); }
    std::optional<std::string> pick_file(std::string_view, std::string_view) override { return next(); }

private:
    std::optional<std::string> next() {
        std::unique_lock lock(mutex_);
        if (when_empty_ == WhenEmpty::cancel && answers_.empty()) return std::nullopt;
        answered_.wait(lock, [this] { return !answers_.empty(); });
        auto choice = std::move(answers_.front());
        answers_.pop_front();
        return choice;
    }

    const WhenEmpty when_empty_;
    std::mutex mutex_;
    std::condition_variable answered_;
    std::deque<std::optional<std::string>> answers_;
};

}  // namespace brivo::host::web
