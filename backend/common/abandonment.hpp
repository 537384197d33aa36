#pragma once

// Set when whoever waits for an answer has gone (the page that asked was closed), so that
// work still waiting on its behalf, such as a picker waiting for its choice, can give up
// instead of taking what was meant for someone else. Thread-safe.

#include <functional>
#include <mutex>
#include <utility>

namespace brivo {

class Abandonment {
public:
    void abandon() {
        std::function<void()> wake;
        {
            std::lock_guard lock(mutex_);
            if (abandoned_) return;
            abandoned_ = true;
            wake = std::move(wake_);
        }
        if (wake) wake();
    }

    bool abandoned() const {
        std::lock_guard lock(mutex_);
        return abandoned_;
    }

    // `wake` runs once, on the abandoning thread, when the caller goes; at once, on this
    // thread, when it has gone already. Replaces an earlier one; an empty one removes it.
    // `wake` must not call back into this object.
    void on_abandoned(std::function<void()> wake) {
        {
            std::lock_guard lock(mutex_);
            if (!abandoned_) {
                wake_ = std::move(wake);
                return;
            }
        }
        if (wake) wake();
    }

private:
    mutable std::mutex mutex_;
    bool abandoned_ = false;
    std::function<void()> wake_;
};

}  // namespace brivo
