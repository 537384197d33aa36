/*
 * Tests the view memory store in a fresh folder. Separate play-roots get separate files, spellings
 * that normalise alike share one, the stamp always comes from the given path, and file names keep
 * the hash shape whatever the path holds. Each way reading can fail is planted as raw text and
 * must come back with the file name and its exact reason. Each value that could not be read back
 * is refused on writing, and an earlier file is left untouched.
 */
#include "settings/view_memory.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/testing/test_folder.hpp"
#include "platform/files.hpp"

namespace brivo::settings {
namespace {

namespace fs = std::filesystem;

class ViewMemoryStore : public ::testing::Test {
protected:
    void SetUp() override {
        base = brivo::test_support::fresh_test_folder("brivo-view-memory");
        dir = (base / "config" / "com.example.App").string();
    }
    void TearDown() override { brivo::test_support::remove_test_folder(base); }

    // Uses the store's own naming function, so tests plant text exactly where a read will look.
    fs::path file_of(std::string_view play_root) const { return fs::path(dir) / view_memory_file_name(play_root); }
    void put(std::string_view play_root, const std::string& text) const {
        fs::create_directories(dir);
        // Binary mode writes the planted text unchanged, so each case reaches the parser byte for
        // byte.
        std::ofstream(file_of(play_root), std::ios::binary) << text;
    }

    fs::path base;
    std::string dir;
    const Json positions = Json::parse(R"({"positions":{"a":{"x":1.5,"y":-2}},"overview":true})");
};

TEST_F(ViewMemoryStore, KeepsEachPlayRootApartAndLeavesTheSettingsAlone) {
    // Nothing has been written yet, and an absent file is an empty answer, not a failure.
    EXPECT_EQ(read_view_memory(dir, "/shows/lobby").value(), std::nullopt);
    ASSERT_TRUE(write_view_memory(dir, "/shows/lobby", positions));
    ASSERT_TRUE(write_view_memory(dir, "/shows/hall", Json::parse(R"({"positions":{}})")));

    auto lobby = read_view_memory(dir, "/shows/lobby").value();
    ASSERT_TRUE(lobby);
    EXPECT_EQ(lobby->dump(), R"({"play_root":"/shows/lobby","positions":{"a":{"x":1.5,"y":-2}},"overview":true})");
    // A doubled separator and a trailing one normalise to the same path, so the same file and
    // stamp are found.
    EXPECT_EQ(read_view_memory(dir, "/shows//lobby/").value()->dump(), lobby->dump());
    EXPECT_EQ(read_view_memory(dir, "/shows/hall").value()->dump(), R"({"play_root":"/shows/hall","positions":{}})");
    // These writes create the settings folder through settings_path but never a settings.json.
    EXPECT_FALSE(fs::exists(fs::path(dir) / "settings.json"));

    // A stamp handed in is replaced by the real one rather than trusted.
    ASSERT_TRUE(write_view_memory(dir, "/shows/hall", Json::parse(R"({"play_root":"/shows/lobby"})")));
    EXPECT_EQ(read_view_memory(dir, "/shows/hall").value()->dump(), R"({"play_root":"/shows/hall"})");
}

TEST_F(ViewMemoryStore, FileNamesComeFromAHashWhateverThePathHolds) {
    // Paths with parent steps, backslashes, a name shaped like a memory file, and the empty path
    // all map to a name of the same fixed length.
    for (const char* path : {"/a", "../../etc/passwd", "C:\\x\\..\\y", "/a/view-0.json", ""}) {
        SCOPED_TRACE(path);
        const std::string name = view_memory_file_name(path);
        EXPECT_EQ(name.size(), std::string("view-0123456789abcdef.json").size());
        // find_first_not_of treats its argument as a set of characters, so this checks only that
        // each character is a hex digit or one of the fixed parts' letters, dash or dot.
        EXPECT_EQ(name.find_first_not_of("view-0123456789abcdef.json"), std::string::npos);
    }
    EXPECT_NE(view_memory_file_name("/a"), view_memory_file_name("/b"));
    ASSERT_TRUE(write_view_memory(dir, "../../escape", positions));
    // The path tries to climb out of the folder, yet the folder holds exactly one entry: the
    // hashed file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(ViewMemoryStore, WhatCannotBeReadBackAsWrittenIsRefusedWithItsReason) {
    // Forty nested arrays put the value far past the sixteen levels that reading allows.
    const std::string deep = R"({"play_root":"/show","x":)" + std::string(40, '[') + std::string(40, ']') + "}";
    // A missing stamp and a numeric one both count as another play-root. The pad alone fills the
    // whole size limit, so with the member text around it the file is just over
    // kMaxViewMemorySize.
    const std::pair<std::string, const char*> cases[] = {
        {R"({"play_root":"/show","positions":{)", "is not valid JSON"},
        {R"(["/show"])", "does not hold an object"},
        {R"({"play_root":"/elsewhere","positions":{}})", "was written for another play-root"},
        {R"({"positions":{}})", "was written for another play-root"},
        {R"({"play_root":7})", "was written for another play-root"},
        {deep, "is nested too deeply"},
        {R"({"play_root":"/show","pad":")" + std::string(kMaxViewMemorySize, 'x') + "\"}", "is too large to be ours"},
    };
    for (const auto& [text, reason] : cases) {
        SCOPED_TRACE(reason);
        put("/show", text);
        auto read = read_view_memory(dir, "/show");
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), view_memory_file_name("/show") + " " + reason);
    }
    put("/show", R"({"play_root":"/show"})");
    // A file holding only the matching stamp is accepted, which shows that the failures above came
    // from their contents.
    EXPECT_TRUE(read_view_memory(dir, "/show").value());
    // No settings folder, or no file: nothing remembered, and nothing wrong.
    EXPECT_EQ(read_view_memory("", "/show").value(), std::nullopt);
    // /other hashes to a different name, and no file stands under that name.
    EXPECT_EQ(read_view_memory(dir, "/other").value(), std::nullopt);
}

TEST_F(ViewMemoryStore, RefusesToWriteWhatCouldNotBeReadBack) {
    Json deep = Json::array();
    // Each pass wraps the previous value in another array, leaving a nesting far past the limit.
    for (int i = 0; i < 40; ++i) deep = Json::array({deep});
    // A top-level array fails the object check before any folder is made.
    EXPECT_FALSE(write_view_memory(dir, "/show", Json::array()));
    EXPECT_FALSE(write_view_memory(dir, "/show", Json{{"x", deep}}));
    // The padding alone equals the size limit, so once the key and braces are added the dumped
    // text is too large.
    EXPECT_FALSE(write_view_memory(dir, "/show", Json{{"pad", std::string(kMaxViewMemorySize, 'x')}}));
    // An empty settings folder fails in settings_path, before anything is written.
    EXPECT_FALSE(write_view_memory("", "/show", positions));
    // None of the refused writes created the file.
    EXPECT_FALSE(fs::exists(file_of("/show")));

    // A failed write leaves the earlier memory whole.
    ASSERT_TRUE(write_view_memory(dir, "/show", positions));
    // The deep value is refused before replace_file runs, so the earlier file still reads back
    // with overview set to true.
    EXPECT_FALSE(write_view_memory(dir, "/show", Json{{"x", deep}}));
    EXPECT_EQ(read_view_memory(dir, "/show").value()->at("overview"), true);
}

}  // namespace
}  // namespace brivo::settings
