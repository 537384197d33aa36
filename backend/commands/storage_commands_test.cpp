// The settings and playlist commands, called the way the UI calls them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

class StorageCommands : public ::testing::Test {
protected:
    void SetUp() override {
        base = brivo::test_support::fresh_test_folder("brivo-storage-commands");
        root = base / "show";
        fs::create_directories(root / "videos");
        std::ofstream(root / "videos" / "intro.mp4") << "v";
        context.settings_dir = (base / "config" / "com.example.App").string();
    }
    void TearDown() override { brivo::test_support::remove_test_folder(base); }

    std::string call(std::string_view name, const Json& args) {
        std::string envelope;
        dispatcher.dispatch(name, Payload::json(args), [&](Answer answer) { envelope = answer.envelope(); });
        return envelope;
    }
    std::string playlist_on_disk() const { return platform::read_file((root / "playlist.brv").string()).value(); }

    fs::path base, root;
    HostContext context;
    WorkerPool workers{1};
    Dispatcher dispatcher{command_table(), context, workers, [](std::function<void()> f) { f(); }};
};

TEST_F(StorageCommands, RememberPlayRoots) {
    EXPECT_EQ(call("get_last_play_root", Json::object()), R"({"ok":null})");
    EXPECT_EQ(call("get_recent_play_roots", Json::object()), R"({"ok":[]})");
    EXPECT_EQ(call("set_last_play_root", {{"path", "/a"}, {"extra", 1}}), R"({"ok":null})");
    EXPECT_EQ(call("set_last_play_root", {{"path", "/b"}}), R"({"ok":null})");
    EXPECT_EQ(call("get_last_play_root", Json::object()), R"({"ok":"/b"})");
    EXPECT_EQ(call("get_recent_play_roots", Json::object()), R"({"ok":["/b","/a"]})");
    EXPECT_EQ(call("set_last_play_root", {{"path", nullptr}}),
              R"({"err":"invalid args `path` for command `set_last_play_root`: invalid type: null, expected a string"})");

    context.settings_dir = "";
    EXPECT_EQ(call("set_last_play_root", {{"path", "/c"}}), R"({"err":"unknown path"})");
    EXPECT_EQ(call("get_last_play_root", Json::object()), R"({"ok":null})");
}

TEST_F(StorageCommands, RememberHowEachPlayRootLooked) {
    EXPECT_EQ(call("load_view_memory", {{"playRoot", "/a"}}), R"({"ok":null})");
    const Json memory = Json::parse(R"({"positions":{"intro":{"x":10,"y":20}},"overview":false})");
    EXPECT_EQ(call("save_view_memory", {{"playRoot", "/a"}, {"memory", memory}}), R"({"ok":null})");
    EXPECT_EQ(call("load_view_memory", {{"playRoot", "/a"}}),
              R"({"ok":{"play_root":"/a","positions":{"intro":{"x":10,"y":20}},"overview":false}})");
    EXPECT_EQ(call("load_view_memory", {{"playRoot", "/b"}}), R"({"ok":null})");
    EXPECT_EQ(call("get_last_play_root", Json::object()), R"({"ok":null})");

    EXPECT_EQ(call("save_view_memory", {{"playRoot", "/a"}, {"memory", Json::array()}}),
              R"({"err":"invalid args `memory` for command `save_view_memory`: invalid type: sequence, expected a map"})");
    // A damaged file fails with its reason, for the editor to note before starting afresh.
    const std::string name = settings::view_memory_file_name("/a");
    ASSERT_TRUE(platform::replace_file(platform::join_path(context.settings_dir, name), "{\"play_root\":"));
    EXPECT_EQ(call("load_view_memory", {{"playRoot", "/a"}}), R"({"err":")" + name + R"( is not valid JSON"})");
}

TEST_F(StorageCommands, LoadAndSaveAPlaylist) {
    const std::string play_root = root.string();
    EXPECT_EQ(call("load_playlist_file", {{"playRoot", play_root}}),
              R"({"ok":{"play_start":"","media_path":".","playlist":[]}})");
    std::ofstream(root / "playlist.brv") << "{play_start: 'intro.mp4', playlist: [{type: 'video', file: 'videos/intro.mp4'}]}";
    const std::string loaded = call("load_playlist_file", {{"playRoot", play_root}});
    EXPECT_EQ(loaded, R"({"ok":{"play_start":"intro.mp4","media_path":".","playlist":[{"type":"video","id":"intro.mp4",)"
                      R"("file":"videos/intro.mp4","serial_triggers":[],"time_triggers":[]}]}})");

    const Json playlist = Json::parse(loaded)["ok"];
    EXPECT_EQ(call("save_playlist_file", {{"playRoot", play_root}, {"playlist", playlist}, {"authoredWith", "t"}}),
              R"({"ok":null})");
    EXPECT_NE(playlist_on_disk().find(R"("authored_with": "t")"), std::string::npos);

    std::ofstream(root / "playlist.brv") << "{";
    EXPECT_EQ(call("load_playlist_file", {{"playRoot", play_root}}),
              R"({"err":"unexpected end of input at line 1 column 2"})");
}

TEST_F(StorageCommands, RefusedSaveAnswersTheListAndTouchesNothing) {
    const std::string play_root = root.string();
    std::ofstream(root / "playlist.brv") << "before";
    Json playlist = {{"play_start", " "},
                     {"playlist",
                      {{{"type", "video"}, {"id", "a"}, {"file", "videos/gone.mp4"}},
                       {{"type", "video"}, {"id", "a"}, {"file", "videos/intro.mp4"}}}}};
    EXPECT_EQ(call("save_playlist_file", {{"playRoot", play_root}, {"playlist", playlist}, {"authoredWith", "t"}}),
              R"({"err":["Duplicate id \"a\" is used by more than one item.",)"
              R"("play_start is not set — mark one item as the start item.",)"
              R"("Item \"a\": file \"videos/gone.mp4\" doesn't exist."]})");

    const std::string prefix = "{\"err\":\"invalid args `";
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
    EXPECT_EQ(playlist_on_disk(), "before");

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
    const std::string play_root = Json(root.string()).dump();
    std::ofstream(root / "playlist.brv") << "before";
    const std::string item = R"({"type":"video","id":"a","file":"videos/intro.mp4")";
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
    auto parsed = parse_call_json(R"({"a":1,"b":[{"c":2,"c":3}],"a":4})");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->dump(), R"({"a":1,"b":[{"c":2,"c":3}],"a":4})");
    EXPECT_EQ(parsed->at("a"), 1);
    for (const char* text : {"", "{", R"({"a":1,})", "[1] 2", "{'a':1}"}) EXPECT_FALSE(parse_call_json(text)) << text;
    EXPECT_EQ(parse_call_json(" null ")->dump(), "null");
}

}  // namespace
}  // namespace brivo::commands
