/*
 * Tests HostCore against a fake platform whose UI thread is a queue drained by hand. Also tests
 * the embedded UI table, content types, the icon, the message-box answers shared with the UI, and
 * the external-link check. Each HostCore test sends JSON text through handle_message and collects
 * the replies in a vector. It can then check that every request got exactly one answer, and
 * whether that answer came at once or only after a posted UI task ran. The fake dialogs and the
 * fake platform record what they were asked, so the tests can compare arguments and counts.
 */
#include "host/core/host_core.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <string>

#include "common/app_version.hpp"
#include "common/testing/shared_cases.hpp"
#include "host/core/app_config.hpp"
#include "host/core/content_type.hpp"
#include "host/core/embedded_ui.hpp"

namespace brivo::host {
namespace {

// Returns whatever the test set in folder or file, and records the title and start folder the file
// picker was asked for.
class FakeDialogs : public commands::DialogService {
public:
    std::optional<std::string> pick_folder(Abandonment&) override { return folder; }
    std::optional<std::string> pick_file(std::string_view title, std::string_view start, Abandonment&) override {
        asked_title = title;
        asked_start = start;
        return file;
    }
    std::optional<std::string> folder, file;
    std::string asked_title, asked_start;
};

// A host whose UI thread is a queue the test drains by hand, so that the test sees when
// an answer arrives and on which side of the queue.
class FakePlatform : public HostPlatform {
public:
    // The lock guards the queue against posts from worker threads. The notify comes after the lock
    // is released and wakes run_one_ui_task.
    void post_to_ui(std::function<void()> task) override {
        {
            std::lock_guard lock(mutex);
            queue.push_back(std::move(task));
        }
        posted.notify_all();
    }
    commands::DialogService& dialogs() override { return fake_dialogs; }
    void set_title(std::string_view text) override { title = text; }
    void notify_close_requested() override { ++notifications; }
    void destroy_window() override { ++destroyed; }
    void show_message_box(const MessageBox& box, std::function<void(std::string)> answer) override {
        shown = box;
        pending_box = std::move(answer);
    }

    // Waits for the next task posted to the UI thread and runs it.
    void run_one_ui_task() {
        std::unique_lock lock(mutex);
        // Fails the test instead of hanging when no task arrives within ten seconds. Inside this
        // void helper, a failed ASSERT returns only from the helper.
        ASSERT_TRUE(posted.wait_for(lock, std::chrono::seconds(10), [&] { return !queue.empty(); }));
        auto task = std::move(queue.front());
        queue.pop_front();
        // Unlocked before the task runs, so a task that posts again does not block on the mutex it
        // would need.
        lock.unlock();
        task();
    }

    FakeDialogs fake_dialogs;
    std::string title;
    int notifications = 0, destroyed = 0;
    std::optional<MessageBox> shown;
    std::function<void(std::string)> pending_box;
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<std::function<void()>> queue;
};

class HostCoreTest : public ::testing::Test {
protected:
    // Every reply, in order; a test checks that each request got exactly one.
    void send(const std::string& text) {
        // Host operations reply synchronously, so replies is already filled when handle_message
        // returns. Asynchronous commands append only when their posted task runs.
        core.handle_message(text, [this](std::string answer) { replies.push_back(std::move(answer)); });
    }
    // Returns the last reply and clears the list, and flags the test if there was not exactly one.
    // With no reply it returns empty text.
    std::string only_reply() {
        EXPECT_EQ(replies.size(), 1u);
        std::string reply = replies.empty() ? "" : replies.back();
        replies.clear();
        return reply;
    }

    FakePlatform platform;
    // Declared after platform, so the core is built after it and destroyed before it, as the
    // core's reference to the platform needs.
    HostCore core{platform, "/nonexistent-settings"};
    std::vector<std::string> replies;
};

TEST_F(HostCoreTest, AnswersHostOperationsAndMalformedRequests) {
    // Built from the version text, so the case keeps matching when the version changes.
    const std::string version_answer = std::string(R"({"ok":")") + app::kVersionText + R"("})";
    // Each case pairs a request with its single expected reply. The cases cover missing or
    // wrong-typed arguments, unknown names, a command sent without args, and texts that are not
    // JSON objects. Command names are matched with case: "Validate_play_root" is not found.
    const std::pair<const char*, std::string> cases[] = {
        {R"({"host":"version"})", version_answer},
        {R"({"host":"set_title","title":"Brivo Rezevi"})", R"({"ok":null})"},
        {R"({"host":"set_title"})", R"({"err":"set_title needs a text title"})"},
        {R"({"host":"fly"})", R"({"err":"Host operation fly not found"})"},
        {R"({"host":"message_box","text":"t","buttons":"YesNo"})",
         R"({"err":"message_box buttons must be Ok, OkCancel or {yes, no?, cancel}"})"},
        {R"({"host":"message_box","text":"t","buttons":{"yes":"Overwrite","no":"Keep editing"}})",
         R"({"err":"message_box custom buttons need texts for yes and cancel, and for no if given"})"},
        {R"({"host":"message_box","text":"t","buttons":{"yes":"Overwrite","no":3,"cancel":"Keep editing"}})",
         R"({"err":"message_box custom buttons need texts for yes and cancel, and for no if given"})"},
        {R"({"command":"Validate_play_root","args":{}})", R"({"err":"Command Validate_play_root not found"})"},
        {R"({"command":"validate_play_root"})",
         R"({"err":"invalid args `path` for command `validate_play_root`: command validate_play_root missing required key path"})"},
        {R"({"command":7})", R"({"err":"A command name must be a text"})"},
        {"[1]", R"({"err":"A host request must be a JSON object"})"},
        {"{not json", R"({"err":"A host request must be a JSON object"})"},
        {"{}", R"({"err":"A host request names a command or a host operation"})"},
    };
    for (const auto& [request, answer] : cases) {
        send(request);
        EXPECT_EQ(only_reply(), answer) << request;
    }
    // Only the well-formed set_title case reached the platform.
    EXPECT_EQ(platform.title, "Brivo Rezevi");
}

// Each request holds, where "@" stands, a value nested far deeper than the stack could
// recurse, often with members after it; it must be answered as the same request with a
// shallow `[]` there.
TEST_F(HostCoreTest, AnswersRequestsNestedFarDeeperThanTheStackCouldRecurse) {
    // Each depth is far beyond what recursion could handle. The answer with the nested value must
    // equal the answer with a shallow "[]", whether the value is an argument, the whole of args,
    // or an unknown member followed by others. The 50,000 case names no command at all.
    const std::pair<const char*, std::size_t> cases[] = {
        {R"({"command":"validate_play_root","args":{"path":@}})", 1'000'000},
        {R"({"command":"validate_play_root","args":@})", 1'000'000},
        {R"({"command":"save_playlist_file","args":{"playRoot":"/plays/r","playlist":@,"authoredWith":"t"}})",
         1'000'000},
        {R"({"command":"save_playlist_file","args":{"playRoot":"/plays/r","playlist":{"play_start":"a",)"
         R"("media_path":".","playlist":[{"type":"video","id":"a","file":"videos/a.mp4","unknown":@,"next":"a"}]},)"
         R"("authoredWith":"t"}})",
         1'000'000},
        {R"({"x":@,"a":1,"b":2})", 50'000},
        {R"({"command":"validate_play_root","args":{"x":@,"path":"/nonexistent"}})", 1'000'000},
    };
    for (const auto& [pattern, depth] : cases) {
        SCOPED_TRACE(pattern);
        // Replaces the single "@" in the pattern with the given value.
        auto with = [pattern = std::string(pattern)](const std::string& value) {
            std::string request = pattern;
            return request.replace(request.find('@'), 1, value);
        };
        send(with("[]"));
        const std::string expected = only_reply();
        // For a depth of 3 this builds "[[[]]]".
        send(with(std::string(depth, '[') + std::string(depth, ']')));
        EXPECT_EQ(only_reply(), expected);
    }
}

TEST_F(HostCoreTest, HandsTheStartPlayRootOutOnce) {
    send(R"({"host":"take_start_play_root"})");
    EXPECT_EQ(only_reply(), R"({"ok":null})") << "started without a folder";
    // The path holds quotes, so the answer below checks that they come back escaped as JSON.
    core.set_start_play_root("/plays/\"lobby\"");
    send(R"({"host":"take_start_play_root"})");
    EXPECT_EQ(only_reply(), R"({"ok":"/plays/\"lobby\""})");
    send(R"({"host":"take_start_play_root"})");
    EXPECT_EQ(only_reply(), R"({"ok":null})") << "a page that starts again shows the plain start screen";
}

TEST_F(HostCoreTest, ClosesAtOnceUnlessThePageIsSubscribed) {
    // Not subscribed yet, so the native close request says to close at once.
    EXPECT_TRUE(core.close_requested());

    send(R"({"host":"set_close_subscribed","subscribed":true})");
    EXPECT_EQ(only_reply(), R"({"ok":null})");
    EXPECT_FALSE(core.close_requested());
    send(R"({"host":"close"})");
    EXPECT_EQ(only_reply(), R"({"ok":null})");
    // Two notifications, one from the direct close_requested call and one from the page's close
    // operation, and the window stays open.
    EXPECT_EQ(platform.notifications, 2);
    EXPECT_EQ(platform.destroyed, 0);

    // Destroying does not ask again.
    send(R"({"host":"destroy"})");
    EXPECT_EQ(only_reply(), R"({"ok":null})");
    EXPECT_EQ(platform.notifications, 2);
    EXPECT_EQ(platform.destroyed, 1);

    // After unsubscribing, close destroys the window without notifying, and both requests are
    // answered.
    send(R"({"host":"set_close_subscribed","subscribed":false})");
    send(R"({"host":"close"})");
    EXPECT_EQ(replies.size(), 2u);
    EXPECT_EQ(platform.notifications, 2);
    EXPECT_EQ(platform.destroyed, 2);
}

TEST_F(HostCoreTest, AnswersAMessageBoxWhenTheAuthorHasChosen) {
    send(R"({"host":"message_box","text":"Save changes?","title":"Unsaved","kind":"warning",
             "buttons":{"yes":"OK","no":"No","cancel":"Cancel"}})");
    // No reply until the fake's stored callback is called with the chosen button.
    EXPECT_TRUE(replies.empty());
    ASSERT_TRUE(platform.shown);
    EXPECT_EQ(platform.shown->title, "Unsaved");
    EXPECT_EQ(platform.shown->kind, MessageBox::Kind::warning);
    // Pressing no answers with the text given for no in the custom buttons.
    platform.pending_box(message_box_answer(*platform.shown, MessageBox::Pressed::no));
    EXPECT_EQ(only_reply(), R"({"ok":"No"})");

    MessageBox ok_cancel{"q", std::nullopt, MessageBox::Kind::info, MessageBox::Buttons::ok_cancel, {}};
    // For OkCancel, yes gives "Ok", and both no and dismissed give "Cancel". A default box that is
    // dismissed gives "Ok".
    EXPECT_EQ(message_box_answer(ok_cancel, MessageBox::Pressed::yes), "Ok");
    EXPECT_EQ(message_box_answer(ok_cancel, MessageBox::Pressed::no), "Cancel");
    EXPECT_EQ(message_box_answer(ok_cancel, MessageBox::Pressed::dismissed), "Cancel");
    EXPECT_EQ(message_box_answer(MessageBox{}, MessageBox::Pressed::dismissed), "Ok");
}

TEST_F(HostCoreTest, PickersAnswerLaterOnTheUiThread) {
    struct Case {
        const char* request;
        std::optional<std::string> chosen;
        const char* answer;
    };
    const Case cases[] = {
        {R"({"command":"pick_play_root_folder","args":{}})", "/srv/plays/lobby", R"({"ok":"/srv/plays/lobby"})"},
        {R"({"command":"pick_play_root_folder","args":{}})", std::nullopt, R"({"ok":null})"},
        {R"({"command":"pick_relink_file","args":{"playRoot":"/srv/lobby/","subfolder":"videos"}})",
         "/srv/lobby/videos/intro.mp4", R"({"ok":"videos/intro.mp4"})"},
        {R"({"command":"pick_relink_file","args":{"playRoot":"/srv/lobby","subfolder":"videos"}})",
         "/srv/lobby/videos/old/intro.mp4", R"({"err":"Selected file must be directly inside videos/"})"},
        {R"({"command":"pick_relink_file","args":{"playRoot":"/srv/lobby","subfolder":"videos"}})",
         std::nullopt, R"({"ok":null})"},
        {R"({"command":"pick_relink_file","args":{"playRoot":"/srv/lobby"}})", std::nullopt,
         R"({"err":"invalid args `subfolder` for command `pick_relink_file`: command pick_relink_file missing required key subfolder"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        // Both pickers are fed the same chosen value, so one setting serves either command.
        platform.fake_dialogs.folder = c.chosen;
        platform.fake_dialogs.file = c.chosen;
        send(c.request);
        // Picker commands run on a worker and post their answer, so nothing arrives until the
        // queued task runs.
        EXPECT_TRUE(replies.empty()) << "answered off the UI thread";
        platform.run_one_ui_task();
        EXPECT_EQ(only_reply(), c.answer);
    }
    // The last case fails in argument decoding before any picker opens. These values are therefore
    // what the case before it asked for: the title, and the play-root joined with the subfolder.
    EXPECT_EQ(platform.fake_dialogs.asked_title, "Locate file");
    EXPECT_EQ(platform.fake_dialogs.asked_start, "/srv/lobby/videos");
}

TEST_F(HostCoreTest, GrantsMediaAccessThroughTheCommand) {
    auto media = [&](const char* encoded) { return core.serve_media({"GET", encoded, std::nullopt, std::nullopt}).status; };
    // Before any grant, a media request under /tmp is refused with 403.
    EXPECT_EQ(media("%2Ftmp%2Fnothing-here.png"), 403);

    const std::pair<const char*, const char*> cases[] = {
        {R"({"command":"register_play_root_asset_scope","args":{"path":"/tmp"}})", R"({"ok":null})"},
        {R"({"command":"register_play_root_asset_scope","args":{"path":"/tmp"}})", R"({"ok":null})"},
        {R"({"command":"register_play_root_asset_scope","args":{"path":""}})",
         R"({"err":"Cannot grant media access: the play-root path is empty"})"},
        {R"({"command":"register_play_root_asset_scope","args":{"path":"plays/lobby"}})",
         R"({"err":"Cannot grant media access to plays/lobby: the play-root path is not absolute"})"},
    };
    for (const auto& [request, answer] : cases) {
        send(request);
        EXPECT_EQ(only_reply(), answer) << request;
    }
    // The folder granted twice is listed once.
    EXPECT_EQ(core.grants().folders(), std::vector<std::string>{"/tmp"});
    // Once /tmp is granted, the missing file gives 404 instead of 403.
    EXPECT_EQ(media("%2Ftmp%2Fnothing-here.png"), 404);
}

TEST(EmbeddedUi, HoldsTheEntryDocumentOneScriptOneStyleSheetAndPictures) {
    // Counts files by content type. Each comparison adds as 0 or 1.
    int scripts = 0, styles = 0, pictures = 0;
    for (const UiFile& file : ui_files()) {
        SCOPED_TRACE(std::string(file.path));
        auto contents = decompress(file);
        ASSERT_TRUE(contents);
        EXPECT_EQ(contents->size(), file.size);
        std::string_view type = content_type(file.path);
        scripts += type == "text/javascript; charset=utf-8";
        styles += type == "text/css; charset=utf-8";
        pictures += type.starts_with("image/");
    }
    EXPECT_EQ(scripts, 1);
    EXPECT_EQ(styles, 1);
    EXPECT_EQ(pictures, 2);

    // "/" names the entry document, the same entry that "/index.html" finds.
    const UiFile* entry = find_ui_file("/");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->path, "index.html");
    EXPECT_NE(decompress(*entry)->find("<div id=\"root\">"), std::string::npos);
    EXPECT_EQ(find_ui_file("/index.html"), entry);
    EXPECT_EQ(find_ui_file("/missing.js"), nullptr);
}

TEST(EmbeddedUi, ServesAFileItsPathNamesOrNotFound) {
    using Headers = std::vector<std::pair<std::string, std::string>>;
    const std::string entry = *decompress(*find_ui_file("/"));
    const auto headers = [](std::string type, std::size_t length) {
        return Headers{{"Content-Type", std::move(type)},
                       {"Content-Length", std::to_string(length)},
                       {"X-Content-Type-Options", "nosniff"},
                       {"Cache-Control", "no-cache"}};
    };
    const Headers found = headers("text/html; charset=utf-8", entry.size());
    // 9 is the length of "Not found", the 404 body checked below.
    const Headers not_found = headers("text/plain; charset=utf-8", 9);
    // Holds references to the two header lists above, which outlive the array.
    const struct {
        const char* path;
        int status;
        const Headers& headers;
    } cases[] = {
        {"/", 200, found},
        {"", 200, found},
        {"/index.html", 200, found},
        {"index.html?token=abc#top", 200, found},
        {"/?token=abc", 200, found},
        {"/missing.js", 404, not_found},
        {"/index.html/", 404, not_found},
        {"/INDEX.HTML", 404, not_found},
    };
    // Queries, fragments, a missing leading slash and the empty path all reach index.html. A
    // difference in case, or a trailing slash, gives 404.
    for (const auto& c : cases) {
        UiFileResponse response = serve_ui_file(c.path);
        EXPECT_EQ(response.status, c.status) << c.path;
        EXPECT_EQ(response.headers, c.headers) << c.path;
        EXPECT_EQ(response.body, c.status == 200 ? entry : "Not found") << c.path;
    }
}

// The pixel buffer must hold four bytes for each of the 32 by 32 pixels. The main window's
// defaults are checked alongside.
TEST(AppConfig, IconIs32By32Rgba) {
    AppIcon icon = app_icon();
    EXPECT_EQ(icon.width, 32);
    EXPECT_EQ(icon.height, 32);
    EXPECT_EQ(icon.rgba.size(), 32u * 32u * 4u);
    EXPECT_EQ(kMainWindow.label, "main");
    EXPECT_EQ(kMainWindow.title, "brivo-author");
}

// The browser host's in-page box answers the same way (the UI's tests read these cases).
TEST(MessageBoxAnswer, AgreesWithTheInPageBoxOnTheSharedCases) {
    const std::pair<const char*, MessageBox::Pressed> pressed_by_name[] = {
        {"yes", MessageBox::Pressed::yes},
        {"no", MessageBox::Pressed::no},
        {"cancel", MessageBox::Pressed::cancel},
        {"dismissed", MessageBox::Pressed::dismissed},
    };
    // Each case from the shared JSON file gives the buttons, the name of the pressed button and
    // the expected answer text.
    for (const Json& c : test_support::shared_cases("message_box_answers.json")) {
        SCOPED_TRACE(c.dump());
        auto box = message_box_from_json({{"text", "t"}, {"buttons", c.at("buttons")}});
        ASSERT_TRUE(box) << box.error();
        // The pressed name is looked up in the table above, and an unknown name fails the case.
        const auto pressed = std::find_if(std::begin(pressed_by_name), std::end(pressed_by_name),
                                          [&](const auto& entry) { return c.at("pressed") == entry.first; });
        ASSERT_NE(pressed, std::end(pressed_by_name));
        EXPECT_EQ(message_box_answer(box.value(), pressed->second), c.at("answer").get<std::string>());
    }
}

}  // namespace
}  // namespace brivo::host

TEST(ExternalLinks, OnlyWebAndMailAddressesLeaveTheWindow) {
    for (std::string_view uri : {"http://example.org/", "HTTPS://example.org/a?b", "mailto:someone@example.org"}) {
        EXPECT_TRUE(brivo::host::is_external_link(uri)) << uri;
    }
    // A bare scheme without a colon, a longer scheme that begins with "http", and other schemes
    // such as file, javascript and the app's own all stay inside.
    for (std::string_view uri : {"file:///etc/passwd", "javascript:alert(1)", "brivo://app/index.html", "https",
                                 "httpx://example.org/", "mailto"}) {
        EXPECT_FALSE(brivo::host::is_external_link(uri)) << uri;
    }
}
