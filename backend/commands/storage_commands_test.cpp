// The settings and playlist commands, called the way the UI calls them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "common/testing/test_folder.hpp"
#include "commands/call_json.hpp"
#include "commands/command_table.hpp"
#include "commands/dispatcher.hpp"
#include "platform/files.hpp"
#include "platform/platform.hpp"
#include "settings/view_memory.hpp"

namespace brivo::commands {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder holding a play-root "show" with one video, videos/intro.mp4, plus
// a dispatcher on one worker whose deliver function runs each answer at once on the calling
// thread.
class StorageCommands : public ::testing::Test {
protected:
    void SetUp() override {
        base = brivo::test_support::fresh_test_folder("brivo-storage-commands");
        root = base / "show";
        fs::create_directories(root / "videos");
        // The one-byte video only has to exist; the refused save below names videos/gone.mp4 and
        // not this file.
        std::ofstream(root / "videos" / "intro.mp4") << "v";
        // Settings are written under the test folder, so TearDown removes them with everything
        // else.
        context.settings_dir = (base / "config" / "com.example.App").string();
    }
    void TearDown() override { brivo::test_support::remove_test_folder(base); }

    // The envelope is filled only if the answer is delivered before dispatch returns; this holds
    // for commands answered inline. The wait test below uses a promise instead.
    std::string call(std::string_view name, const Json& args) {
        std::string envelope;
        dispatcher.dispatch(name, Payload::json(args), [&](Answer answer) { envelope = answer.envelope(); });
        return envelope;
    }
    // Reads the playlist as raw text, so a test can check that a refused save left the bytes
    // exactly as they were.
    std::string playlist_on_disk() const { return platform::read_file((root / "playlist.brv").string()).value(); }

    fs::path base, root;
    HostContext context;
    Workers workers{1};
    // The fourth argument delivers each answer by calling it straight away, so no event loop is
    // needed.
    Dispatcher dispatcher{command_table(), context, workers, [](std::function<void()> f) { f(); }};
};

// Before any set, the last play-root is null and the recent list is empty. An unknown key such as
// "extra" is ignored. The recent list puts the newest first, so /b comes before /a.
TEST_F(StorageCommands, RememberPlayRoots) {
    EXPECT_EQ(call("get_last_play_root", Json::object()), R"({"ok":null})");
    EXPECT_EQ(call("get_recent_play_roots", Json::object()), R"({"ok":[]})");
    EXPECT_EQ(call("set_last_play_root", {{"path", "/a"}, {"extra", 1}}), R"({"ok":null})");
    EXPECT_EQ(call("set_last_play_root", {{"path", "/b"}}), R"({"ok":null})");
    EXPECT_EQ(call("get_last_play_root", Json::object()), R"({"ok":"/b"})");
    EXPECT_EQ(call("get_recent_play_roots", Json::object()), R"({"ok":["/b","/a"]})");
    EXPECT_EQ(call("set_last_play_root", {{"path", nullptr}}),
              R"({"err":"invalid args `path` for command `set_last_play_root`: invalid type: null, expected a string"})");

    // With no settings folder, setting fails with "unknown path", while getting still answers null
    // rather than an error.
    context.settings_dir = "";
    EXPECT_EQ(call("set_last_play_root", {{"path", "/c"}}), R"({"err":"unknown path"})");
    EXPECT_EQ(call("get_last_play_root", Json::object()), R"({"ok":null})");
}

// View memory is kept per play-root. A root never saved loads as null, and a saved one comes back
// with its play_root added.
TEST_F(StorageCommands, RememberHowEachPlayRootLooked) {
    EXPECT_EQ(call("load_view_memory", {{"playRoot", "/a"}}), R"({"ok":null})");
    const Json memory = Json::parse(R"({"positions":{"intro":{"x":10,"y":20}},"overview":false})");
    EXPECT_EQ(call("save_view_memory", {{"playRoot", "/a"}, {"memory", memory}}), R"({"ok":null})");
    EXPECT_EQ(call("load_view_memory", {{"playRoot", "/a"}}),
              R"({"ok":{"play_root":"/a","positions":{"intro":{"x":10,"y":20}},"overview":false}})");
    EXPECT_EQ(call("load_view_memory", {{"playRoot", "/b"}}), R"({"ok":null})");
    // Saving view memory does not record the last play-root.
    EXPECT_EQ(call("get_last_play_root", Json::object()), R"({"ok":null})");

    // The memory has to be a JSON object; an array is refused before anything is written.
    EXPECT_EQ(call("save_view_memory", {{"playRoot", "/a"}, {"memory", Json::array()}}),
              R"({"err":"invalid args `memory` for command `save_view_memory`: invalid type: sequence, expected a map"})");
    // A damaged file fails with its reason, for the editor to note before starting afresh.
    const std::string name = settings::view_memory_file_name("/a");
    // Leaves a truncated file under the name the memory for "/a" is stored under.
    ASSERT_TRUE(platform::replace_file(platform::join_path(context.settings_dir, name), "{\"play_root\":"));
    EXPECT_EQ(call("load_view_memory", {{"playRoot", "/a"}}), R"({"err":")" + name + R"( is not valid JSON"})");
}

// The playlist as loaded, without the version stamp that rides along with it.
Json without_stamp(const std::string& envelope, std::string* stamp = nullptr) {
    // Answers the whole envelope with only version_stamp taken out of "ok", so dump() can be
    // compared with fixed text. It is used only on successful loads.
    Json answer = Json::parse(envelope);
    Json& ok = answer["ok"];
    if (stamp) *stamp = ok.at("version_stamp").get<std::string>();
    ok.erase("version_stamp");
    return answer;
}

// With no playlist.brv, the load answers an empty playlist with media_path "." and the fixed stamp
// "1:-".
TEST_F(StorageCommands, LoadAndSaveAPlaylist) {
    const std::string play_root = root.string();
    std::string stamp;
    EXPECT_EQ(without_stamp(call("load_playlist_file", {{"playRoot", play_root}}), &stamp).dump(),
              R"({"ok":{"play_start":"","media_path":".","playlist":[]}})");
    EXPECT_EQ(stamp, "1:-");
    // The file is written in relaxed syntax, with unquoted keys and single quotes. On load its
    // item gains the id "intro.mp4" and the empty trigger lists it did not have.
    std::ofstream(root / "playlist.brv") << "{play_start: 'intro.mp4', playlist: [{type: 'video', file: 'videos/intro.mp4'}]}";
    const Json loaded = without_stamp(call("load_playlist_file", {{"playRoot", play_root}}));
    EXPECT_EQ(loaded.dump(), R"({"ok":{"play_start":"intro.mp4","media_path":".","playlist":[{"type":"video","id":"intro.mp4",)"
                             R"("file":"videos/intro.mp4","serial_triggers":[],"time_triggers":[]}]}})");

    const Json playlist = loaded["ok"];
    // No versionStamp is given, so the save is not checked against the disk. authoredWith is
    // written into the file as authored_with.
    EXPECT_EQ(call("save_playlist_file", {{"playRoot", play_root}, {"playlist", playlist}, {"authoredWith", "t"}}),
              R"({"ok":null})");
    EXPECT_NE(playlist_on_disk().find(R"("authored_with": "t")"), std::string::npos);

    std::ofstream(root / "playlist.brv") << "{";
    EXPECT_EQ(call("load_playlist_file", {{"playRoot", play_root}}),
              R"({"err":"unexpected end of input at line 1 column 2"})");

    // A folder in the playlist's place gives a structured error. rfind(..., 0) == 0 checks only
    // that the message starts with the given text.
    fs::remove(root / "playlist.brv");
    fs::create_directory(root / "playlist.brv");
    const Json refused = Json::parse(call("load_playlist_file", {{"playRoot", play_root}}))["err"];
    EXPECT_EQ(refused.at("kind"), "not_a_file");
    EXPECT_EQ(refused.at("message").get<std::string>().rfind("playlist.brv in this play-root is a folder", 0), 0u);
}

// Two hosts on one play-root, each with its own dispatcher, as two windows would be.
TEST_F(StorageCommands, TheSecondOfTwoHostsToSaveIsToldOfTheFirstsChange) {
    // The copied context shares settings_dir, and also the same caller Abandonment through the
    // copied shared_ptr. Both dispatchers use the one worker pool.
    const std::string play_root = root.string();
    std::ofstream(root / "playlist.brv") << "{play_start: 'intro.mp4', playlist: [{type: 'video', file: 'videos/intro.mp4'}]}";
    HostContext other_context = context;
    Dispatcher other{command_table(), other_context, workers, [](std::function<void()> f) { f(); }};
    const auto call_other = [&](std::string_view name, const Json& args) {
        std::string envelope;
        other.dispatch(name, Payload::json(args), [&](Answer answer) { envelope = answer.envelope(); });
        return envelope;
    };
    std::string mine, theirs;
    // Both hosts load the same file, so `mine` and `theirs` hold the same stamp.
    Json playlist = without_stamp(call("load_playlist_file", {{"playRoot", play_root}}), &mine)["ok"];
    Json their_playlist = without_stamp(call_other("load_playlist_file", {{"playRoot", play_root}}), &theirs)["ok"];

    playlist["playlist"][0]["volume"] = 10;
    const Json saved = Json::parse(call(
        "save_playlist_file",
        {{"playRoot", play_root}, {"playlist", playlist}, {"authoredWith", "t"}, {"versionStamp", mine}}));
    ASSERT_TRUE(saved.contains("ok")) << saved.dump();
    // A successful save answers the file's new stamp, which differs from the one it was given.
    EXPECT_NE(saved["ok"].get<std::string>(), mine);
    const std::string first_change = playlist_on_disk();

    their_playlist["playlist"][0]["volume"] = 20;
    const Json save_args = {
        {"playRoot", play_root}, {"playlist", their_playlist}, {"authoredWith", "t"}, {"versionStamp", theirs}};
    // The other host still holds the stamp from before the first save, so it is refused. The
    // refusal carries the current stamp, the one the first save answered, and the file keeps the
    // first change.
    const Json refused = Json::parse(call_other("save_playlist_file", save_args))["err"];
    EXPECT_EQ(refused.at("kind"), "changed_on_disk");
    EXPECT_EQ(refused.at("message"), "playlist.brv was changed by another program since it was opened.");
    EXPECT_EQ(refused.at("version_stamp"), saved["ok"]);
    EXPECT_EQ(playlist_on_disk(), first_change);

    // Saving again with the stamp from the refusal overwrites the first change. This is how a page
    // can choose to save anyway.
    Json overwrite = save_args;
    overwrite["versionStamp"] = refused.at("version_stamp");
    EXPECT_TRUE(Json::parse(call_other("save_playlist_file", overwrite)).contains("ok"));
    EXPECT_NE(playlist_on_disk().find(R"("volume": 20)"), std::string::npos);

    // A string no load answered is refused as an argument. A null stamp saves without any check,
    // as the first save in LoadAndSaveAPlaylist did.
    overwrite["versionStamp"] = "not a stamp";
    EXPECT_EQ(call_other("save_playlist_file", overwrite),
              R"({"err":"invalid args `versionStamp` for command `save_playlist_file`: not a version stamp that )"
              R"(load_playlist_file answered"})");
    overwrite["versionStamp"] = nullptr;
    EXPECT_EQ(call_other("save_playlist_file", overwrite), R"({"ok":null})");
}

// What the page asks when the watch reports a change: our own save, with the stamp it
// answered, is no change; another program's write is one.
TEST_F(StorageCommands, PlaylistChangedOnDiskTellsAnotherProgramsWriteFromOurOwnSave) {
    // playlist_changed_on_disk compares a held stamp with the file as it is now.
    const std::string play_root = root.string();
    std::ofstream(root / "playlist.brv") << "{play_start: 'intro.mp4', playlist: [{type: 'video', file: 'videos/intro.mp4'}]}";
    std::string stamp;
    Json playlist = without_stamp(call("load_playlist_file", {{"playRoot", play_root}}), &stamp)["ok"];
    const auto changed = [&](const std::string& held) {
        return call("playlist_changed_on_disk", {{"playRoot", play_root}, {"versionStamp", held}});
    };
    // Right after loading, the held stamp matches, so the answer is false.
    EXPECT_EQ(changed(stamp), R"({"ok":false})");

    playlist["playlist"][0]["volume"] = 10;
    const Json saved = Json::parse(call(
        "save_playlist_file",
        {{"playRoot", play_root}, {"playlist", playlist}, {"authoredWith", "t"}, {"versionStamp", stamp}}));
    ASSERT_TRUE(saved.contains("ok")) << saved.dump();
    // After our own save, only the stamp that save answered counts as current; the stamp from the
    // load now reports a change.
    EXPECT_EQ(changed(saved["ok"].get<std::string>()), R"({"ok":false})");
    EXPECT_EQ(changed(stamp), R"({"ok":true})");

    // Another program's write, and then the file's removal, each report a change against the last
    // saved stamp.
    std::ofstream(root / "playlist.brv") << "{play_start: '', playlist: [] /* another program */}";
    EXPECT_EQ(changed(saved["ok"].get<std::string>()), R"({"ok":true})");
    fs::remove(root / "playlist.brv");
    EXPECT_EQ(changed(saved["ok"].get<std::string>()), R"({"ok":true})");
}

// In a host without a watch (the command-line `invoke`), following the disk answers null.
TEST_F(StorageCommands, WithoutAWatchFollowingTheDiskAnswersNull) {
    // The context's disk_watch is left null here, so both watch and stop answer null without an
    // error.
    EXPECT_EQ(call("watch_play_root", {{"path", root.string()}}), R"({"ok":null})");
    EXPECT_EQ(call("stop_watching_play_root", {{"watch", 1}}), R"({"ok":null})");
    // The wait runs on a thread of its own: its answer is waited for.
    const auto wait = [&](const Json& args) {
        std::promise<std::string> answered;
        dispatcher.dispatch("wait_play_root_change", Payload::json(args),
                            [&](Answer answer) { answered.set_value(answer.envelope()); });
        return answered.get_future().get();
    };
    EXPECT_EQ(wait({{"watch", 1}, {"seen", 0}}), R"({"ok":null})");
    // seen must be unsigned; -1 is refused while the arguments are read.
    EXPECT_EQ(wait({{"watch", 1}, {"seen", -1}}),
              R"({"err":"invalid args `seen` for command `wait_play_root_change`: invalid type: integer `-1`, expected an unsigned integer"})");
}

// The playlist holds a duplicate id "a", a play_start that is only a space, and one item whose
// file is missing.
TEST_F(StorageCommands, RefusedSaveAnswersTheListAndTouchesNothing) {
    const std::string play_root = root.string();
    std::ofstream(root / "playlist.brv") << "before";
    Json playlist = {{"play_start", " "},
                     {"playlist",
                      {{{"type", "video"}, {"id", "a"}, {"file", "videos/gone.mp4"}},
                       {{"type", "video"}, {"id", "a"}, {"file", "videos/intro.mp4"}}}}};
    // Every problem comes back at once, as a list. A blank play_start counts as not set. The
    // second item's file exists, so only gone.mp4 is named.
    EXPECT_EQ(call("save_playlist_file", {{"playRoot", play_root}, {"playlist", playlist}, {"authoredWith", "t"}}),
              R"({"err":["Duplicate id \"a\" is used by more than one item.",)"
              R"("play_start is not set — mark one item as the start item.",)"
              R"("Item \"a\": file \"videos/gone.mp4\" doesn't exist."]})");

    // Each failure is checked against the full envelope: this prefix, the failure, then the
    // closing quote and brace.
    const std::string prefix = "{\"err\":\"invalid args `";
    // In order: no playRoot at all; no authoredWith, even with the other keys present; a
    // fractional volume where an i64 is expected; and an item with no id.
    const std::pair<Json, std::string> argument_failures[] = {
        {Json::object(),
         "playRoot` for command `save_playlist_file`: command save_playlist_file missing required key playRoot"},
        {{{"playRoot", play_root}, {"playlist", {{"play_start", "a"}}}},
         "authoredWith` for command `save_playlist_file`: command save_playlist_file missing required key authoredWith"},
        {{{"playRoot", play_root},
          {"playlist", {{"playlist", {{{"type", "video"}, {"id", "a"}, {"file", "f"}, {"volume", 5.5}}}}}},
          {"authoredWith", "t"}},
         "playlist` for command `save_playlist_file`: invalid type: floating point `5.5`, expected i64"},
        {{{"playRoot", play_root},
          {"playlist", {{"playlist", {{{"type", "video"}, {"file", "f"}}}}}},
          {"authoredWith", "t"}},
         "playlist` for command `save_playlist_file`: missing field `id`"},
    };
    for (const auto& [args, failure] : argument_failures) {
        SCOPED_TRACE(args.dump());
        EXPECT_EQ(call("save_playlist_file", args), prefix + failure + "\"}");
    }
    // No refused call, whether the playlist failed checks or its arguments failed to read, wrote
    // to the file.
    EXPECT_EQ(playlist_on_disk(), "before");

    // The play-root is removed entirely. The item's file is an absolute path under base that does
    // exist, so the only error left is the operating system's for the missing folder.
    fs::remove_all(root);
    playlist = {{"play_start", "a"}, {"playlist", {{{"type", "video"}, {"id", "a"}, {"file", (base / "x").string()}}}}};
    std::ofstream(base / "x") << "x";
#ifdef _WIN32
    const std::string no_such_folder = platform::os_error_text(3);  // ERROR_PATH_NOT_FOUND
#else
    const std::string no_such_folder = "No such file or directory (os error 2)";
#endif
    EXPECT_EQ(call("save_playlist_file", {{"playRoot", play_root}, {"playlist", playlist}, {"authoredWith", "t"}}),
              R"({"err":[)" + Json(no_such_folder).dump() + "]}");
}

// The argument follows the file's rules, where a key given twice fails the read, although
// the request text itself is JSON whose usual readers keep only the last value.
TEST_F(StorageCommands, AKeyGivenTwiceInThePlaylistArgumentFailsAtEveryLevelAndWritesNothing) {
    // The play-root is dumped as a JSON string, quotes and escapes included, so it can be spliced
    // into the raw request text.
    const std::string play_root = Json(root.string()).dump();
    std::ofstream(root / "playlist.brv") << "before";
    // The item is left without its closing brace, so each case can append members to it.
    const std::string item = R"({"type":"video","id":"a","file":"videos/intro.mp4")";
    // The repeated key sits at a different depth in each case: top level, the playlist, an item, a
    // serial trigger and a time trigger.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"play_start":"a","play_start":"a","playlist":[)" + item + "}]}", "play_start"},
        {R"({"play_start":"a","playlist":[],"playlist":[)" + item + "}]}", "playlist"},
        {R"({"play_start":"a","playlist":[)" + item + R"(,"file":"videos/intro.mp4"}]})", "file"},
        {R"({"play_start":"a","playlist":[)" + item + R"(,"volume":null,"volume":3}]})", "volume"},
        {R"({"play_start":"a","playlist":[)" + item +
             R"(,"serial_triggers":[{"receive":1,"jump_to":"a","receive":2}]}]})",
         "receive"},
        {R"({"play_start":"a","playlist":[)" + item + R"(,"time_triggers":[{"elapsed_ms":1,"send":2,"send":3}]}]})",
         "send"},
    };
    for (const auto& [playlist, key] : cases) {
        SCOPED_TRACE(playlist);
        // parse_call_json keeps repeated keys (see the CallJson test), so the repeats reach the
        // playlist reader, which refuses them.
        auto args = parse_call_json(R"({"playRoot":)" + play_root + R"(,"playlist":)" + playlist +
                                    R"(,"authoredWith":"t"})");
        ASSERT_TRUE(args);
        EXPECT_EQ(call("save_playlist_file", *args),
                  "{\"err\":\"invalid args `playlist` for command `save_playlist_file`: duplicate field `" + key + "`\"}");
    }
    EXPECT_EQ(playlist_on_disk(), "before");

    // Keys the record does not know are skipped, repeated or not, as in a file.
    auto args = parse_call_json(R"({"playRoot":)" + play_root + R"(,"playlist":{"play_start":"a","x":1,"x":2,"playlist":[)" +
                                item + R"(,"note":1,"note":2}]},"authoredWith":"t"})");
    ASSERT_TRUE(args);
    EXPECT_EQ(call("save_playlist_file", *args), R"({"ok":null})");
}

TEST(CallJson, KeepsEveryMemberInOrderAndRefusesWhatIsNotJson) {
    // Repeats are kept in order: "a" appears twice and "c" twice inside the array, and at("a")
    // answers the first value, 1.
    auto parsed = parse_call_json(R"({"a":1,"b":[{"c":2,"c":3}],"a":4})");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->dump(), R"({"a":1,"b":[{"c":2,"c":3}],"a":4})");
    EXPECT_EQ(parsed->at("a"), 1);
    // Refused in turn: empty text, an unclosed object, a trailing comma, text after the value, and
    // single quotes.
    for (const char* text : {"", "{", R"({"a":1,})", "[1] 2", "{'a':1}"}) EXPECT_FALSE(parse_call_json(text)) << text;
    // Surrounding whitespace is allowed, and a bare null is a valid call text.
    EXPECT_EQ(parse_call_json(" null ")->dump(), "null");
}

}  // namespace
}  // namespace brivo::commands
