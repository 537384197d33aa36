/*
 * Runs DiskWatch against a real temporary play-root holding videos/ and images/ with one file
 * each. The checks cover several things: each kind of change ends a wait with a higher count, and
 * a change made before a wait is still answered. Stopping the watch or starting a newer one ends
 * waits with nothing, while stopping an earlier id leaves the newer watch alone. An abandoned
 * caller gets its count back, and a folder missing at watch time is skipped. Short quiet and
 * longest times keep runs fast, and the 10 s wait_at_most bounds a hung wait.
 */
#include "play_root/disk_watch.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "common/testing/test_folder.hpp"

namespace brivo::play_root {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class DiskWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = test_support::fresh_test_folder("brivo-disk-watch");
        fs::create_directories(root_ / "videos");
        fs::create_directories(root_ / "images");
        // The seeded files give the rename and remove cases something to act on.
        write(root_ / "videos" / "a.webm");
        write(root_ / "images" / "a.png");
    }
    void TearDown() override { test_support::remove_test_folder(root_); }

    static void write(const fs::path& path) { std::ofstream(path, std::ios::binary) << "x"; }
    std::string root() const { return root_.string(); }

    // A generous bound: under Wine or on a loaded machine a change may take a while to come.
    static constexpr DiskWatch::Timing kTiming{50ms, 500ms, 10000ms};
    fs::path root_;
};

TEST_F(DiskWatchTest, AChangeInAWatchedFolderEndsTheWaitWithANewCount) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> change;
    };
    const Case cases[] = {
        {"a video copied in", [](const fs::path& root) { write(root / "videos" / "new.webm"); }},
        {"a video renamed", [](const fs::path& root) { fs::rename(root / "videos" / "a.webm", root / "videos" / "b.webm"); }},
        {"an image removed", [](const fs::path& root) { fs::remove(root / "images" / "a.png"); }},
        {"playlist.brv written", [](const fs::path& root) { write(root / "playlist.brv"); }},
    };
    DiskWatch watch(kTiming);
    const auto watching = watch.watch(root());
    // Each case waits from the count the previous one answered. A late event from an earlier case
    // may end the next wait early, but only with a higher count, so the check still holds.
    std::uint64_t seen = watching.settled;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        Abandonment caller;
        // The wait runs on its own thread because wait() blocks. A change that lands before the
        // wait starts still counts, since burst_start stays set until some wait settles it.
        auto waited = std::async(std::launch::async, [&] { return watch.wait(watching.id, seen, caller); });
        each.change(root_);
        // Blocks until the burst settles, about quiet after the last event, or for up to
        // wait_at_most if no event comes.
        auto answer = waited.get();
        ASSERT_TRUE(answer.has_value());
        EXPECT_GT(*answer, seen);
        seen = *answer;
    }
}

TEST_F(DiskWatchTest, AChangeMadeBetweenTwoWaitsIsAnsweredByTheNext) {
    DiskWatch watch(kTiming);
    const auto watching = watch.watch(root());
    // No wait runs as this change arrives; the callback only records the burst, and the wait below
    // settles it after quiet.
    write(root_ / "videos" / "while-away.webm");
    Abandonment caller;
    auto answer = watch.wait(watching.id, watching.settled, caller);
    const std::uint64_t seen = watching.settled;
    ASSERT_TRUE(answer.has_value());
    EXPECT_GT(*answer, seen);
}

TEST_F(DiskWatchTest, StoppingOrWatchingAnotherPlayRootAnswersTheWaitWithNothing) {
    const fs::path other = root_ / "other";
    fs::create_directories(other / "videos");
    for (bool by_stop : {true, false}) {
        SCOPED_TRACE(by_stop ? "stop" : "another play-root");
        DiskWatch watch(kTiming);
        const auto watching = watch.watch(root());
        Abandonment caller;
        std::promise<void> started;
        // The promise shows only that the thread has started, not that wait() has taken the lock.
        // Either order answers nothing, because wait() checks the id before it blocks.
        auto waited = std::async(std::launch::async, [&] {
            started.set_value();
            return watch.wait(watching.id, watching.settled, caller);
        });
        started.get_future().wait();
        if (by_stop) {
            watch.stop(watching.id);
        } else {
            // Watching again bumps the id, so the first wait's id check fails.
            watch.watch(other.string());
        }
        EXPECT_EQ(waited.get(), std::nullopt);
        // A wait on the ended watch answers at once.
        EXPECT_EQ(watch.wait(watching.id, watching.settled, caller), std::nullopt);
    }
}

TEST_F(DiskWatchTest, StoppingAnEarlierWatchLeavesTheNewOneRunning) {
    DiskWatch watch(kTiming);
    const auto first = watch.watch(root());
    const auto second = watch.watch(root());
    // first.id no longer matches the current id, so this stop returns without touching the second
    // watch.
    watch.stop(first.id);
    Abandonment caller;
    auto waited = std::async(std::launch::async, [&] { return watch.wait(second.id, second.settled, caller); });
    write(root_ / "videos" / "new.webm");
    auto answer = waited.get();
    ASSERT_TRUE(answer.has_value());
    EXPECT_GT(*answer, second.settled);
}

TEST_F(DiskWatchTest, ACallerThatGoesEndsItsWaitUnchanged) {
    DiskWatch watch(kTiming);
    const auto watching = watch.watch(root());
    Abandonment caller;
    auto waited = std::async(std::launch::async, [&] { return watch.wait(watching.id, watching.settled, caller); });
    // The abandon may land before or after wait() starts. With no change made, the loop reaches
    // the abandoned() check and answers seen either way.
    caller.abandon();
    EXPECT_EQ(waited.get(), std::optional<std::uint64_t>(watching.settled));
}

// Each round starts a watch while a writer floods videos/ with events, then destroys it. Passing
// only means returning, so a destructor that deadlocked with a busy callback thread would hang
// here.
TEST_F(DiskWatchTest, EndingTheWatchWhileFilesAreBeingWrittenReturnsPromptly) {
    std::atomic<bool> writing = true;
    std::thread writer([&] {
        // i % 50 rewrites the same fifty files, so events keep coming while the folder stays
        // small.
        for (int i = 0; writing; ++i) write(root_ / "videos" / ("burst-" + std::to_string(i % 50) + ".webm"));
    });
    for (int round = 0; round < 5; ++round) {
        DiskWatch watch(kTiming);
        watch.watch(root());
        std::this_thread::yield();
    }
    writing = false;
    writer.join();
}

TEST_F(DiskWatchTest, AFolderThatIsMissingIsLeftOutAndTheOthersAreStillWatched) {
    // images/ is gone before watch(), so one of the three folders handed to watch_folders does not
    // exist.
    fs::remove_all(root_ / "images");
    DiskWatch watch(kTiming);
    const auto watching = watch.watch(root());
    Abandonment caller;
    auto waited = std::async(std::launch::async, [&] { return watch.wait(watching.id, watching.settled, caller); });
    write(root_ / "videos" / "new.webm");
    auto answer = waited.get();
    ASSERT_TRUE(answer.has_value());
    EXPECT_GT(*answer, watching.settled);
}

}  // namespace
}  // namespace brivo::play_root
