// The platform's contract, built and run on every system: what differs between systems
// (error numbers, marks, links, special files) comes from platform/testing/platform_seams.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <vector>

#include "common/testing/test_folder.hpp"
#include "platform/files.hpp"
#include "platform/platform.hpp"
#include "platform/testing/platform_seams.hpp"

namespace brivo::platform {
namespace {

namespace fs = std::filesystem;

// The system's text for a result: "" when it succeeded.
template <class T>
std::string error_of(const Result<T, std::string>& result) {
    // A Result converts to true on success, so a success maps to "" and a failure to its text.
    return result ? std::string() : result.error();
}

std::vector<std::string> sorted_entries(const fs::path& folder) {
    std::vector<std::string> names;
    // The iterator yields no "." or ".."; sorting makes the comparison independent of the system's
    // listing order.
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class PlatformFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts from an empty folder of its own; most save and read `target` inside it.
        folder = test_support::fresh_test_folder("brivo-platform");
        target = (folder / "playlist.brv").string();
    }
    void TearDown() override { test_support::remove_test_folder(folder); }

    std::string content() const { return read_file(target).value(); }
    std::string in_folder(const std::string& name) const { return (folder / name).string(); }

    fs::path folder;
    std::string target;
    // The error numbers differ by system, so each test compares against the texts of these.
    const seams::ErrorNumbers codes = seams::error_numbers();
};

TEST_F(PlatformFiles, ReplacesWholeFilesAndTheyKeepTheirOwnMarks) {
    // The first save creates the file; the mark is set only afterwards, so the second, larger save
    // must carry it over from the old file.
    ASSERT_TRUE(replace_file(target, "first"));
    EXPECT_EQ(content(), "first");
    const std::string plain = seams::marks(target);
    seams::mark(target);
    const std::string marked = seams::marks(target);
    ASSERT_NE(marked, plain);

    ASSERT_TRUE(replace_file(target, std::string(300'000, 'x')));
    EXPECT_EQ(content(), std::string(300'000, 'x'));
    EXPECT_EQ(seams::marks(target), marked);
    EXPECT_TRUE(is_regular_file(target));
    EXPECT_FALSE(is_directory(target));
    // Only the saved file remains: a save leaves no temporary or backup beside it.
    EXPECT_EQ(sorted_entries(folder), std::vector<std::string>{"playlist.brv"});
}

TEST_F(PlatformFiles, FailuresCarryTheSystemTextAndChangeNothing) {
    ASSERT_TRUE(replace_file(target, "kept"));
    const std::string sub = in_folder("sub");
    fs::create_directory(sub);
    // "playlist.brv", a NUL, then "x": if the NUL cut the path short, the save would overwrite the
    // kept file, which the check on content() afterwards would reveal.
    const std::string with_nul = target + std::string(1, '\0') + "x";
    const struct {
        const char* what;
        std::string error;
        int code;
    } cases[] = {
        {"saving over a folder", error_of(replace_file(sub, "x")), codes.folder_in_the_way},
        {"reading a folder", error_of(read_file(sub)), codes.folder_in_the_way},
        {"saving into a missing folder", error_of(replace_file(in_folder("gone/playlist.brv"), "x")),
         codes.missing_folder},
        {"reading a missing file", error_of(read_file(in_folder("missing"))), codes.missing_file},
        {"saving to a path with a NUL", error_of(replace_file(with_nul, "x")), codes.invalid_name},
        {"reading a path with a NUL", error_of(read_file(with_nul)), codes.invalid_name},
    };
    // Each failure must give exactly the system text of its expected number, message and number
    // alike.
    for (const auto& test : cases) {
        EXPECT_EQ(test.error, os_error_text(test.code)) << test.what;
    }
    EXPECT_EQ(content(), "kept");
    EXPECT_TRUE(is_directory(sub));
    EXPECT_EQ(sorted_entries(folder), (std::vector<std::string>{"playlist.brv", "sub"}));
}

TEST_F(PlatformFiles, SystemTextsEndWithTheErrorNumber) {
    const std::string text = os_error_text(codes.missing_file);
    const std::string end = " (os error " + std::to_string(codes.missing_file) + ")";
    ASSERT_GT(text.size(), end.size());
    EXPECT_TRUE(text.ends_with(end)) << text;
    // The character before " (os error" is the message's last one, so a message ending in a space,
    // or a doubled space, fails.
    EXPECT_NE(text[text.size() - end.size() - 1], ' ') << text;
}

TEST_F(PlatformFiles, ASaveThatFailsMidwayLeavesTheOldFileWhole) {
    ASSERT_TRUE(replace_file(target, "old content"));
    std::string error;
    std::vector<int> expected;
    {
        // The failure is in force only inside this block; it may make the save fail with any of
        // several numbers, hence the match against any of them below.
        seams::SaveFailure failure(target);
        error = error_of(replace_file(target, std::string(100'000, 'n')));
        expected = failure.error_numbers();
    }
    ASSERT_FALSE(error.empty()) << "the save went through";
    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [&](int code) { return error == os_error_text(code); }))
        << error;
    EXPECT_EQ(content(), "old content");
    EXPECT_EQ(sorted_entries(folder), std::vector<std::string>{"playlist.brv"});
}

TEST_F(PlatformFiles, RefusesAFileOrFolderThatMayNotBeWritten) {
    ASSERT_TRUE(replace_file(target, "kept"));
    bool any_refused = false;
    for (const auto& [what, path] : {std::pair{"a read-only file", target}, {"a read-only folder", folder.string()}}) {
        SCOPED_TRACE(what);
        // Where the system does not deny the write (a process with full rights), the case is
        // skipped; if no case ran, the whole test is skipped.
        if (!seams::deny_writes(path)) continue;
        any_refused = true;
        const std::string error = error_of(replace_file(target, "new"));
        // Writes are allowed again before the checks, so the next case and TearDown find a
        // writable file and folder.
        seams::allow_writes(path);
        EXPECT_EQ(error, os_error_text(codes.refused));
        EXPECT_EQ(content(), "kept");
        EXPECT_EQ(sorted_entries(folder), std::vector<std::string>{"playlist.brv"});
    }
    if (!any_refused) GTEST_SKIP() << "this system lets this process write anything";
}

// What the author links to must go on receiving each save, and the link must stay a link.
TEST_F(PlatformFiles, WritesThroughSymbolicLinksAndKeepsThem) {
    struct Case {
        const char* label;
        std::string link_text;  // what the link holds
        std::string target;     // the file it finally leads to, under the test folder
        bool target_exists;
    };
    const Case cases[] = {
        {"absolute link to another folder", in_folder("shared/one.brv"), "shared/one.brv", true},
        {"relative link", "shared/one.brv", "shared/one.brv", true},
        {"link to a link", "chain.brv", "shared/one.brv", true},
        {"link to a file not made yet", "shared/new.brv", "shared/new.brv", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case rebuilds the folder from empty, since the links of the previous case would
        // otherwise remain.
        test_support::remove_test_folder(folder);
        fs::create_directories(folder / "shared");
        const std::string final_file = in_folder(c.target);
        if (c.target_exists) {
            std::ofstream(final_file) << "old";
            seams::mark(final_file);
        }
        // For a target not made yet this reads the marks of a missing file; they are compared only
        // when the target existed.
        const std::string marked = seams::marks(final_file);
        // chain.brv points to shared/one.brv, and playlist.brv to the case's text; in "link to a
        // link", playlist.brv leads through chain.brv to shared/one.brv.
        if (!seams::make_symbolic_link(in_folder("chain.brv"), "shared/one.brv") ||
            !seams::make_symbolic_link(target, c.link_text))
            GTEST_SKIP() << "this system makes no symbolic links";

        const bool saved = replace_file(target, "new").has_value();
        EXPECT_TRUE(seams::is_symbolic_link(target));
        // Whether a save may create the missing file a dangling link names differs by system;
        // where it may not, the save must fail.
        if (c.target_exists || seams::kSavesThroughDanglingLinks) {
            ASSERT_TRUE(saved);
            EXPECT_EQ(content(), "new");
            EXPECT_EQ(read_file(final_file).value(), "new");
            if (c.target_exists) {
                EXPECT_EQ(seams::marks(final_file), marked);
            }
        } else {
            EXPECT_FALSE(saved) << "a dangling link was saved through";
        }
        // Nothing left beside the file: no temporary file, no backup.
        const std::vector<std::string> only_the_target =
            saved ? std::vector<std::string>{fs::path(c.target).filename().string()} : std::vector<std::string>{};
        EXPECT_EQ(sorted_entries(folder / "shared"), only_the_target);
    }
}

// A save whose process was ended midway leaves its temporary file; the next save of the
// same file removes it, and nothing else.
TEST_F(PlatformFiles, RemovesOnlyStaleTemporaryFilesOfTheFileBeingSaved) {
    seams::OtherProcess running, ended;
    // `ended` gives the id of a process that no longer runs; `running` that of one still alive.
    const std::string dead = ended.id(), live = running.id();
    ended.end();
    auto temporary = [](const std::string& name, const std::string& pid, const char* number = "7") {
        return "." + name + ".brivo-rezevi-save-" + pid + "-" + number + ".tmp";
    };
    // Only the first is stale: the others differ by a live process, another file, a name without
    // the leading dot or id, a number that is not digits, an extra suffix, or an unrelated name.
    const std::pair<std::string, bool> cases[] = {  // name, removed
        {temporary("playlist.brv", dead), true},
        {temporary("playlist.brv", live), false},  // a save running in another process
        {temporary("settings.json", dead), false},
        {".playlist.brv.tmp", false},
        {"playlist.brv.brivo-rezevi-save-" + dead + "-7.tmp", false},
        {".playlist.brv.brivo-rezevi-save-" + dead + "-x.tmp", false},
        {".playlist.brv.brivo-rezevi-save-" + dead + "-7.tmp.bak", false},
        {"notes.txt", false},
    };
    for (const auto& [name, removed] : cases) std::ofstream(folder / name) << "left over";
    // One of a running process, but from two days ago: its number may have been reused.
    const std::string old = temporary("playlist.brv", live, "8");
    std::ofstream(folder / old) << "left over";
    // Aged by two days: a file this old is removed even though its process id belongs to a running
    // process.
    seams::age(in_folder(old), 48);

    ASSERT_TRUE(replace_file(target, "saved"));
    EXPECT_EQ(content(), "saved");
    for (const auto& [name, removed] : cases) EXPECT_EQ(fs::exists(folder / name), !removed) << name;
    EXPECT_FALSE(fs::exists(folder / old));
}

// Reading never waits for a writer and never reads without end.
TEST_F(PlatformFiles, ReadsOnlyFilesOnADiskUpToTheLimit) {
    std::ofstream(folder / "ten") << "0123456789";
    // The special paths are entries that are not regular files on disk; each must be refused as
    // not a file.
    seams::SpecialFiles special(folder.string());
    struct Case {
        std::string path;
        std::uint64_t limit;
        std::optional<int> code;  // none: read
    };
    std::vector<Case> cases = {
        {in_folder("ten"), 9, codes.too_large},
        {in_folder("ten"), 10, std::nullopt},
        {folder.string(), 100, codes.folder_in_the_way},
    };
    for (const std::string& path : special.paths()) cases.push_back({path, 100, codes.not_a_file});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Reading on another thread turns a read that would wait forever into a timeout;
        // release_readers then lets it end, so get() returns.
        auto reading = std::async(std::launch::async, [&] { return read_file(c.path, c.limit); });
        if (reading.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
            ADD_FAILURE() << "still reading";
            special.release_readers();
        }
        auto result = reading.get();
        if (c.code) {
            EXPECT_EQ(error_of(result), os_error_text(*c.code));
        } else {
            ASSERT_TRUE(result) << result.error();
            EXPECT_EQ(result.value(), "0123456789");
        }
    }
}

// The media service's ETag and Last-Modified come from these: the time is the system's
// own, counted from 1970 in UTC on every system.
TEST_F(PlatformFiles, OpenFilesTellTheirSizeAndLastChangeAndReadByPosition) {
    std::ofstream(folder / "ten", std::ios::binary) << "0123456789";
    // Whole seconds: MinGW's library sets no finer times.
    const auto when = std::chrono::sys_seconds(std::chrono::seconds(1'600'000'000));
    // 1,600,000,000 whole seconds after 1970, so modified_ns must be that number times 10^9.
    fs::last_write_time(folder / "ten", std::chrono::file_clock::from_sys(when));
    auto file = ReadOnlyFile::open(in_folder("ten"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), 10u);
    EXPECT_EQ(file->modified_ns(), 1'600'000'000'000'000'000);
    char bytes[8];
    // From position 6 of a 10-byte file only 4 bytes remain, "6789"; at position 10, the end,
    // nothing is read.
    EXPECT_EQ(file->read_at(6, bytes, sizeof bytes), 4u);
    EXPECT_EQ(std::string_view(bytes, 4), "6789");
    EXPECT_EQ(file->read_at(10, bytes, sizeof bytes), 0u);
}

TEST_F(PlatformFiles, ListsFilesButNotFoldersWithNamesInUtf8) {
    fs::create_directory(folder / "inner");
    std::ofstream(folder / fs::path(u8"\u00E9t\u00E9.mp4")).put('x');
    std::ofstream(folder / "b.mp4").put('x');
    std::ofstream(folder / "desktop.ini").put('x');
    // A marked file is still listed: marks do not hide media entries.
    seams::mark(in_folder("desktop.ini"));

    auto listing = MediaListing::open(folder.string());
    ASSERT_TRUE(listing);
    std::vector<std::string> names;
    std::string_view name;
    while (listing->next(name)) names.emplace_back(name);
    std::sort(names.begin(), names.end());
    // "\xC3\xA9" is U+00E9 in UTF-8, so the name must come back as UTF-8 on every system.
    EXPECT_EQ(names, (std::vector<std::string>{"b.mp4", "desktop.ini", "\xC3\xA9t\xC3\xA9.mp4"}));

    // A missing folder, a regular file and a 40,000-character name must all fail to open; the
    // message shows only the first 80 characters.
    for (const std::string& unlisted : {in_folder("missing"), in_folder("b.mp4"), std::string(40'000, 'a')})
        EXPECT_FALSE(MediaListing::open(unlisted)) << unlisted.substr(0, 80);
}

TEST_F(PlatformFiles, CreatesFoldersWithTheirParents) {
    const std::string deep = in_folder("a/b/c");
    ASSERT_TRUE(create_folders(deep)) << create_folders(deep).error();
    EXPECT_TRUE(is_directory(deep));
    EXPECT_TRUE(create_folders(deep)) << "an existing folder is fine";

    std::ofstream(target) << "a file";
    // A file where the folder, or one of its parents, should be makes the creation fail without
    // touching the file.
    EXPECT_FALSE(create_folders(target));
    EXPECT_FALSE(create_folders(in_folder("playlist.brv/inner")));
    EXPECT_EQ(content(), "a file");
}

// Where "\" is no separator (POSIX systems), it is part of a name.
TEST(PlatformPaths, JoinsWithOneSeparatorOfTheSystem) {
    // Uses "\" only where it separates components; elsewhere it would be part of a name.
    const std::string separator = is_system_path_separator('\\') ? "\\" : "/";
    const std::pair<std::string, std::string> cases[] = {
        {join_path("plays" + separator + "lobby", "videos"), "plays" + separator + "lobby" + separator + "videos"},
        {join_path("plays" + separator, "videos"), "plays" + separator + "videos"},
        {join_path("plays/", "videos"), "plays/videos"},
        {join_path("", "videos"), "videos"},
    };
    for (const auto& [joined, expected] : cases) EXPECT_EQ(joined, expected);
}

TEST(PlatformPaths, TellsAbsolutePathsByTheSystemsRules) {
    const struct {
        std::string path;
        bool on_posix, on_windows;
    } cases[] = {
        {"/plays/lobby", true, false},  // on Windows: relative to the current drive
        {"/", true, false},
        {R"(C:\plays)", false, true},
        {"c:/plays", false, true},
        {R"(C:\)", false, true},
        {"C:plays", false, false},  // relative to that drive's current folder
        {"C:", false, false},
        {R"(\\server\share)", false, true},
        {R"(\\server\share\plays)", false, true},
        {"//server/share", true, true},
        {R"(\\server)", false, false},  // a share needs both names
        {R"(\\server\)", false, false},
        {R"(\\?\C:\plays)", false, true},
        {R"(\\?\UNC\server\share)", false, true},
        {R"(\\.\pipe\name)", false, true},
        {"plays/lobby", false, false},
        {"", false, false},
    };
    for (const auto& test : cases) {
        // absolute_paths_have_prefixes tells which of the two columns holds for this system.
        EXPECT_EQ(is_absolute(test.path), absolute_paths_have_prefixes() ? test.on_windows : test.on_posix) << test.path;
    }
}

}  // namespace
}  // namespace brivo::platform
