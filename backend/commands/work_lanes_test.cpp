// Where asynchronous commands wait: pickers never behind media reads, a read withdrawn by
// its page never made, and unstarted reads dropped when the workers end.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "commands/command_table.hpp"
#include "commands/dispatcher.hpp"

namespace brivo::commands {
namespace {

using namespace std::chrono_literals;

// Long enough for any loaded machine; only a failing test waits this long.
constexpr auto kPatience = 30s;

// A reader whose every read waits until released, noting the paths it was asked for.
class HeldReader final : public media::MediaReader {
public:
    // at_once is the count the reader reports it can serve at a time; Lanes sizes its workers from
    // it.
    explicit HeldReader(unsigned at_once) : at_once_(at_once) {}

    unsigned reads_at_once() const override { return at_once_; }
    media::ThumbnailKind thumbnail_kind() const override { return media::ThumbnailKind::decoded; }
    // Every read blocks until release() and then answers a length of 1000.
    std::optional<std::int64_t> media_duration(const std::string& path) override {
        read(path);
        return 1000;
    }
    media::Thumbnail video_thumbnail(const std::string& path) override {
        read(path);
        // Every thumbnail is the same empty base64 PNG data URL.
        return std::optional<std::string>("data:image/png;base64,");
    }

    // True once at least `count` reads have started; false if that does not happen within
    // kPatience.
    bool wait_until_reading(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kPatience, [&] { return asked_.size() >= count; });
    }
    // The release is never undone, so every later read returns at once. That lets the workers
    // finish after a test ends.
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }
    std::vector<std::string> asked() {
        std::lock_guard lock(mutex_);
        return asked_;
    }

private:
    // The path is recorded before the wait, so asked() also counts reads that are still held.
    void read(const std::string& path) {
        std::unique_lock lock(mutex_);
        asked_.push_back(path);
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_; });
    }

    const unsigned at_once_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> asked_;
    bool released_ = false;
};

class ChosenFolder final : public DialogService {
public:
    // The folder picker always chooses "/shows/spring", and the file picker always answers as
    // cancelled.
    std::optional<std::string> pick_folder(Abandonment&) override { return "/shows/spring"; }
    std::optional<std::string> pick_file(std::string_view, std::string_view, Abandonment&) override {
        return std::nullopt;
    }
};

// Answers by call, each kept as its envelope once it comes.
class Answers {
public:
    // A later answer under the same key replaces the earlier one.
    Reply reply_for(std::string key) {
        return [this, key](Answer answer) {
            {
                std::lock_guard lock(mutex_);
                answers_[key] = answer.envelope();
            }
            changed_.notify_all();
        };
    }
    // The answer to `key`, or "(none)" when it did not come within kPatience.
    std::string wait_for(const std::string& key) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, kPatience, [&] { return answers_.count(key) > 0; })) return "(none)";
        return answers_[key];
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, std::string> answers_;
};

// Wraps a path as the filePath argument the media commands read.
Payload file(const std::string& path) { return Payload::json(Json{{"filePath", path}}); }

// Members are destroyed in reverse order. release_on_exit goes first, then the dispatcher and the
// workers, and the reader goes last.
struct Lanes {
    explicit Lanes(unsigned reads_at_once) : reader(reads_at_once) { context.media = &reader; }

    // Declared in the order they must go: the reader outlives the workers that ask it.
    HeldReader reader;
    ChosenFolder dialogs;
    HostContext context;
    Answers answers;
    // The pool gets as many workers as the reader serves at once. Its pointer is reset on another
    // thread in one test.
    std::unique_ptr<Workers> workers = std::make_unique<Workers>(reader.reads_at_once());
    Dispatcher dispatcher{command_table(), context, *workers, [](std::function<void()> deliver) { deliver(); }};
    // Goes first, so that no worker still waits on the reader when the workers end.
    struct ReleaseOnExit {
        HeldReader& reader;
        ~ReleaseOnExit() { reader.release(); }
    } release_on_exit{reader};
};

// Twelve reads alternate between probing a duration and making a thumbnail. With two workers, two
// reads are held and ten are queued.
TEST(WorkLanes, APickerIsAnsweredWhileEveryMediaReadWaits) {
    Lanes lanes(2);
    lanes.context.dialogs = &lanes.dialogs;
    for (int i = 0; i < 12; ++i) {
        const std::string path = "/shows/spring/videos/" + std::to_string(i) + ".mp4";
        const char* name = i % 2 ? "probe_media_duration" : "generate_video_thumbnail_linux";
        lanes.dispatcher.dispatch(name, file(path), lanes.answers.reply_for(path));
    }
    ASSERT_TRUE(lanes.reader.wait_until_reading(2));

    // The picker is answered even though every media worker is blocked, so pickers cannot be run
    // on those workers.
    lanes.dispatcher.dispatch("pick_play_root_folder", Payload::json(Json::object()),
                              lanes.answers.reply_for("picker"));
    EXPECT_EQ(lanes.answers.wait_for("picker"), R"({"ok":"/shows/spring"})");
    EXPECT_EQ(lanes.reader.asked().size(), 2u) << "the queue reads no more at once than the reader serves";

    lanes.reader.release();
    // Path 11 is odd, so it is a duration probe. It is the last one queued, so its answer shows
    // every queued read ran after the release.
    EXPECT_EQ(lanes.answers.wait_for("/shows/spring/videos/11.mp4"), R"({"ok":1000})");
}

// With one worker held by a.mp4, the reads for b and c can only queue behind it.
TEST(WorkLanes, AMediaReadWithdrawnBeforeItStartsIsNeverRead) {
    Lanes lanes(1);
    lanes.dispatcher.dispatch("probe_media_duration", file("a.mp4"), lanes.answers.reply_for("a"));
    ASSERT_TRUE(lanes.reader.wait_until_reading(1));

    auto withdrawn = std::make_shared<Abandonment>();
    auto kept = std::make_shared<Abandonment>();
    // The fourth argument is the caller's Abandonment, which is abandoned while b.mp4 is still
    // queued.
    lanes.dispatcher.dispatch("generate_video_thumbnail_linux", file("b.mp4"), lanes.answers.reply_for("b"), withdrawn);
    lanes.dispatcher.dispatch("probe_media_duration", file("c.mp4"), lanes.answers.reply_for("c"), kept);
    withdrawn->abandon();
    lanes.reader.release();

    EXPECT_EQ(lanes.answers.wait_for("c"), R"({"ok":1000})");
    EXPECT_EQ(lanes.answers.wait_for("b"), R"({"err":"withdrawn before it was read"})");
    EXPECT_EQ(lanes.answers.wait_for("a"), R"({"ok":1000})");
    // b.mp4 answered without being read; the reader saw only a and c.
    EXPECT_EQ(lanes.reader.asked(), (std::vector<std::string>{"a.mp4", "c.mp4"}));
}

TEST(WorkLanes, EndingTheWorkersDropsQueuedReadsAndWaitsForTheOneUnderWay) {
    Lanes lanes(1);
    lanes.dispatcher.dispatch("probe_media_duration", file("a.mp4"), lanes.answers.reply_for("a"));
    ASSERT_TRUE(lanes.reader.wait_until_reading(1));
    // A queued call's reply goes with its task: once every token has expired, every queued
    // task has been dropped.
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> queued = token;
    std::atomic<int> answered_queued{0};
    for (const char* path : {"b.mp4", "c.mp4", "d.mp4"}) {
        lanes.dispatcher.dispatch("probe_media_duration", file(path),
                                  [token, &answered_queued](Answer) { ++answered_queued; });
    }
    token.reset();

    // Ending the workers waits for a.mp4, which stays held until release below, so the reset runs
    // on a thread of its own.
    std::thread ending([&] { lanes.workers.reset(); });
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!queued.expired() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(queued.expired()) << "queued reads are dropped when the workers end, not run";
    // Released only after the queue is seen empty, so the queued reads cannot have started.
    lanes.reader.release();
    ending.join();

    EXPECT_EQ(lanes.answers.wait_for("a"), R"({"ok":1000})");
    EXPECT_EQ(answered_queued, 0);
    EXPECT_EQ(lanes.reader.asked(), std::vector<std::string>{"a.mp4"});
}

// Each picker thread waits until released. It can only reach the wait if the threads run side by
// side; otherwise waiting never reaches 2 and the wait times out after kPatience.
TEST(WorkLanes, PickersWaitSideBySideAndEndingWaitsForThem) {
    std::mutex mutex;
    std::condition_variable changed;
    int waiting = 0;
    bool released = false;
    int finished = 0;
    bool side_by_side = false;
    {
        OwnThreads pickers;
        for (int i = 0; i < 2; ++i) {
            pickers.start([&] {
                std::unique_lock lock(mutex);
                ++waiting;
                changed.notify_all();
                changed.wait(lock, [&] { return released; });
                ++finished;
            });
        }
        {
            std::unique_lock lock(mutex);
            side_by_side = changed.wait_for(lock, kPatience, [&] { return waiting == 2; });
            released = true;
        }
        changed.notify_all();
        // A third thread is started after the release. Leaving the block must wait for all three,
        // so finished reads 3 afterwards.
        pickers.start([&] {
            std::lock_guard lock(mutex);
            ++finished;
        });
    }
    EXPECT_TRUE(side_by_side) << "a second picker waits beside the first, not behind it";
    EXPECT_EQ(finished, 3);
}

}  // namespace
}  // namespace brivo::commands
