/*
 * Tests for the dispatcher and the command builder: exact failure texts for missing or mistyped
 * arguments and unknown names, decoding order, answers from throwing commands, and asynchronous
 * answers that come from workers through the post function. Most fixtures post by running the
 * function at once, so delivery happens on the thread that posts.
 */
#include "commands/dispatcher.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "commands/command_table.hpp"

namespace brivo::commands {
namespace {

// One dispatched call and the exact envelope text expected back.
struct DecodeCase {
    const char* command;
    // An arguments text of nullptr becomes Payload::bytes() in the loop below.
    const char* args;  // JSON text, or nullptr for a bytes payload
    const char* answer;
};

class DispatcherTest : public ::testing::Test {
protected:
    // Dispatches and returns the single answer; zero or two replies fail the expectation, and an
    // empty Answer is returned when none came.
    Answer call(std::string_view name, Payload payload) {
        std::optional<Answer> answer;
        int replies = 0;
        dispatcher.dispatch(name, std::move(payload), [&](Answer a) {
            answer = std::move(a);
            ++replies;
        });
        EXPECT_EQ(replies, 1) << "a synchronous command answers once, before dispatch returns";
        return answer.value_or(Answer{});
    }

    HostContext context;
    // Every call through this fixture reaches a synchronous command or an unknown name, so these
    // workers are never handed a task.
    Workers workers{2};
    Dispatcher dispatcher{command_table(), context, workers, [](std::function<void()> f) { f(); }};
};

TEST_F(DispatcherTest, AnswersDecodeFailuresWithExactTexts) {
    // A null or array payload is not an object, so no lookup is tried and the key reads as
    // missing; a member that is present but null is found and fails on its type instead.
    const DecodeCase cases[] = {
        {"validate_play_root", "{}",
         R"({"err":"invalid args `path` for command `validate_play_root`: command validate_play_root missing required key path"})"},
        {"validate_play_root", "null",
         R"({"err":"invalid args `path` for command `validate_play_root`: command validate_play_root missing required key path"})"},
        {"validate_play_root", R"(["path"])",
         R"({"err":"invalid args `path` for command `validate_play_root`: command validate_play_root missing required key path"})"},
        {"scan_play_root", R"({"path":null})",
         R"({"err":"invalid args `path` for command `scan_play_root`: invalid type: null, expected a string"})"},
        {"scan_play_root", R"({"path":12})",
         R"({"err":"invalid args `path` for command `scan_play_root`: invalid type: integer `12`, expected a string"})"},
        {"scan_play_root", R"({"path":1.5})",
         R"({"err":"invalid args `path` for command `scan_play_root`: invalid type: floating point `1.5`, expected a string"})"},
        {"scan_play_root", R"({"path":true})",
         R"({"err":"invalid args `path` for command `scan_play_root`: invalid type: boolean `true`, expected a string"})"},
        {"scan_play_root", R"({"path":["a"]})",
         R"({"err":"invalid args `path` for command `scan_play_root`: invalid type: sequence, expected a string"})"},
        {"scan_play_root", R"({"path":{}})",
         R"({"err":"invalid args `path` for command `scan_play_root`: invalid type: map, expected a string"})"},
        {"scan_play_root", nullptr,
         R"({"err":"invalid args `path` for command `scan_play_root`: command scan_play_root expected a value for key path but the IPC call used a bytes payload"})"},
        {"generate_video_thumbnail_macos", R"({"filePath":"/x/videos/a.mp4"})", R"({"ok":null})"},
        {"generate_video_thumbnail_macos", R"({"filePath":""})", R"({"ok":null})"},
        {"generate_video_thumbnail_macos", R"({"filePath":7})",
         R"({"err":"invalid args `filePath` for command `generate_video_thumbnail_macos`: invalid type: integer `7`, expected a string"})"},
        {"Validate_Play_Root", "{}", R"({"err":"Command Validate_Play_Root not found"})"},
        {"", "{}", R"({"err":"Command  not found"})"},
        {"no_such_command", nullptr, R"({"err":"Command no_such_command not found"})"},
    };
    for (const auto& c : cases) {
        // Json::parse is enough here: none of these payloads repeats a key.
        Payload payload = c.args ? Payload::json(Json::parse(c.args)) : Payload::bytes();
        EXPECT_EQ(call(c.command, std::move(payload)).envelope(), c.answer) << c.command << " " << (c.args ? c.args : "<bytes>");
    }
}

TEST_F(DispatcherTest, IgnoresMembersNoArgumentAsksFor) {
    // decode_member looks up only the keys the table lists, so "extra" is never read.
    auto answer = call("generate_video_thumbnail_macos", Payload::json(Json::parse(R"({"filePath":"a","extra":1})")));
    EXPECT_EQ(answer.envelope(), R"({"ok":null})");
}

// A command of our own, to see decoding order and what happens around the command itself.
TEST(CommandDecoding, StopsAtTheFirstFailingArgumentInTableOrder) {
    // Counts how often the command's function runs, to show that a decoding failure stops before
    // it.
    int runs = 0;
    Command two = command(
        "two", Kind::sync,
        [&](HostContext&, std::string a, std::string b) -> CommandResult {
            ++runs;
            return Json(a + b);
        },
        arg<std::string>("first"), arg<std::string>("second"));
    HostContext context;
    // With both missing, first is reported; {"second":1} fails on first's absence although second
    // is also wrongly typed, since decoding stops at the first failure.
    const std::pair<const char*, const char*> cases[] = {
        {"{}", R"("invalid args `first` for command `two`: command two missing required key first")"},
        {R"({"second":1})", R"("invalid args `first` for command `two`: command two missing required key first")"},
        {R"({"first":"x"})", R"("invalid args `second` for command `two`: command two missing required key second")"},
        {R"({"first":"x","second":null})", R"("invalid args `second` for command `two`: invalid type: null, expected a string")"},
    };
    for (const auto& [args, failure] : cases) {
        Answer answer = run_command(two, context, Payload::json(Json::parse(args)));
        EXPECT_FALSE(answer.ok) << args;
        EXPECT_EQ(answer.json, failure) << args;
    }
    EXPECT_EQ(runs, 0);
    // Member order in the text does not matter: each argument is found by key and handed to the
    // function in table order, giving "xy".
    Answer answer = run_command(two, context, Payload::json(Json::parse(R"({"second":"y","first":"x"})")));
    EXPECT_EQ(answer.envelope(), R"({"ok":"xy"})");
    EXPECT_EQ(runs, 1);
}

TEST(CommandDecoding, CommandsWithoutArgumentsAcceptAnyPayload) {
    // With no arguments the fold over && is empty and yields true, so nothing is decoded and even
    // a bytes payload runs.
    Command none = command("none", Kind::sync, [](HostContext&) -> CommandResult { return Json(nullptr); });
    HostContext context;
    for (Payload payload : {Payload::json(Json::object()), Payload::json(Json(nullptr)), Payload::bytes()})
        EXPECT_EQ(run_command(none, context, payload).envelope(), R"({"ok":null})");
}

TEST(CommandDecoding, AThrowingCommandOrUnencodableValueStillAnswers) {
    HostContext context;
    Command throws = command("throws", Kind::sync, [](HostContext&) -> CommandResult {
        throw std::runtime_error("disk on fire");
    });
    // run_command catches the runtime_error and answers with "command <name> failed: " followed by
    // what().
    Answer thrown = run_command(throws, context, Payload::json(Json::object()));
    EXPECT_FALSE(thrown.ok);
    EXPECT_EQ(thrown.json, R"("command throws failed: disk on fire")");

    // The test asks only that this failure still answer as a failure whose text parses as one JSON
    // string; the wording is left open.
    Command bad_text = command("bad_text", Kind::sync,
                               [](HostContext&) -> CommandResult { return Failure{Json::array({"\xff"})}; });
    Answer unencodable = run_command(bad_text, context, Payload::json(Json::object()));
    EXPECT_FALSE(unencodable.ok);
    EXPECT_TRUE(Json::parse(unencodable.json).is_string()) << unencodable.json;
}

TEST(AsyncDispatch, AnswersFromTheWorkerThroughTheUiRoadInAnyOrder) {
    std::promise<void> release_slow;
    // slow waits on this shared future, so it cannot answer until the test has seen fast answered;
    // that fixes the order the test then checks.
    std::shared_future<void> slow_released = release_slow.get_future().share();
    std::vector<Command> table;
    table.push_back(command(
        "slow", Kind::media,
        [slow_released](HostContext&, std::string) -> CommandResult {
            slow_released.wait();
            return Json("slow");
        },
        arg<std::string>("x")));
    table.push_back(command(
        "fast", Kind::media, [](HostContext&, std::string) -> CommandResult { return Json("fast"); },
        arg<std::string>("x")));

    std::mutex mutex;
    std::vector<std::string> delivered;
    int posts = 0;
    HostContext context;
    // Two workers: slow holds one while it waits, and fast must still run and answer before slow
    // is released.
    Workers workers{2};
    // Counts each posted delivery, then delivers on the posting worker's thread.
    Dispatcher dispatcher(std::move(table), context, workers, [&](std::function<void()> deliver) {
        {
            std::lock_guard lock(mutex);
            ++posts;
        }
        deliver();
    });
    std::promise<void> fast_done, slow_done;
    auto record = [&](std::promise<void>& done) {
        return [&](Answer answer) {
            {
                std::lock_guard lock(mutex);
                delivered.push_back(answer.envelope());
            }
            done.set_value();
        };
    };
    dispatcher.dispatch("slow", Payload::json(Json::parse(R"({"x":""})")), record(slow_done));
    // fast with a bytes payload fails decoding on its worker, and that failure is still posted
    // back like any answer.
    dispatcher.dispatch("fast", Payload::bytes(), record(fast_done));
    // Ten seconds bounds the wait, so a lost reply fails the test instead of hanging it.
    ASSERT_EQ(fast_done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    release_slow.set_value();
    ASSERT_EQ(slow_done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);

    std::lock_guard lock(mutex);
    // Two posts for two calls: each asynchronous answer went through the post function once.
    EXPECT_EQ(posts, 2);
    ASSERT_EQ(delivered.size(), 2u);
    // fast's failure comes first though it was dispatched second: answers arrive in the order they
    // finish, not the order they were asked.
    EXPECT_EQ(delivered[0],
              R"({"err":"invalid args `x` for command `fast`: command fast expected a value for key x but the IPC call used a bytes payload"})");
    EXPECT_EQ(delivered[1], R"({"ok":"slow"})");
}

// A reader that pictures each path by its name, noting what it was asked.
class NamingReader final : public media::MediaReader {
public:
    // Sizes the media workers in the test below, so two reads can run at once.
    unsigned reads_at_once() const override { return 2; }
    // Only the command asking for decoded thumbnails reaches this reader; the shell command
    // answers null without calling it.
    media::ThumbnailKind thumbnail_kind() const override { return media::ThumbnailKind::decoded; }
    std::optional<std::int64_t> media_duration(const std::string&) override { return std::nullopt; }
    media::Thumbnail video_thumbnail(const std::string& path) override {
        ++asked;
        // An empty optional means no picture: the command answers null, not a failure.
        if (path.ends_with("gone.mp4")) return std::optional<std::string>();
        return std::optional<std::string>("data:image/png;base64," + path);
    }
    std::atomic<int> asked{0};
};

// Thumbnails are made on the media queue, several at once, each call answering for its own
// path; the command of another system's kind of thumbnail answers null without asking.
TEST(AsyncDispatch, ThumbnailCallsRunOnWorkersAndAnswerEachForItsOwnPath) {
    NamingReader reader;
    HostContext context;
    context.media = &reader;
    // As many workers as the reader says it can serve at once.
    Workers workers{reader.reads_at_once()};
    Dispatcher dispatcher(command_table(), context, workers, [](std::function<void()> deliver) { deliver(); });
    const struct {
        const char* command;
        bool asks;
    } commands[] = {{"generate_video_thumbnail_windows", false}, {"generate_video_thumbnail_linux", true}};
    for (const auto& [command, asks] : commands) {
        // Reset before each command, so its count of 3 or 0 covers only that command's calls.
        reader.asked = 0;
        const std::string paths[] = {"/show/videos/a.mp4", "/show/videos/gone.mp4", "/show/videos/b.mp4"};
        std::promise<std::string> answers[std::size(paths)];
        // Replies are checked against the dispatching thread: a media answer is delivered from the
        // worker that ran it, since the post function here runs deliveries directly.
        const auto caller = std::this_thread::get_id();
        std::atomic<int> answered_on_caller{0};
        for (std::size_t i = 0; i < std::size(paths); ++i) {
            dispatcher.dispatch(command, Payload::json(Json{{"filePath", paths[i]}}), [&, i](Answer answer) {
                if (std::this_thread::get_id() == caller) ++answered_on_caller;
                answers[i].set_value(answer.envelope());
            });
        }
        std::vector<std::string> got;
        for (auto& answer : answers) {
            auto future = answer.get_future();
            // A generous bound, as three reads share the media workers.
            ASSERT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready) << command;
            got.push_back(future.get());
        }
        EXPECT_EQ(answered_on_caller, 0) << command;
        EXPECT_EQ(reader.asked, asks ? 3 : 0) << command;
        EXPECT_EQ(got[0], asks ? R"({"ok":"data:image/png;base64,/show/videos/a.mp4"})" : R"({"ok":null})") << command;
        // Null for both commands: the reader finds no picture for gone.mp4, and the shell command
        // never asks.
        EXPECT_EQ(got[1], R"({"ok":null})") << command;
        EXPECT_EQ(got[2], asks ? R"({"ok":"data:image/png;base64,/show/videos/b.mp4"})" : R"({"ok":null})") << command;
    }
}

}  // namespace
}  // namespace brivo::commands
