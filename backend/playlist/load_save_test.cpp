/*
 * Tests loading and saving a play-root's playlist.brv, the ids given on load, and the version
 * stamps that guard a save. Each fixture test gets a fresh folder holding two one-byte media
 * files, writes playlist.brv text or builds a PlaylistFile, then calls load_playlist_file or
 * save_playlist_file. It checks the returned values, the exact bytes on disk and the folder's
 * entries, so a failed save must leave neither a changed file nor a stray temporary. Stamped saves
 * are run as two editors and against outside changes; free tests cover stamp texts and the ids the
 * editor also assigns.
 */
#include "playlist/load_save.hpp"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <functional>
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
// Used where the play-root holds a NUL byte; the comparisons are whole-string, so these must match
// the platform layer's wording exactly.
const std::string kBadName = platform::os_error_text(123);     // ERROR_INVALID_NAME
#else
// On POSIX the expected text is written out in full, errno text followed by the number in
// parentheses.
const std::string kNoSuchFolder = "No such file or directory (os error 2)";
const std::string kBadName = "Invalid argument (os error 22)";
#endif

// Fixture whose root is the play-root; helpers read and write playlist.brv there and list what the
// folder holds.
class LoadSave : public ::testing::Test {
protected:
    void SetUp() override {
        // A fresh folder per test, so entries() sees only what the test and the calls under test
        // made.
        root = brivo::test_support::fresh_test_folder("brivo-load-save");
        fs::create_directories(root / "videos");
        fs::create_directories(root / "images");
        // One-byte media files, enough for the save check to find "videos/intro.mp4" and
        // "images/logo.png" present.
        std::ofstream(root / "videos" / "intro.mp4") << "v";
        std::ofstream(root / "images" / "logo.png") << "i";
    }
    void TearDown() override { brivo::test_support::remove_test_folder(root); }

    // Binary, so the text lands byte for byte with no newline translation; an existing file is
    // truncated first.
    void write_playlist(const std::string& text) { std::ofstream(root / "playlist.brv", std::ios::binary) << text; }
    // Only called where playlist.brv must exist; it reads through the same platform call the code
    // under test uses.
    std::string playlist_text() const { return platform::read_file((root / "playlist.brv").string()).value(); }
    // Sorted so the comparison does not depend on directory order; a leftover temporary file would
    // show up here.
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

// A missing playlist.brv loads as the default file without creating anything, and that default
// cannot be saved, since the check demands a play_start.
TEST_F(LoadSave, MissingFileLoadsEmptyAndCannotBeSavedAsIs) {
    auto loaded = load_playlist_file(root.string());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded.value(), PlaylistFile{});
    // The default serializes with an empty play_start, media_path "." and no authored_with key.
    EXPECT_EQ(to_json(loaded.value()).dump(), R"({"play_start":"","media_path":".","playlist":[]})");
    EXPECT_EQ(entries(), (std::vector<std::string>{"images", "videos"}));

    auto saved = save_playlist_file(root.string(), loaded.value(), "tool");
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), std::vector<std::string>{"play_start is not set — mark one item as the start item."});
    EXPECT_EQ(entries(), (std::vector<std::string>{"images", "videos"}));
}

// Loading it as an empty playlist would end in a save that cannot replace it.
TEST_F(LoadSave, APlaylistThatIsNoFileFailsNamingWhatItIs) {
    // Each case makes playlist.brv into something other than a regular file and names the phrase
    // the failure must contain.
    const fs::path file = root / "playlist.brv";
    std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { fs::create_directory(file); }, "a folder, not a file"},
    };
#ifndef _WIN32
    // FIFOs and symbolic links are made only on POSIX; the Windows run checks the folder case
    // alone.
    cases.push_back({[&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "a named pipe (FIFO), not a file"});
    // A link to itself gives the loop case; a link to a missing gone.brv gives the dangling case.
    cases.push_back({[&] { fs::create_symlink(file, file); }, "a symbolic link that leads round in a loop"});
    cases.push_back({[&] { fs::create_symlink(root / "gone.brv", file); }, "a symbolic link to a file that doesn't exist"});
#endif
    for (const auto& [make, what] : cases) {
        SCOPED_TRACE(what);
        // Clears whatever kind the previous case left before making the next.
        fs::remove_all(file);
        make();
        // Non-zero values in the stamp show that a refused load leaves it untouched; it is written
        // only when a file is read or is missing.
        VersionStamp stamp{platform::FileVersion{1, 2, 3, 4}, 5};
        auto loaded = load_playlist_file(root.string(), &stamp);
        ASSERT_FALSE(loaded);
        EXPECT_TRUE(loaded.error().not_a_file);
        EXPECT_EQ(loaded.error().message, "playlist.brv in this play-root is " + what +
                                              ". Move it out of the way or replace it with a playlist file, then "
                                              "open the play-root again.");
        EXPECT_EQ(stamp, (VersionStamp{platform::FileVersion{1, 2, 3, 4}, 5}));
    }
}

TEST_F(LoadSave, UnreadableContentFailsWithTheReason) {
    // The reader's messages carry line and column; in the last case "{x:" plus 100,000 brackets is
    // 100,003 characters, so the end is reported at column 100004.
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
        EXPECT_EQ(loaded.error().message, expected);
        EXPECT_FALSE(loaded.error().not_a_file);
    }
}

// Checks that an oversized file is refused with its size rounded up to a tenth of a MiB.
TEST_F(LoadSave, APlaylistOverTheLimitIsRefusedWithItsSizeBeforeItIsRead) {
    // Sparse: the file claims its size without taking the disk or the time to write it.
    write_playlist("{");
    // kMaxPlaylistBytes + 1 is 268,435,457 bytes; times 10 over 1,048,576 is 2560.0000095, rounded
    // up to 2561, hence "256.1 MiB".
    fs::resize_file(root / "playlist.brv", kMaxPlaylistBytes + 1);
    auto loaded = load_playlist_file(root.string());
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().message, "playlist.brv is 256.1 MiB, more than the 256 MiB a playlist may be; it is not opened.");
    EXPECT_FALSE(loaded.error().not_a_file);

    // Exactly 1 GiB gives 10240 tenths with nothing to round, so it reads "1024.0 MiB".
    fs::resize_file(root / "playlist.brv", 1024ull * 1024 * 1024);
    EXPECT_EQ(load_playlist_file(root.string()).error().message,
              "playlist.brv is 1024.0 MiB, more than the 256 MiB a playlist may be; it is not opened.");
}

TEST_F(LoadSave, GeneratesIdsAfterReservingTheWrittenOnes) {
    // In the third case b.mp4 and b.mp4(2) are written ids, so the first item skips to b.mp4(3)
    // and the backslash path, after the reader unescapes it, resumes at b.mp4(4); written
    // duplicates stay as they are.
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
    // The last case shows the base name taken from "videos/" is "videos", from "" is "" and from
    // "a/.." is "a/..".
    for (const auto& [content, expected] : cases) {
        SCOPED_TRACE(content);
        write_playlist(content);
        auto loaded = load_playlist_file(root.string());
        ASSERT_TRUE(loaded) << loaded.error().message;
        EXPECT_EQ(ids(loaded.value()), expected);
    }
}

// With a.mp4(3) reserved, 50,000 generated ids run 1, 2, 4 … so the last is a.mp4(50001); this
// exercises the resume counter that keeps assignment linear.
TEST_F(LoadSave, GeneratesIdsForManyItemsSharingAFile) {
    constexpr int kItems = 50'000;
    // The reserved id stands first, yet must be skipped by every later item; the trailing comma in
    // the array is accepted by the reader.
    std::string content = "{playlist: [{type: 'v', id: 'a.mp4(3)', file: 'x'},";
    for (int i = 0; i < kItems; ++i) content += "{type: 'v', file: 'videos/a.mp4'},";
    write_playlist(content + "]}");

    auto loaded = load_playlist_file(root.string());
    ASSERT_TRUE(loaded) << loaded.error().message;
    const auto& items = loaded.value().playlist;
    ASSERT_EQ(items.size(), kItems + 1u);
    EXPECT_EQ(items[1].id, "a.mp4");
    EXPECT_EQ(items[2].id, "a.mp4(2)");
    EXPECT_EQ(items[3].id, "a.mp4(4)");
    EXPECT_EQ(items.back().id, "a.mp4(" + std::to_string(kItems + 1) + ")");
}

// A hand-written file with comments, unquoted keys, single quotes, trailing commas, an unknown key
// and a hex number saves as plain JSON: colour is gone, 0x41 is 65, volume 80.5 is written as 80,
// and both empty trigger lists appear.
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
    ASSERT_TRUE(loaded) << loaded.error().message;
    // The editor sends the items in traversal order; the back end keeps the order it gets.
    PlaylistFile file = loaded.value();
    // Swapped so the output shows the save writes items in the order given, not the order loaded.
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
    // No temporary file is left beside the saved playlist.
    EXPECT_EQ(entries(), (std::vector<std::string>{"images", "playlist.brv", "videos"}));
    // What was saved loads back unchanged.
    auto reloaded = load_playlist_file(root.string());
    ASSERT_TRUE(reloaded);
    // The reload equals the saved file once the tag the save put in is set on it too.
    file.authored_with = "brivo-rezevi 0.1.0";
    EXPECT_EQ(reloaded.value(), file);
}

// The tag passed to the save replaces the file's own, even when it is empty; the key is still
// written.
TEST_F(LoadSave, SaveSetsTheAuthoringTagEvenWhenEmpty) {
    PlaylistFile file;
    file.play_start = "intro.mp4";
    file.authored_with = "previous tool";
    file.playlist.push_back(Item{.type = "video", .id = "intro.mp4", .file = "videos/intro.mp4"});
    ASSERT_TRUE(save_playlist_file(root.string(), file, ""));
    EXPECT_NE(playlist_text().find("\n  \"authored_with\": \"\",\n"), std::string::npos);
}

// A save refused by the check, and one whose play-root is gone, both leave playlist.brv byte for
// byte as written.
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
    // An absolute media path is checked where it stands, so the check passes and the failure comes
    // from writing.
    file.playlist[0].file = (elsewhere / "clip.mp4").string();
    const fs::path removed = root / "removed";
    auto gone = save_playlist_file(removed.string(), file, "tool");
    fs::remove_all(elsewhere);
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error(), std::vector<std::string>{kNoSuchFolder});
    // The failed write did not create the missing play-root folder.
    EXPECT_FALSE(fs::exists(removed));
}

// Checks that a play-root carrying a NUL byte reaches no file on either save or load.
TEST_F(LoadSave, APlayRootWithANulByteNamesNoFolder) {
    // Read only up to the NUL, the play-root would name another file: here one that does
    // not exist yet, so a save would create it in the folder above.
    const fs::path truncated = root / "notes";
    // The embedded NUL is kept in the std::string; only a C-string reading would stop at it.
    const std::string play_root = truncated.string() + std::string(1, '\0');
    PlaylistFile file;
    file.play_start = "intro.mp4";
    file.playlist.push_back(Item{.type = "video", .id = "intro.mp4", .file = (root / "videos/intro.mp4").string()});
    auto saved = save_playlist_file(play_root, file, "tool");
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), std::vector<std::string>{kBadName});
    EXPECT_FALSE(fs::exists(truncated));

    write_playlist("{play_start: 'kept'}");
    // With a NUL after the root, load returns the empty playlist although root/playlist.brv holds
    // text, so the file beyond the NUL is not read.
    auto loaded = load_playlist_file(root.string() + std::string(1, '\0'));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded.value(), PlaylistFile{});
}

// Checks that a folder whose write bits are removed refuses the save with one OS message.
TEST_F(LoadSave, SaveIntoAReadOnlyPlayRootFailsWithOneText) {
#ifdef _WIN32
    GTEST_SKIP() << "the read-only attribute does not keep files out of a folder on Windows";
#else
    // The superuser bypasses permission bits, so the test would not fail the save and is skipped.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
#endif
    write_playlist("{}");
    // Without write permission on the folder no new entry can be made in it, so a replace through
    // a temporary file fails.
    fs::permissions(root, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    PlaylistFile file;
    file.play_start = "intro.mp4";
    file.playlist.push_back(Item{.type = "video", .id = "intro.mp4", .file = "videos/intro.mp4"});
    auto saved = save_playlist_file(root.string(), file, "tool");
    // Write permission is restored before any assertion, so TearDown can still remove the folder
    // when one fails.
    fs::permissions(root, fs::perms::owner_write, fs::perm_options::add);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), std::vector<std::string>{"Permission denied (os error 13)"});
    // The existing file keeps its content.
    EXPECT_EQ(playlist_text(), "{}");
}

#ifndef _WIN32
// Saves killed midway leave their temporary files; the next save takes them away, and the
// file itself is always whole. (These two have Windows counterparts among the platform's
// own tests: MinGW's std::filesystem makes no links, and Windows has no fork.)
TEST_F(LoadSave, ASaveRemovesWhatKilledSavesLeftBehind) {
    // One hundred items whose ids are 50,000 characters make a text of about five megabytes, so a
    // killed save is likely caught mid-write.
    PlaylistFile file;
    file.play_start = "intro.mp4";
    for (int i = 0; i < 100; ++i) {
        // Few items with long ids make a large text quickly checked: a save is mostly writing.
        file.playlist.push_back(
            Item{.type = "video", .id = std::string(50'000, 'c') + std::to_string(i), .file = "videos/intro.mp4"});
    }
    // The first item must carry play_start's id for the save check to pass.
    file.playlist[0].id = "intro.mp4";
    ASSERT_TRUE(save_playlist_file(root.string(), file, "tool"));
    const auto clean = std::vector<std::string>{"images", "playlist.brv", "videos"};
    // Killed at moments spread over a few saves, until some killed save leaves a file.
    for (int round = 0; round < 40 && entries() == clean; ++round) {
        // The child saves in an endless loop until killed; it never returns into the test
        // framework.
        const pid_t saver = ::fork();
        if (saver == 0) {
            for (;;) (void)save_playlist_file(root.string(), file, "tool");
        }
        // round % 14 spreads the kill over 20 to 605 ms, so different rounds land at different
        // points of a save.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + 45 * (round % 14)));
        ::kill(saver, SIGKILL);
        ::waitpid(saver, nullptr, 0);
        // After every kill playlist.brv still loads with all 100 items, so no partial file ever
        // took its place.
        auto loaded = load_playlist_file(root.string());
        ASSERT_TRUE(loaded) << loaded.error().message;
        EXPECT_EQ(loaded.value().playlist.size(), file.playlist.size());
    }
    // This save must clear what killed saves left.
    ASSERT_TRUE(save_playlist_file(root.string(), file, "tool"));
    EXPECT_EQ(entries(), clean);
}

// A playlist shared by several play-roots through a link stays shared.
TEST_F(LoadSave, SaveWritesThroughALinkedPlaylist) {
    // The shared file sits outside the play-root, next to it.
    const fs::path shared = root.string() + "-shared.brv";
    std::ofstream(shared) << "{play_start: 'old'}";
    fs::create_symlink(shared, root / "playlist.brv");
    PlaylistFile file;
    file.play_start = "intro.mp4";
    file.playlist.push_back(Item{.type = "video", .id = "intro.mp4", .file = "videos/intro.mp4"});
    ASSERT_TRUE(save_playlist_file(root.string(), file, "tool"));
    // The link itself survives the save, and its target holds the new text.
    EXPECT_TRUE(fs::is_symlink(root / "playlist.brv"));
    EXPECT_EQ(load_playlist_file(root.string()).value().play_start, "intro.mp4");
    EXPECT_EQ(platform::read_file(shared.string()).value(), playlist_text());
    fs::remove(shared);
}
#endif

// Two editors of one play-root, as two windows or two authors on a shared folder: the
// second save must not silently undo the first.
TEST_F(LoadSave, ASaveOverAnotherEditorsSaveIsRefusedUntilItOverwritesKnowingly) {
    // Checks that two editors loading the same file cannot silently undo each other's saves.
    write_playlist("{play_start: 'intro.mp4', playlist: [{type: 'video', file: 'videos/intro.mp4'}]}");
    VersionStamp first_stamp, second_stamp;
    // Both editors load the same file and so hold equal stamps.
    PlaylistFile first = load_playlist_file(root.string(), &first_stamp).value();
    PlaylistFile second = load_playlist_file(root.string(), &second_stamp).value();
    const auto clean = std::vector<std::string>{"images", "playlist.brv", "videos"};

    first.playlist[0].volume = 10;
    auto saved = save_playlist_file(root.string(), first, "tool", first_stamp);
    ASSERT_TRUE(saved) << saved.error().problems[0];
    const std::string first_text = playlist_text();

    second.playlist[0].volume = 20;
    // The second editor's stamp describes the file before the first save, so it is refused with
    // the file left unchanged and no temporary behind.
    auto refused = save_playlist_file(root.string(), second, "tool", second_stamp);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().problems, std::vector<std::string>{kChangedOnDiskText});
    ASSERT_TRUE(refused.error().changed_on_disk);
    EXPECT_EQ(playlist_text(), first_text);
    EXPECT_EQ(entries(), clean);

    // The first editor holds the stamp of what it wrote, so its next save goes through; that
    // is again a change the second editor has not seen.
    first.playlist[0].volume = 11;
    // The first editor passes the stamp its own save returned, which describes what stands on
    // disk.
    auto saved_again = save_playlist_file(root.string(), first, "tool", saved.value());
    ASSERT_TRUE(saved_again) << saved_again.error().problems[0];
    // The stamp from the refusal is stale again, since the first editor saved since; it is refused
    // once more.
    auto stale = save_playlist_file(root.string(), second, "tool", *refused.error().changed_on_disk);
    ASSERT_FALSE(stale);
    ASSERT_TRUE(stale.error().changed_on_disk);
    EXPECT_NE(playlist_text().find("\"volume\": 11"), std::string::npos);

    // With the stamp of what stands there now the second editor overwrites knowingly.
    auto overwritten = save_playlist_file(root.string(), second, "tool", *stale.error().changed_on_disk);
    ASSERT_TRUE(overwritten) << overwritten.error().problems[0];
    EXPECT_NE(playlist_text().find("\"volume\": 20"), std::string::npos);
    EXPECT_EQ(entries(), clean);

    // A save without a stamp replaces whatever stands there, as it always did.
    write_playlist("{}");
    // The unstamped overload checks nothing against disk.
    ASSERT_TRUE(save_playlist_file(root.string(), first, "tool"));
}

// Whatever another program does to the file between load and save counts as a change,
// down to a rewrite of the same size that puts the old time back.
TEST_F(LoadSave, AnOutsideChangeBetweenLoadAndSaveRefusesTheSave) {
    // Checks that every outside change between load and a stamped save refuses it, leaves the disk
    // as the change made it, and reports a stamp that then lets the save through.
    const fs::path file = root / "playlist.brv";
    const std::string original = "{play_start: 'intro.mp4', playlist: [{type: 'video', file: 'videos/intro.mp4'}]}";
    const std::pair<std::string, std::function<void()>> cases[] = {
        {"rewritten in place", [&] { write_playlist(original + "\n// edited elsewhere"); }},
        {"rewritten with its size and time kept",
         [&] {
             // "intro.mp4" and "other.mp4" are both nine characters, so size and time match the
             // loaded version; only the content hash, kept for a file this recent, tells them
             // apart.
             const auto time = fs::last_write_time(file);
             std::string changed = original;
             changed.replace(changed.find("intro.mp4"), 9, "other.mp4");
             write_playlist(changed);
             fs::last_write_time(file, time);
         }},
        {"replaced by a copy of itself",
         [&] {
             // Same bytes and same time, yet a different file is renamed onto the name.
             const fs::path copy = root / "copy.brv";
             fs::copy_file(file, copy);
             fs::last_write_time(copy, fs::last_write_time(file));
             fs::rename(copy, file);
         }},
        {"removed", [&] { fs::remove(file); }},
        {"created where there was none", [&] { write_playlist(original); }},
    };
    PlaylistFile edited;
    edited.play_start = "intro.mp4";
    edited.playlist.push_back(Item{.type = "video", .id = "intro.mp4", .file = "videos/intro.mp4", .volume = 5});
    for (const auto& [what, change] : cases) {
        SCOPED_TRACE(what);
        // Each case starts again from the original file, except the one that starts with none,
        // whose loaded stamp is then the empty one.
        fs::remove(file);
        if (what != "created where there was none") write_playlist(original);
        VersionStamp stamp;
        ASSERT_TRUE(load_playlist_file(root.string(), &stamp));
        change();
        const bool exists = fs::exists(file);
        // Kept to show the refusal did not touch what the change left.
        const std::string on_disk = exists ? playlist_text() : "";
        auto saved = save_playlist_file(root.string(), edited, "tool", stamp);
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error().problems, std::vector<std::string>{kChangedOnDiskText});
        ASSERT_TRUE(saved.error().changed_on_disk);
        EXPECT_EQ(fs::exists(file), exists);
        if (exists) {
            EXPECT_EQ(playlist_text(), on_disk);
        }
        // What the refusal reports is what stands there now.
        ASSERT_TRUE(save_playlist_file(root.string(), edited, "tool", *saved.error().changed_on_disk));
    }
}

// Stamps keep a content hash only where the modification time cannot be relied on, and every stamp
// survives its text form.
TEST(VersionStamps, CarryAContentHashOnlyWhereTimesMayNotMove) {
    // Nanoseconds since the epoch, chosen with a fractional second of .123456789.
    const std::int64_t now = 1'700'000'000'123'456'789;
    // One hour in nanoseconds.
    const std::int64_t hour = 3'600'000'000'000;
    // Subtracting 123,456,789 ns from now lands on a whole second, which may be a coarse file
    // system time.
    const std::pair<std::int64_t, bool> cases[] = {
        {now - hour + 5, false},       // old enough, to the nanosecond
        {now - hour - 123'456'789, true},  // whole seconds: the file system may keep no finer time
        {now - 1'000'000'000, true},   // so recent that a further change may share its time
        {now + hour + 7, true},        // in the future: a clock that cannot be trusted
    };
    for (const auto& [modified, hashed] : cases) {
        SCOPED_TRACE(modified);
        // The explicit now makes the age of each modification time fixed.
        const VersionStamp stamp = stamp_of(platform::FileVersion{3, modified, 7, 9}, "abc", now);
        EXPECT_EQ(stamp.content_hash.has_value(), hashed);
        EXPECT_EQ(parse_version_stamp(version_stamp_text(stamp)), stamp);
    }
    // The empty stamp has a text form of its own that reads back as empty.
    EXPECT_EQ(parse_version_stamp(version_stamp_text(VersionStamp{})), VersionStamp{});
    // Wrong field counts, signs, letters and a seventeen-digit last field are all rejected.
    for (const char* text : {"", "1", "2:-", "1:-:", "1:1:2:3:4", "1:1:2:3:4:5:-", "1:a:2:3:4:-", "1:-1:2:3:4:-",
                             "1:1:2:3:4:xyz", "1:1:2:3:4:", "1:+1:2:3:4:-", "1:1:2:3:4:11111111111111111"}) {
        EXPECT_FALSE(parse_version_stamp(text)) << text;
    }
}

// The editor numbers the id of an item placed from a file the same way.
TEST(SharedCases, IdsAssignedOnLoadAgreeWithTheEditor) {
    // The cases come from a file shared with the editor, so both sides assign the same id.
    for (const Json& c : test_support::shared_cases("new_ids.json")) {
        SCOPED_TRACE(c.at("name").get<std::string>());
        Json items = Json::array();
        // Each taken id becomes an item with that id written, so it is reserved before the last
        // item's id is generated.
        for (const Json& id : c.at("taken")) items.push_back({{"type", "video"}, {"id", id}, {"file", "videos/x"}});
        items.push_back({{"type", "video"}, {"file", c.at("file")}});
        auto raw = read_playlist_text(Json{{"playlist", items}}.dump());
        ASSERT_TRUE(raw) << raw.error();
        EXPECT_EQ(assign_ids(std::move(raw.value())).playlist.back().id, c.at("id").get<std::string>());
    }
}

}  // namespace
}  // namespace brivo::playlist
