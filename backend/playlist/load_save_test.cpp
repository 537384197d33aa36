#include "playlist/load_save.hpp"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <thread>

#include <filesystem>
#include <fstream>

#include "common/testing/shared_cases.hpp"
#include "common/testing/test_folder.hpp"
#include "platform/files.hpp"
#include "platform/platform.hpp"
#include "playlist/reading.hpp"
#include "playlist/testing/playlist_json.hpp"

namespace brivo::playlist {
namespace {

namespace fs = std::filesystem;

// The system's texts for the failures below; Windows words them in its own language.
#ifdef _WIN32
const std::string kNoSuchFolder = platform::os_error_text(3);  // ERROR_PATH_NOT_FOUND
const std::string kBadName = platform::os_error_text(123);     // ERROR_INVALID_NAME
#else
const std::string kNoSuchFolder = "No such file or directory (os error 2)";
const std::string kBadName = "Invalid argument (os error 22)";
#endif

class LoadSave : public ::testing::Test {
protected:
    void SetUp() override {
        root = brivo::test_support::fresh_test_folder("brivo-load-save");
        fs::create_directories(root / "videos");
        fs::create_directories(root / "images");
        std::ofstream(root / "videos" / "intro.mp4") << "v";
        std::ofstream(root / "images" / "logo.png") << "i";
    }
    void TearDown() override { brivo::test_support::remove_test_folder(root); }

    void write_playlist(const std::string& text) { std::ofstream(root / "playlist.brv", std::ios::binary) << text; }
    std::string playlist_text() const { return platform::read_file((root / "playlist.brv").string()).value(); }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(root)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::vector<std::string> ids(const PlaylistFile& file) {
        std::vector<std::string> out;
        for (const auto& item : file.playlist) out.push_back(item.id);
        return out;
    }

    fs::path root;
};

TEST_F(LoadSave, MissingFileLoadsEmptyAndCannotBeSavedAsIs) {
    auto loaded = load_playlist_file(root.string());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded.value(), PlaylistFile{});
    EXPECT_EQ(to_json(loaded.value()).dump(), R"({"play_start":"","media_path":".","playlist":[]})");
    EXPECT_EQ(entries(), (std::vector<std::string>{"images", "videos"}));

    auto saved = save_playlist_file(root.string(), loaded.value(), "tool");
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), std::vector<std::string>{"play_start is not set — mark one item as the start item."});
    EXPECT_EQ(entries(), (std::vector<std::string>{"images", "videos"}));
}

TEST_F(LoadSave, FolderInPlaceOfTheFileLoadsEmpty) {
    fs::create_directory(root / "playlist.brv");
    auto loaded = load_playlist_file(root.string());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded.value(), PlaylistFile{});
}

TEST_F(LoadSave, UnreadableContentFailsWithTheReason) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "unexpected end of input at line 1 column 1"},
        {std::string("\0\0\0", 3), "unexpected character U+0000 at line 1 column 1"},
        {"{\"play_start\": \"\xff\"}", "invalid UTF-8 at line 1 column 17"},
        {"{\"playlist\": [", "unexpected end of input at line 1 column 15"},
        {std::string(100'000, '['), "invalid type: sequence, expected struct PlaylistFile at line 1 column 1"},
        {"{x:" + std::string(100'000, '['), "unexpected end of input at line 1 column 100004"},
    };
    for (const auto& [content, expected] : cases) {
        SCOPED_TRACE(expected);
        write_playlist(content);
        auto loaded = load_playlist_file(root.string());
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error(), expected);
    }
}

TEST_F(LoadSave, GeneratesIdsAfterReservingTheWrittenOnes) {
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"{playlist: [{type: 'video', file: 'videos/intro.mp4'}, {type: 'video', file: 'videos/intro.mp4'},"
         " {type: 'video', file: 'images/more/intro.mp4'}]}",
         {"intro.mp4", "intro.mp4(2)", "intro.mp4(3)"}},
        {"{playlist: [{type: 'video', file: 'videos/intro.mp4'}, {type: 'video', id: 'intro.mp4', file: 'x'}]}",
         {"intro.mp4(2)", "intro.mp4"}},
        {"{playlist: [{type: 'v', file: 'a/b.mp4'}, {type: 'v', id: 'b.mp4(2)', file: 'x'},"
         " {type: 'v', id: 'b.mp4', file: 'y'}, {type: 'v', file: 'c\\\\b.mp4'}]}",
         {"b.mp4(3)", "b.mp4(2)", "b.mp4", "b.mp4(4)"}},
        {"{playlist: [{type: 'v', id: 'same', file: 'a'}, {type: 'v', id: 'same', file: 'b'}]}", {"same", "same"}},
        {"{playlist: [{type: 'v', file: 'videos/'}, {type: 'v', file: ''}, {type: 'v', file: 'a/..'}]}",
         {"videos", "", "a/.."}},
    };
    for (const auto& [content, expected] : cases) {
        SCOPED_TRACE(content);
        write_playlist(content);
        auto loaded = load_playlist_file(root.string());
        ASSERT_TRUE(loaded) << loaded.error();
        EXPECT_EQ(ids(loaded.value()), expected);
    }
}

TEST_F(LoadSave, GeneratesIdsForManyItemsSharingAFile) {
    constexpr int kItems = 50'000;
    std::string content = "{playlist: [{type: 'v', id: 'a.mp4(3)', file: 'x'},";
    for (int i = 0; i < kItems; ++i) content += "{type: 'v', file: 'videos/a.mp4'},";
    write_playlist(content + "]}");

    auto loaded = load_playlist_file(root.string());
    ASSERT_TRUE(loaded) << loaded.error();
    const auto& items = loaded.value().playlist;
    ASSERT_EQ(items.size(), kItems + 1u);
    EXPECT_EQ(items[1].id, "a.mp4");
    EXPECT_EQ(items[2].id, "a.mp4(2)");
    EXPECT_EQ(items[3].id, "a.mp4(4)");
    EXPECT_EQ(items.back().id, "a.mp4(" + std::to_string(kItems + 1) + ")");
}

TEST_F(LoadSave, HandEditedFileSavesAsPlainJson) {
    write_playlist(R"(// written by hand
{
  playlist: [
    {type: 'image', file: 'images/logo.png', timeout: 5, next: 'intro.mp4', colour: 'red',},
    /* the start */
    {type: 'video', file: 'videos/intro.mp4', volume: 80.5, serial_triggers: [{receive: 0x41, jump_to: 'logo.png'}]},
  ],
  play_start: 'intro.mp4',
})");
    auto loaded = load_playlist_file(root.string());
    ASSERT_TRUE(loaded) << loaded.error();
    // The editor sends the items in traversal order; the back end keeps the order it gets.
    PlaylistFile file = loaded.value();
    std::swap(file.playlist[0], file.playlist[1]);
    ASSERT_TRUE(save_playlist_file(root.string(), file, "brivo-rezevi 0.1.0"));
    EXPECT_EQ(playlist_text(),
              "{\n"
              "  \"play_start\": \"intro.mp4\",\n"
              "  \"media_path\": \".\",\n"
              "  \"authored_with\": \"brivo-rezevi 0.1.0\",\n"
              "  \"playlist\": [\n"
              "    {\n"
              "      \"type\": \"video\",\n"
              "      \"id\": \"intro.mp4\",\n"
              "      \"file\": \"videos/intro.mp4\",\n"
              "      \"volume\": 80,\n"
              "      \"serial_triggers\": [\n"
              "        {\n"
              "          \"receive\": 65,\n"
              "          \"jump_to\": \"logo.png\"\n"
              "        }\n"
              "      ],\n"
              "      \"time_triggers\": []\n"
              "    },\n"
              "    {\n"
              "      \"type\": \"image\",\n"
              "      \"id\": \"logo.png\",\n"
              "      \"file\": \"images/logo.png\",\n"
              "      \"timeout\": 5,\n"
              "      \"next\": \"intro.mp4\",\n"
              "      \"serial_triggers\": [],\n"
              "      \"time_triggers\": []\n"
              "    }\n"
              "  ]\n"
              "}");
    EXPECT_EQ(entries(), (std::vector<std::string>{"images", "playlist.brv", "videos"}));
    // What was saved loads back unchanged.
    auto reloaded = load_playlist_file(root.string());
    ASSERT_TRUE(reloaded);
    file.authored_with = "brivo-rezevi 0.1.0";
    EXPECT_EQ(reloaded.value(), file);
}

TEST_F(LoadSave, SaveSetsTheAuthoringTagEvenWhenEmpty) {
    PlaylistFile file;
    file.play_start = "intro.mp4";
    file.authored_with = "previous tool";
    file.playlist.push_back(Item{.type = "video", .id = "intro.mp4", .file = "videos/intro.mp4"});
    ASSERT_TRUE(save_playlist_file(root.string(), file, ""));
    EXPECT_NE(playlist_text().find("\n  \"authored_with\": \"\",\n"), std::string::npos);
}

TEST_F(LoadSave, RefusedOrFailedSaveLeavesTheFileAsItWas) {
    const std::string original = "// hand-edited, kept byte for byte\n{play_start: 'x'}\n";
    write_playlist(original);
    PlaylistFile file;
    file.play_start = "intro.mp4";
    file.playlist.push_back(Item{.type = "video", .id = "intro.mp4", .file = "videos/missing.mp4"});
    auto refused = save_playlist_file(root.string(), file, "tool");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), std::vector<std::string>{"Item \"intro.mp4\": file \"videos/missing.mp4\" doesn't exist."});
    EXPECT_EQ(playlist_text(), original);

    // An absolute file passes the check even when the play-root itself has gone.
    const fs::path elsewhere = root.string() + "-media";
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere / "clip.mp4") << "c";
    file.playlist[0].file = (elsewhere / "clip.mp4").string();
    const fs::path removed = root / "removed";
    auto gone = save_playlist_file(removed.string(), file, "tool");
    fs::remove_all(elsewhere);
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error(), std::vector<std::string>{kNoSuchFolder});
    EXPECT_FALSE(fs::exists(removed));
}

TEST_F(LoadSave, APlayRootWithANulByteNamesNoFolder) {
    // Read only up to the NUL, the play-root would name another file: here one that does
    // not exist yet, so a save would create it in the folder above.
    const fs::path truncated = root / "notes";
    const std::string play_root = truncated.string() + std::string(1, '\0');
    PlaylistFile file;
    file.play_start = "intro.mp4";
    file.playlist.push_back(Item{.type = "video", .id = "intro.mp4", .file = (root / "videos/intro.mp4").string()});
    auto saved = save_playlist_file(play_root, file, "tool");
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), std::vector<std::string>{kBadName});
    EXPECT_FALSE(fs::exists(truncated));

    write_playlist("{play_start: 'kept'}");
    auto loaded = load_playlist_file(root.string() + std::string(1, '\0'));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded.value(), PlaylistFile{});
}

TEST_F(LoadSave, SaveIntoAReadOnlyPlayRootFailsWithOneText) {
#ifdef _WIN32
    GTEST_SKIP() << "the read-only attribute does not keep files out of a folder on Windows";
#else
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
#endif
    write_playlist("{}");
    fs::permissions(root, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    PlaylistFile file;
    file.play_start = "intro.mp4";
    file.playlist.push_back(Item{.type = "video", .id = "intro.mp4", .file = "videos/intro.mp4"});
    auto saved = save_playlist_file(root.string(), file, "tool");
    fs::permissions(root, fs::perms::owner_write, fs::perm_options::add);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), std::vector<std::string>{"Permission denied (os error 13)"});
    EXPECT_EQ(playlist_text(), "{}");
}

#ifndef _WIN32
// Saves killed midway leave their temporary files; the next save takes them away, and the
// file itself is always whole. (These two have Windows counterparts among the platform's
// own tests: MinGW's std::filesystem makes no links, and Windows has no fork.)
TEST_F(LoadSave, ASaveRemovesWhatKilledSavesLeftBehind) {
    PlaylistFile file;
    file.play_start = "intro.mp4";
    for (int i = 0; i < 100; ++i) {
        // Few items with long ids make a large text quickly checked: a save is mostly writing.
        file.playlist.push_back(
            Item{.type = "video", .id = std::string(50'000, 'c') + std::to_string(i), .file = "videos/intro.mp4"});
    }
    file.playlist[0].id = "intro.mp4";
    ASSERT_TRUE(save_playlist_file(root.string(), file, "tool"));
    const auto clean = std::vector<std::string>{"images", "playlist.brv", "videos"};
    // Killed at moments spread over a few saves, until some killed save leaves a file.
    for (int round = 0; round < 40 && entries() == clean; ++round) {
        const pid_t saver = ::fork();
        if (saver == 0) {
            for (;;) (void)save_playlist_file(root.string(), file, "tool");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + 45 * (round % 14)));
        ::kill(saver, SIGKILL);
        ::waitpid(saver, nullptr, 0);
        auto loaded = load_playlist_file(root.string());
        ASSERT_TRUE(loaded) << loaded.error();
        EXPECT_EQ(loaded.value().playlist.size(), file.playlist.size());
    }
    ASSERT_TRUE(save_playlist_file(root.string(), file, "tool"));
    EXPECT_EQ(entries(), clean);
}

// A playlist shared by several play-roots through a link stays shared.
TEST_F(LoadSave, SaveWritesThroughALinkedPlaylist) {
    const fs::path shared = root.string() + "-shared.brv";
    std::ofstream(shared) << "{play_start: 'old'}";
    fs::create_symlink(shared, root / "playlist.brv");
    PlaylistFile file;
    file.play_start = "intro.mp4";
    file.playlist.push_back(Item{.type = "video", .id = "intro.mp4", .file = "videos/intro.mp4"});
    ASSERT_TRUE(save_playlist_file(root.string(), file, "tool"));
    EXPECT_TRUE(fs::is_symlink(root / "playlist.brv"));
    EXPECT_EQ(load_playlist_file(root.string()).value().play_start, "intro.mp4");
    EXPECT_EQ(platform::read_file(shared.string()).value(), playlist_text());
    fs::remove(shared);
}
#endif

// The editor numbers the id of an item placed from a file the same way.
TEST(SharedCases, IdsAssignedOnLoadAgreeWithTheEditor) {
    for (const Json& c : test_support::shared_cases("new_ids.json")) {
        SCOPED_TRACE(c.at("name").get<std::string>());
        Json items = Json::array();
        for (const Json& id : c.at("taken")) items.push_back({{"type", "video"}, {"id", id}, {"file", "videos/x"}});
        items.push_back({{"type", "video"}, {"file", c.at("file")}});
        auto raw = read_playlist_text(Json{{"playlist", items}}.dump());
        ASSERT_TRUE(raw) << raw.error();
        EXPECT_EQ(assign_ids(std::move(raw.value())).playlist.back().id, c.at("id").get<std::string>());
    }
}

}  // namespace
}  // namespace brivo::playlist
