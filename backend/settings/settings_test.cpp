/*
 * Tests the settings store in a fresh folder for each test. Reading answers empty settings for
 * anything that is not a well-formed record, and writing keeps at most five recent paths, newest
 * first, each distinct byte for byte. The SettingsStore fixture points dir at a folder that does
 * not exist yet, so each test shows whether the call under test creates it. Its helpers write raw
 * text, read the file back and compare what read_settings returns. Some tests race threads or
 * plant FIFOs, links and oversized files, to check that reads never hang and that concurrent sets
 * lose nothing.
 */
#include "settings/settings.hpp"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "common/testing/test_folder.hpp"
#include "platform/files.hpp"
#include "platform/platform.hpp"

namespace brivo::settings {
namespace {

namespace fs = std::filesystem;

using List = std::vector<std::string>;

class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override {
        base = brivo::test_support::fresh_test_folder("brivo-settings");
        // The settings folder lies two levels below base and is not created here, so every test
        // starts with no folder at all.
        dir = (base / "config" / "com.example.App").string();
    }
    void TearDown() override { brivo::test_support::remove_test_folder(base); }

    std::string file() const { return dir + "/settings.json"; }
    // Creates the folder first, because otherwise only the store's own calls make it. Binary mode
    // keeps the bytes exactly as given, including the invalid UTF-8 that some cases need.
    void write(const std::string& text) {
        fs::create_directories(dir);
        std::ofstream(file(), std::ios::binary) << text;
    }
    // Returns the raw bytes of the file, for tests that check its layout rather than its parsed
    // content.
    std::string written() const { return platform::read_file(file()).value(); }
    // ASSERT_TRUE inside a helper only leaves the helper, so the calling test goes on to its later
    // expectations after a failed set.
    void set(const std::string& path) { ASSERT_TRUE(set_last_play_root(dir, path)); }
    void expect(const std::optional<std::string>& last, const List& recent) {
        const Settings settings = read_settings(dir);
        EXPECT_EQ(settings.last_play_root, last);
        EXPECT_EQ(settings.recent_play_roots, recent);
    }

    fs::path base;
    std::string dir;
};

TEST_F(SettingsStore, ReadsWhatTheFileHoldsOrNothingAtAll) {
    struct Case {
        const char* label;
        const char* text;  // nullptr: no file
        std::optional<std::string> last;
        List recent;
    };
    // Reading does no trimming or deduplication: the eight-entry list comes back whole. The cases
    // after the marker keep nothing from the file, not even a valid last_play_root, because
    // parse_settings answers nothing on any error and read_settings then falls back to empty
    // settings.
    const Case cases[] = {
        {"no file", nullptr, std::nullopt, {}},
        {"an empty object", "{}", std::nullopt, {}},
        {"plain JSON", R"({"last_play_root": "C:\\Media", "recent_play_roots": ["C:\\Media", "D:\\"]})", "C:\\Media",
         {"C:\\Media", "D:\\"}},
        {"comments, trailing commas, single quotes",
         "// mine\n{last_play_root: '/m', /* two */ 'recent_play_roots': ['/m', \"/n\",],}", "/m", {"/m", "/n"}},
        {"null last", R"({"last_play_root": null, "recent_play_roots": ["/a"]})", std::nullopt, {"/a"}},
        {"extra members", R"({"theme": {"dark": true}, "last_play_root": "/a", "window": [1, 2]})", "/a", {}},
        {"eight entries with repeats, answered whole", R"({"recent_play_roots": ["1","2","3","1","5","6","7","8"]})",
         std::nullopt, {"1", "2", "3", "1", "5", "6", "7", "8"}},
        // disregarded as a whole
        {"a number for last", R"({"last_play_root": 5, "recent_play_roots": ["/a"]})", std::nullopt, {}},
        {"recent given twice", R"({"recent_play_roots": ["/a"], "last_play_root": "/a", "recent_play_roots": []})",
         std::nullopt, {}},
        {"last given twice", R"({"last_play_root": "/a", "last_play_root": "/a"})", std::nullopt, {}},
        {"null recent", R"({"last_play_root": "/a", "recent_play_roots": null})", std::nullopt, {}},
        {"a string for recent", R"({"last_play_root": "/a", "recent_play_roots": "/a"})", std::nullopt, {}},
        {"a number in recent", R"({"last_play_root": "/a", "recent_play_roots": ["/a", 1]})", std::nullopt, {}},
        {"a single number", "5", std::nullopt, {}},
        {"a single text", "'/a'", std::nullopt, {}},
        {"null", "null", std::nullopt, {}},
        {"empty", "", std::nullopt, {}},
        {"not JSON5", R"({"last_play_root": "/a",,})", std::nullopt, {}},
        {"something after the object", R"({"last_play_root": "/a"} x)", std::nullopt, {}},
        {"not UTF-8", "{\"last_play_root\": \"/caf\xe9\"}", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Removing base each round deletes both the file and the folder, so the no-file case also
        // checks that reading recreates the folder.
        fs::remove_all(base);
        if (c.text) write(c.text);
        expect(c.last, c.recent);
    }
}

// What is not a regular file of a sane size reads as no settings at once; a set replaces
// it with a real file.
TEST_F(SettingsStore, ReadsNothingAndWaitsForNothingFromWhatIsNoPlainFile) {
    const std::pair<const char*, std::function<void(const std::string&)>> cases[] = {
#ifndef _WIN32
        {"a FIFO", [](const std::string& path) { ::mkfifo(path.c_str(), 0600); }},
        {"a link to /dev/zero", [](const std::string& path) { fs::create_symlink("/dev/zero", path); }},
#endif
        {"two megabytes",
         [](const std::string& path) {
             // 2 << 20 bytes of padding is twice the one-megabyte reading limit. The file is
             // therefore refused on size alone, even though it starts as valid JSON with a
             // last_play_root.
             std::ofstream(path) << R"({"last_play_root": "/a", "x": ")" << std::string(2 << 20, 'x') << "\"}";
         }},
    };
    for (const auto& [label, make] : cases) {
        SCOPED_TRACE(label);
        fs::remove_all(base);
        fs::create_directories(dir);
        make(file());
        // The read runs on its own thread, so a reader blocked on the FIFO shows up as a timeout
        // instead of hanging the whole test binary.
        auto reading = std::async(std::launch::async, [&] { return read_settings(dir); });
        if (reading.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
            ADD_FAILURE() << "still reading";
#ifndef _WIN32
            ::close(::open(file().c_str(), O_WRONLY | O_NONBLOCK));  // lets a reader stuck on the FIFO go
#endif
        }
        // get waits for the read to finish; after a timeout it depends on the FIFO having been
        // opened for writing just above.
        const Settings settings = reading.get();
        EXPECT_EQ(settings.last_play_root, std::nullopt);
        EXPECT_TRUE(settings.recent_play_roots.empty());
    }
    set("/p");
    // The final set replaces whatever the last case left at the settings path with a real file
    // that holds only /p.
    expect("/p", {"/p"});
}

#ifndef _WIN32  // MinGW's std::filesystem makes no links; the platform's own tests cover Windows
// A settings file shared through a link stays shared.
TEST_F(SettingsStore, WritesThroughALinkAndKeepsIt) {
    fs::create_directories(dir);
    fs::create_directories(base / "shared");
    std::ofstream(base / "shared" / "settings.json") << R"({"recent_play_roots": ["/a"]})";
    // The settings path itself is the link, and its target already holds one earlier entry.
    fs::create_symlink(base / "shared" / "settings.json", file());
    set("/b");
    // The set wrote through the link: the path is still a link, and reading through it finds both
    // the new path and the shared file's earlier one.
    EXPECT_TRUE(fs::is_symlink(file()));
    expect("/b", {"/b", "/a"});
}
#endif

TEST_F(SettingsStore, ReadingCreatesTheFolderButNoFile) {
    expect(std::nullopt, {});
    // settings_path creates the folder even for a read; only a set writes the file.
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(SettingsStore, InstancesSettingAtOnceLoseNoEntry) {
    // Each round, four writers (each with its own lock handle, as separate processes have)
    // add a path at the same moment: all four must be in the list afterwards.
    for (int round = 0; round < 40; ++round) {
        std::vector<std::thread> writers;
        std::atomic<int> ready{0};
        // Each writer counts itself in and then spins until all four have, so the four calls start
        // as close together as the threads allow.
        for (int writer = 0; writer < 4; ++writer) {
            writers.emplace_back([&, writer] {
                ++ready;
                while (ready < 4) std::this_thread::yield();
                // Paths differ for each round and writer. Each round therefore adds four new
                // entries, and with five kept, all four are still listed when checked right after
                // the round.
                EXPECT_TRUE(set_last_play_root(dir, "/round" + std::to_string(round) + "/writer" + std::to_string(writer)));
            });
        }
        for (auto& writer : writers) writer.join();
        const auto recent = read_settings(dir).recent_play_roots;
        for (int writer = 0; writer < 4; ++writer) {
            const std::string path = "/round" + std::to_string(round) + "/writer" + std::to_string(writer);
            ASSERT_NE(std::find(recent.begin(), recent.end(), path), recent.end()) << path << " lost in round " << round;
        }
    }
}

TEST_F(SettingsStore, KeepsTheNewestFiveEachOnce) {
    set("A");
    set("B");
    set("C");
    expect("C", {"C", "B", "A"});
    set("B");
    // Setting B again moves it to the front instead of adding a second copy: {C, B, A} becomes {B,
    // C, A}.
    expect("B", {"B", "C", "A"});
    for (const char* path : {"D", "E", "F"}) set(path);
    // D, E and F push the list past five, so A, the oldest entry, drops off the end.
    expect("F", {"F", "E", "D", "B", "C"});
    // Entries are compared byte for byte: no case folding, no separator trimming.
    set("f");
    set("E\\");
    expect("E\\", {"E\\", "f", "F", "E", "D"});
    set("");
    // An empty path is stored like any other path and becomes the last play-root.
    expect("", {"", "E\\", "f", "F", "E"});
}

TEST_F(SettingsStore, SixPathsDropTheFirst) {
    for (const char* path : {"/1", "/2", "/3", "/4", "/5", "/6"}) set(path);
    expect("/6", {"/6", "/5", "/4", "/3", "/2"});
}

TEST_F(SettingsStore, HandEditedListIsCutOnTheNextSet) {
    write(R"({"recent_play_roots": ["1", "2", "3", "2", "5", "6", "7", "8"], "theme": "dark"})");
    set("new");
    // Reading keeps all eight entries. The set puts new in front and cuts the list to five, which
    // keeps the file's second "2".
    expect("new", {"new", "1", "2", "3", "2"});
    write(R"({"recent_play_roots": ["a", "b", "a", "c", "b"]})");
    set("b");
    // Setting b removes both of its copies but keeps the repeated a, because only entries equal to
    // the new path are erased: [a, b, a, c, b] becomes [b, a, a, c].
    expect("b", {"b", "a", "a", "c"});
    // Unknown members such as theme are not carried over, since the file is rewritten from the two
    // known fields alone.
    EXPECT_EQ(written().find("theme"), std::string::npos);
}

TEST_F(SettingsStore, WritesTheExactLayout) {
    set("C:\\Media\\Show");
    EXPECT_EQ(written(),
              "{\n"
              "  \"last_play_root\": \"C:\\\\Media\\\\Show\",\n"
              "  \"recent_play_roots\": [\n"
              "    \"C:\\\\Media\\\\Show\"\n"
              "  ]\n"
              "}");
    // Empty settings still write both members, with null for the missing last play-root and an
    // empty array for the list.
    EXPECT_EQ(settings_text(Settings{}), "{\n  \"last_play_root\": null,\n  \"recent_play_roots\": []\n}");
}

TEST_F(SettingsStore, MalformedFileIsReplacedByOneHoldingOnlyThePath) {
    // The three texts fail as invalid UTF-8, as malformed JSON5 and as an array instead of an
    // object. Each reads as empty settings, so the set writes only the new path.
    for (const char* text : {"{\"recent_play_roots\": [\"\xff\"]}", "{oops", "[1, 2]"}) {
        SCOPED_TRACE(text);
        write(text);
        set("/p");
        expect("/p", {"/p"});
    }
}

TEST_F(SettingsStore, FailsWhenTheFolderOrFileCannotBeMade) {
    auto unknown = set_last_play_root("", "/p");
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), "unknown path");

    // A file where the settings folder's parent should be.
    fs::create_directories(base);
    // A plain file named config stands where a folder has to be created, so create_folders fails
    // and its OS error text is passed on.
    std::ofstream(base / "config") << "in the way";
    auto blocked = set_last_play_root(dir, "/p");
    ASSERT_FALSE(blocked);
#ifdef _WIN32
    EXPECT_EQ(blocked.error(), platform::os_error_text(183));  // ERROR_ALREADY_EXISTS
#else
    EXPECT_EQ(blocked.error(), "Not a directory (os error 20)");
#endif
    // Reading fails at the same folder step and answers empty settings.
    expect(std::nullopt, {});

    // A folder where the settings file should be.
    fs::remove_all(base);
    // The settings path itself is made a folder. The folder step then succeeds, and the set fails
    // only when the file is read and replaced.
    fs::create_directories(file());
    auto folder = set_last_play_root(dir, "/p");
    ASSERT_FALSE(folder);
#ifdef _WIN32
    EXPECT_EQ(folder.error(), platform::os_error_text(5));  // ERROR_ACCESS_DENIED
#else
    EXPECT_EQ(folder.error(), "Is a directory (os error 21)");
#endif
    expect(std::nullopt, {});
}

}  // namespace
}  // namespace brivo::settings
