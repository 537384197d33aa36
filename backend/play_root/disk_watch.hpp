#pragma once

// Follows the open play-root's folders on disk (videos/, images/ and the play-root itself,
// where playlist.brv stands) so that the page can rescan when something changed there. A
// burst of changes (a large file being copied in) settles into one: a waiter is answered
// once no change has come for `quiet`, or `longest` after the first of the burst.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "common/abandonment.hpp"
#include "platform/folder_watch.hpp"

namespace brivo::play_root {

class DiskWatch {
public:
    struct Timing {
        std::chrono::milliseconds quiet{150};
        std::chrono::milliseconds longest{1000};
        // A wait answers unchanged after this, so that no call stays open for ever.
        std::chrono::milliseconds wait_at_most{20000};
    };

    explicit DiskWatch(Timing timing);
    DiskWatch() : DiskWatch(Timing{}) {}
    // Ends the watch; every wait answers.
    ~DiskWatch();
    DiskWatch(const DiskWatch&) = delete;
    DiskWatch& operator=(const DiskWatch&) = delete;

    struct Watching {
        // Names this watch to `wait` and `stop`; no two watches share one.
        std::uint64_t id = 0;
        // The count of settled changes that waits compare with.
        std::uint64_t settled = 0;
    };

    // Watches `play_root`, ending any earlier watch (its waits answer nothing).
    Watching watch(const std::string& play_root);
    // Ends the watch `id`, or whichever runs when none is named; a later watch is left
    // alone, so that a page that closes one editor as it opens the next cannot end the new
    // one's watch. The watch's waits answer nothing.
    void stop(std::optional<std::uint64_t> id = std::nullopt);

    // Waits until the count of settled changes passes `seen`, and answers it; answers
    // `seen` itself after `wait_at_most` or when `caller` goes; nothing when watch `id` is
    // not (or no longer) the one running.
    std::optional<std::uint64_t> wait(std::uint64_t id, std::uint64_t seen, Abandonment& caller);

private:
    using Clock = std::chrono::steady_clock;
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        std::uint64_t watch_id = 0;
        bool watching = false;
        std::uint64_t settled = 0;
        std::optional<Clock::time_point> burst_start;
        Clock::time_point burst_last;
    };

    // Stops the watch held, outside the lock: its thread may be waiting for the lock.
    void replace(std::unique_ptr<platform::FolderWatch> next);

    Timing timing_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::mutex replacing_;  // one watch or stop at a time
    std::unique_ptr<platform::FolderWatch> folders_;
};

}  // namespace brivo::play_root
