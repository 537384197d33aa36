#include "commands/dispatcher.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "commands/command_table.hpp"
#include "common/testing/test_folder.hpp"

namespace brivo::commands {
namespace {

struct DecodeCase {
    const char* command;
    const char* args;  // JSON text, or nullptr for a bytes payload
    const char* answer;
};

class DispatcherTest : public ::testing::Test {
protected:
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
    Workers workers{2};
    Dispatcher dispatcher{command_table(), context, workers, [](std::function<void()> f) { f(); }};
};

TEST_F(DispatcherTest, AnswersDecodeFailuresWithExactTexts) {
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
        Payload payload = c.args ? Payload::json(Json::parse(c.args)) : Payload::bytes();
        EXPECT_EQ(call(c.command, std::move(payload)).envelope(), c.answer) << c.command << " " << (c.args ? c.args : "<bytes>");
    }
}

TEST_F(DispatcherTest, IgnoresMembersNoArgumentAsksFor) {
    auto answer = call("generate_video_thumbnail_macos", Payload::json(Json::parse(R"({"filePath":"a","extra":1})")));
    EXPECT_EQ(answer.envelope(), R"({"ok":null})");
}

// A command of our own, to see decoding order and what happens around the command itself.
TEST(CommandDecoding, StopsAtTheFirstFailingArgumentInTableOrder) {
    int runs = 0;
    Command two = command(
        "two", Kind::sync,
        [&](HostContext&, std::string a, std::string b) -> CommandResult {
            ++runs;
            return Json(a + b);
        },
        arg<std::string>("first"), arg<std::string>("second"));
    HostContext context;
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
    Answer answer = run_command(two, context, Payload::json(Json::parse(R"({"second":"y","first":"x"})")));
    EXPECT_EQ(answer.envelope(), R"({"ok":"xy"})");
    EXPECT_EQ(runs, 1);
}

TEST(CommandDecoding, CommandsWithoutArgumentsAcceptAnyPayload) {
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
    Answer thrown = run_command(throws, context, Payload::json(Json::object()));
    EXPECT_FALSE(thrown.ok);
    EXPECT_EQ(thrown.json, R"("command throws failed: disk on fire")");

    Command bad_text = command("bad_text", Kind::sync,
                               [](HostContext&) -> CommandResult { return Failure{Json::array({"\xff"})}; });
    Answer unencodable = run_command(bad_text, context, Payload::json(Json::object()));
    EXPECT_FALSE(unencodable.ok);
    EXPECT_TRUE(Json::parse(unencodable.json).is_string()) << unencodable.json;
}

TEST(AsyncDispatch, AnswersFromTheWorkerThroughTheUiRoadInAnyOrder) {
    std::promise<void> release_slow;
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
    Workers workers{2};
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
    dispatcher.dispatch("fast", Payload::bytes(), record(fast_done));
    ASSERT_EQ(fast_done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    release_slow.set_value();
    ASSERT_EQ(slow_done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);

    std::lock_guard lock(mutex);
    EXPECT_EQ(posts, 2);
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0],
              R"({"err":"invalid args `x` for command `fast`: command fast expected a value for key x but the IPC call used a bytes payload"})");
    EXPECT_EQ(delivered[1], R"({"ok":"slow"})");
}

// Thumbnails are made on the workers, several at once, each call answering for its own
// path; a system answers null for every path of another system's command, and for a file
// that is no video.
TEST(AsyncDispatch, ThumbnailCallsRunOnWorkersAndAnswerEachForItsOwnPath) {
    const auto folder = test_support::fresh_test_folder("brivo-thumbnail-dispatch");
    const std::string video = (folder / "intro.mp4").string();
    std::ofstream(video, std::ios::binary) << std::string(4096, '\0');
    const std::string missing = (folder / "gone.mp4").string();

    HostContext context;
    Workers workers{2};
    Dispatcher dispatcher(command_table(), context, workers, [](std::function<void()> deliver) { deliver(); });
    for (const std::string command : {"generate_video_thumbnail_windows", "generate_video_thumbnail_linux"}) {
        const std::string paths[] = {video, missing, video, missing};
        std::promise<std::string> answers[std::size(paths)];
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
            ASSERT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready) << command;
            got.push_back(future.get());
        }
        EXPECT_EQ(answered_on_caller, 0) << command;
#ifdef _WIN32
        const bool pictured = command == "generate_video_thumbnail_windows";
#else
        const bool pictured = false;
#endif
        if (pictured) {
            EXPECT_EQ(got[0].rfind(R"({"ok":"data:image/png;base64,iVBORw0KGgo)", 0), 0u) << got[0].substr(0, 80);
            EXPECT_EQ(got[2], got[0]);
        } else {
            EXPECT_EQ(got[0], R"({"ok":null})") << command;
            EXPECT_EQ(got[2], R"({"ok":null})") << command;
        }
        EXPECT_EQ(got[1], R"({"ok":null})") << command;
        EXPECT_EQ(got[3], R"({"ok":null})") << command;
    }
    test_support::remove_test_folder(folder);
}

}  // namespace
}  // namespace brivo::commands
