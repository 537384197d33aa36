/*
 * Keeps one folder watch at a time and turns its raw change callbacks into a count of settled
 * bursts. watch() builds the new platform watch tagged with the next id and replace() swaps it in.
 * Callbacks only stamp the burst's first and last times, and wait() does the settling itself. All
 * state sits in a shared block, so callbacks and abandonment hooks that outlive a watch still
 * reach a live mutex.
 */
#include "play_root/disk_watch.hpp"

#include <utility>
#include <vector>

#include "platform/platform.hpp"

namespace brivo::play_root {

DiskWatch::DiskWatch(Timing timing) : timing_(timing) {}

DiskWatch::~DiskWatch() { stop(); }

void DiskWatch::replace(std::unique_ptr<platform::FolderWatch> next) {
    // The old watch is moved out under the lock but destroyed only after the lock is released,
    // since its callback thread may be blocked on this same mutex.
    std::unique_ptr<platform::FolderWatch> old;
    {
        std::lock_guard lock(shared_->mutex);
        // Bumping the id makes any callback still in flight from the old watch fail its id check,
        // and clearing the burst keeps the old watch's pending changes out of the new one's count.
        ++shared_->watch_id;
        shared_->watching = next != nullptr;
        shared_->burst_start.reset();
        old = std::exchange(folders_, std::move(next));
    }
    // Wakes the waiters, so those on the old id see the mismatch and answer nothing.
    shared_->changed.notify_all();
    old.reset();
}

DiskWatch::Watching DiskWatch::watch(const std::string& play_root) {
    std::lock_guard replacing(replacing_);
    // Watched before it is made current, so that the old one's thread is never waited for
    // while the new one starts; events of the new one before it is current are dropped by id.
    std::uint64_t id;
    {
        std::lock_guard lock(shared_->mutex);
        // The id replace() will give the new watch, since it bumps watch_id by one; replacing_
        // keeps any other watch or stop from taking it in between.
        id = shared_->watch_id + 1;
    }
    std::vector<std::string> folders{platform::join_path(play_root, "videos"), platform::join_path(play_root, "images"),
                                      play_root};
    auto next = platform::watch_folders(folders, [shared = shared_, id](std::size_t) {
        {
            std::lock_guard lock(shared->mutex);
            if (shared->watch_id != id) return;
            const auto now = Clock::now();
            if (!shared->burst_start) shared->burst_start = now;
            shared->burst_last = now;
        }
        shared->changed.notify_all();
    });
    replace(std::move(next));
    std::lock_guard lock(shared_->mutex);
    // settled is never reset between watches, so this count is the baseline a caller's waits
    // compare with.
    return Watching{id, shared_->settled};
}

void DiskWatch::stop(std::optional<std::uint64_t> id) {
    std::lock_guard replacing(replacing_);
    {
        std::lock_guard lock(shared_->mutex);
        // A stale id does nothing: stop(1) after a later watch() returned id 2 leaves id 2
        // running.
        if (!shared_->watching || (id && *id != shared_->watch_id)) return;
    }
    replace(nullptr);
}

std::optional<std::uint64_t> DiskWatch::wait(std::uint64_t id, std::uint64_t seen, Abandonment& caller) {
    Shared& shared = *shared_;
    // The hook takes the mutex briefly before notifying, so the wake cannot fall between the
    // waiter's abandoned() check and its wait_until.
    caller.on_abandoned([shared = shared_] {
        { std::lock_guard lock(shared->mutex); }
        shared->changed.notify_all();
    });
    const auto give_up = Clock::now() + timing_.wait_at_most;
    std::unique_lock lock(shared.mutex);
    std::optional<std::uint64_t> answer;
    for (;;) {
        if (!shared.watching || shared.watch_id != id) break;
        if (shared.settled > seen) {
            answer = shared.settled;
            break;
        }
        const auto now = Clock::now();
        if (shared.burst_start) {
            // With quiet 150 ms and longest 1000 ms, changes at 0, 100 and 200 ms settle at 350
            // ms, while a change every 100 ms from 0 settles at 1000 ms.
            const auto settles = std::min(shared.burst_last + timing_.quiet, *shared.burst_start + timing_.longest);
            if (now >= settles) {
                // Settling happens only here, inside some wait; a burst with no waiter stays
                // pending until the next wait settles it.
                ++shared.settled;
                shared.burst_start.reset();
                continue;
            }
            if (caller.abandoned() || now >= give_up) {
                answer = seen;
                break;
            }
            // Wakes at the settle time without any notification, because no event marks a burst
            // going quiet.
            shared.changed.wait_until(lock, std::min(settles, give_up));
            continue;
        }
        if (caller.abandoned() || now >= give_up) {
            answer = seen;
            break;
        }
        shared.changed.wait_until(lock, give_up);
    }
    lock.unlock();
    // Clears the hook, so the caller's Abandonment no longer refers to this wait.
    caller.on_abandoned(nullptr);
    return answer;
}

}  // namespace brivo::play_root
