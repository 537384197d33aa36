/*
 * Tests base_name, resolve_reference and save_check against fixed tables, each row run under
 * SCOPED_TRACE so that a failure names its case. The SaveCheck fixture builds a fresh play root
 * per test, named by the process id, with real files and one directory disguised as a file, and
 * removes it afterwards. The last test replays shared cases from blocking_issues.json: it writes
 * each case's listed files into a clean folder, loads the playlist through playlist_from_json and
 * requires save_check's messages to equal the issues recorded for the UI's live check.
 */
#include "playlist/save_check.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/testing/shared_cases.hpp"
#include "common/testing/test_folder.hpp"
#include "playlist/reading.hpp"

namespace brivo::playlist {
namespace {

namespace fs = std::filesystem;

TEST(BaseName, TakesTheLastComponentWithEitherSeparator) {
    const std::pair<const char*, const char*> cases[] = {
        {"videos/intro.mp4", "intro.mp4"},
        {"videos\\intro.mp4", "intro.mp4"},
        {"C:\\media\\videos/intro.mp4", "intro.mp4"},
        {"intro.mp4", "intro.mp4"},
        {"videos/", "videos"},
        {"videos//", "videos"},
        {"videos/./", "videos"},
        {"a/b/.", "b"},
        {"./intro.mp4", "intro.mp4"},
        {"C:intro.mp4", "intro.mp4"},
        {"\\\\server\\share\\videos\\intro.mp4", "intro.mp4"},
        {"\\\\?\\UNC\\server\\share\\intro.mp4", "intro.mp4"},
        {"\\\\?\\c:\\intro.mp4", "intro.mp4"},
        // no last component: the whole text
        {"", ""},
        {"/", "/"},
        {"\\", "\\"},
        {".", "."},
        {"./", "./"},
        {"C:", "C:"},
        {"C:\\", "C:\\"},
        {"\\\\server\\share", "\\\\server\\share"},
        {"\\\\?\\UNC\\server\\share\\", "\\\\?\\UNC\\server\\share\\"},
        {"\\\\.\\COM1", "\\\\.\\COM1"},
        {"videos/..", "videos/.."},
        {"..", ".."},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(base_name(path), expected);
    }
}

// Every id is tried before any base name, so "intro.mp4" finds items[1] by its id even though
// items[0]'s file ends in that name. Matching is exact and case-sensitive. A full path never
// matches, since only base names are compared. An empty reference finds the item whose id is
// empty.
TEST(ResolveReference, PrefersAnIdOverAFileName) {
    const std::vector<Item> items = {
        {.type = "video", .id = "first", .file = "videos/intro.mp4"},
        {.type = "video", .id = "intro.mp4", .file = "videos/other.mp4"},
        {.type = "video", .id = "", .file = "videos/third.mp4"},
    };
    EXPECT_EQ(resolve_reference(items, "intro.mp4"), &items[1]);
    EXPECT_EQ(resolve_reference(items, "first"), &items[0]);
    EXPECT_EQ(resolve_reference(items, "other.mp4"), &items[1]);
    EXPECT_EQ(resolve_reference(items, ""), &items[2]);
    EXPECT_EQ(resolve_reference(items, "Intro.mp4"), nullptr);
    EXPECT_EQ(resolve_reference(items, "videos/intro.mp4"), nullptr);
}

class SaveCheck : public ::testing::Test {
protected:
    // The folder is removed first so that leftovers from an earlier run with the same process id
    // cannot make a file look present. "videos/folder.mp4" is a directory, so it exists on disk
    // yet fails the regular-file test. "media" holds clip.mp4 for the media_path cases.
    void SetUp() override {
        root = fs::temp_directory_path() / ("brivo-save-check-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "videos" / "folder.mp4");
        fs::create_directories(root / "images");
        fs::create_directories(root / "media");
        std::ofstream(root / "videos" / "intro.mp4") << "v";
        std::ofstream(root / "images" / "logo.png") << "i";
        std::ofstream(root / "media" / "clip.mp4") << "m";
    }
    void TearDown() override { fs::remove_all(root); }

    // A bare video item whose optional fields stay empty, so its reversed_file is tested only
    // where a case sets one.
    static Item item(std::string id, std::string file) {
        return Item{.type = "video", .id = std::move(id), .file = std::move(file)};
    }

    fs::path root;
};

// Each case gives save_check's complete message list, so both wording and order are checked:
// duplicates, then play_start, then file before reversed_file for each item. media_path defaults
// to ".", as it does in PlaylistFile.
TEST_F(SaveCheck, ReportsEveryRuleInOrder) {
    struct Case {
        const char* label;
        std::string play_start;
        std::vector<Item> items;
        std::vector<std::string> expected;
        std::string media_path = ".";
    };
    Item reversed = item("r", "videos/intro.mp4");
    reversed.reversed_file = "videos/intro-reversed.mp4";
    Item both_missing = item("gone", "videos/gone.mp4");
    both_missing.reversed_file = "videos/gone-reversed.mp4";
    // An empty reversed_file still counts as set, so it is joined onto the media folder. The
    // result names the folder itself, which is not a regular file, and is reported as missing.
    Item empty_reversed = item("e", "videos/intro.mp4");
    empty_reversed.reversed_file = "";
    Item present_reversed = item("p", "videos/intro.mp4");
    present_reversed.reversed_file = "images/logo.png";

    const std::string start_not_set = "play_start is not set — mark one item as the start item.";
    // A start made only of Unicode white space (NEL, U+3000, U+2028) counts as unset, but a
    // leading blank is not trimmed, so " intro.mp4" matches nothing. An empty id can never be the
    // start, because an empty start is blank and is rejected first. In the ordering row, "b"
    // repeats at index 2 and "a" at index 3, so their messages come in that order. Then comes
    // "nothing", unresolved, then the absent missing.mp4 and the directory folder.mp4. With
    // media_path "media", videos/intro.mp4 is looked for under root/media and is missing.
    const Case cases[] = {
        {"no items, no start", "", {}, {start_not_set}},
        {"no items, a start", "intro.mp4", {}, {"play_start \"intro.mp4\" doesn't match any item."}},
        {"white space only, NEL and ideographic space included", " \t\u0085\u3000\u2028", {item("a", "videos/intro.mp4")},
         {start_not_set}},
        {"a start with a leading blank is not trimmed", " intro.mp4", {item("intro.mp4", "videos/intro.mp4")},
         {"play_start \" intro.mp4\" doesn't match any item."}},
        {"a start that names a file", "intro.mp4", {item("x", "videos/intro.mp4")}, {}},
        {"a start that names an empty id", "", {item("", "videos/intro.mp4")}, {start_not_set}},
        {"an id used three times gives one message",
         "a",
         {item("a", "videos/intro.mp4"), item("a", "videos/intro.mp4"), item("a", "videos/intro.mp4")},
         {"Duplicate id \"a\" is used by more than one item."}},
        {"duplicates first, then start, then files in list order",
         "nothing",
         {item("b", "videos/missing.mp4"), item("a", "videos/intro.mp4"), item("b", "images/logo.png"),
          item("a", "videos/folder.mp4")},
         {"Duplicate id \"b\" is used by more than one item.", "Duplicate id \"a\" is used by more than one item.",
          "play_start \"nothing\" doesn't match any item.", "Item \"b\": file \"videos/missing.mp4\" doesn't exist.",
          "Item \"a\": file \"videos/folder.mp4\" doesn't exist."}},
        {"file and reversed file both missing",
         "gone",
         {both_missing},
         {"Item \"gone\": file \"videos/gone.mp4\" doesn't exist.",
          "Item \"gone\": reversed_file \"videos/gone-reversed.mp4\" doesn't exist."}},
        {"reversed file missing", "r", {reversed},
         {"Item \"r\": reversed_file \"videos/intro-reversed.mp4\" doesn't exist."}},
        {"an empty reversed file is tested and missing", "e", {empty_reversed},
         {"Item \"e\": reversed_file \"\" doesn't exist."}},
        {"reversed file present", "p", {present_reversed}, {}},
        {"an absolute file", "abs", {item("abs", (root / "images" / "logo.png").string())}, {}},
        {"files are taken from the media path", "clip.mp4", {item("clip.mp4", "clip.mp4")}, {}, "media"},
        {"an absolute media path", "clip.mp4", {item("clip.mp4", "clip.mp4")}, {}, (root / "media").string()},
        {"a media path elsewhere", "intro", {item("intro", "videos/intro.mp4")},
         {"Item \"intro\": file \"videos/intro.mp4\" doesn't exist."}, "media"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Only the start, media path and items come from the case; authored_with stays empty. The
        // fixture's root is the play root, so relative media paths resolve beneath it.
        PlaylistFile file;
        file.play_start = c.play_start;
        file.media_path = c.media_path;
        file.playlist = c.items;
        EXPECT_EQ(save_check(file, root.string()), c.expected);
    }
}

// The UI's live check gives the same blocking issues for these playlists (scanned files
// standing for the files on disk).
TEST(SharedCases, SaveCheckAgreesWithTheLiveCheck) {
    const fs::path root = test_support::fresh_test_folder("brivo-shared-issues");
    for (const Json& c : test_support::shared_cases("blocking_issues.json")) {
        SCOPED_TRACE(c.at("name").get<std::string>());
        // Each case starts from an empty folder, so files written for one case never leak into the
        // next.
        fs::remove_all(root);
        for (const char* folder : {"videos", "images"}) fs::create_directories(root / folder);
        for (const Json& file : c.at("files")) std::ofstream(root / file.get<std::string>()) << "x";
        // The case's play_start and items are wrapped in a playlist object and parsed. ASSERT_TRUE
        // stops the test and prints the parse error when that fails.
        auto file = playlist_from_json(
            Json{{"play_start", c.at("play_start")}, {"media_path", "."}, {"playlist", c.at("items")}});
        ASSERT_TRUE(file) << file.error();
        // The message vector becomes a JSON array of strings, so it must match the case's issues
        // in count, order and exact text.
        EXPECT_EQ(Json(save_check(file.value(), root.string())), c.at("issues"));
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace brivo::playlist
