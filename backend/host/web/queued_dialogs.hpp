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
// until one is queued. A waiting picker whose caller is abandoned (its page has gone)
// cancels and leaves the queued choices to the pickers still wanted.
class QueuedDialogs : public commands::DialogService {
public:
    enum class WhenEmpty { cancel, wait };

    explicit QueuedDialogs(WhenEmpty when_empty) : when_empty_(when_empty) {}

    void answer(std::optional<std::string> choice) {
        {
            std::lock_guard lock(mutex_);
            answers_.push_back(std::move(choice));
        }
        // Every waiter looks: one that was woken may have been abandoned and take nothing.
        answered_.notify_all();
    }

    // How many pickers wait for a choice now: lets a test see that its pickers have opened,
    // or have cancelled after their pages went, instead of guessing how long that takes.
    int waiting() {
        std::lock_guard lock(mutex_);
        return waiting_;
    }

    std::optional<std::string> pick_folder(Abandonment& caller) override { return next(caller); }
    std::optional<std::string> pick_file(std::string_view, std::string_view, Abandonment& caller) override {
        return next(caller);
    }

private:
    std::optional<std::string> next(Abandonment& caller) {
        // Registered before the wait, outside the lock that the wake-up takes.
        caller.on_abandoned([this] {
            std::lock_guard lock(mutex_);
            answered_.notify_all();
        });
        std::optional<std::string> choice;
        {
            std::unique_lock lock(mutex_);
            if (when_empty_ == WhenEmpty::wait || !answers_.empty()) {
                ++waiting_;
                answered_.wait(lock, [&] { return !answers_.empty() || caller.abandoned(); });
                --waiting_;
                if (!caller.abandoned()) {
                    choice = std::move(answers_.front());
                    answers_.pop_front();
                }
            }
        }
        caller.on_abandoned(nullptr);
        return choice;
    }

    const WhenEmpty when_empty_;
    std::mutex mutex_;
    std::condition_variable answered_;
    std::deque<std::optional<std::string>> answers_;
    int waiting_ = 0;
};

}  // namespace brivo::host::web
