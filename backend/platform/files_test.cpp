/*
 * Tests for replace_file and read_file that run on POSIX systems and use fork, chmod, mkfifo and
 * rlimit to build their cases. Each test gets an empty folder from the fixture and saves to or
 * reads from playlist.brv in it. The tests check the saved content and kept permissions. They
 * check error texts of the form "text (os error N)" and that no temporary file is left in the
 * folder. They also cover writes through symbolic links, removal of stale temporaries only, and
 * refusal of non-regular or oversized files on reading.
 */
#include "platform/files.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>

#include "common/testing/test_folder.hpp"

namespace brivo::platform {
namespace {

namespace fs = std::filesystem;

// Every test starts from a fresh folder and `target` names playlist.brv inside it; TearDown
// removes the whole folder, so the tests share no files.
class FilesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        folder = brivo::test_support::fresh_test_folder("brivo-files");
        target = (folder / "playlist.brv").string();
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string content() const { return read_file(target).value(); }
    // Comparing this listing with a one-name vector proves that no temporary file survived a save,
    // whatever the directory order.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path folder;
    std::string target;
};

TEST_F(FilesFixture, ReplacesContentAndKeepsPermissions) {
    ASSERT_TRUE(replace_file(target, "first"));
    EXPECT_EQ(content(), "first");
    ::chmod(target.c_str(), 0640);
    // The second save runs after the chmod, so it must carry 0640 over to the new file; 200,000
    // bytes also spans several 65536-byte read chunks.
    ASSERT_TRUE(replace_file(target, std::string(200'000, 'x')));
    EXPECT_EQ(content(), std::string(200'000, 'x'));
    struct stat info {};
    ::stat(target.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(), std::vector<std::string>{"playlist.brv"});
}

TEST_F(FilesFixture, FailsWithTheSystemTextAndLeavesNothingBehind) {
    fs::create_directory(target);
    auto into_folder = replace_file(target, "x");
    ASSERT_FALSE(into_folder);
    EXPECT_EQ(into_folder.error(), "Is a directory (os error 21)");
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(read_file(target).error(), "Is a directory (os error 21)");

    // The folder "removed" does not exist, so creating the temporary fails with ENOENT before
    // anything is written.
    auto gone = replace_file((folder / "removed" / "playlist.brv").string(), "x");
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error(), "No such file or directory (os error 2)");
    EXPECT_EQ(read_file((folder / "missing").string()).error(), "No such file or directory (os error 2)");
    EXPECT_EQ(entries(), std::vector<std::string>{"playlist.brv"});
}

TEST_F(FilesFixture, AWriteThatFailsMidwayLeavesTheOldFileWhole) {
    ASSERT_TRUE(replace_file(target, "old content"));
    // A file-size limit makes write() fail part way, as a full disk would.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // With SIGXFSZ ignored, a write past the limit returns EFBIG instead of ending the test
    // process.
    const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // 4096 bytes is far below the 100,000 to be written, so write_all fails partway and the
    // temporary must be unlinked.
    limited.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &limited);
    auto result = replace_file(target, std::string(100'000, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous_handler);

    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "File too large (os error 27)");
    EXPECT_EQ(content(), "old content");
    EXPECT_EQ(entries(), std::vector<std::string>{"playlist.brv"});
}

TEST_F(FilesFixture, RefusesAFileOrFolderThatMayNotBeWritten) {
    // Root can open a 0444 file for writing and create files in a 0555 folder, so both refusals
    // would not happen.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    ASSERT_TRUE(replace_file(target, "kept"));
    ::chmod(target.c_str(), 0444);
    auto read_only_file = replace_file(target, "new");
    ASSERT_FALSE(read_only_file);
    EXPECT_EQ(read_only_file.error(), "Permission denied (os error 13)");
    EXPECT_EQ(content(), "kept");

    ::chmod(target.c_str(), 0644);
    ::chmod(folder.c_str(), 0555);
    auto read_only_folder = replace_file(target, "new");
    ::chmod(folder.c_str(), 0755);
    ASSERT_FALSE(read_only_folder);
    EXPECT_EQ(read_only_folder.error(), "Permission denied (os error 13)");
    EXPECT_EQ(content(), "kept");
}

// What the author links to must go on receiving each save, and the link must stay a link.
TEST_F(FilesFixture, WritesThroughSymbolicLinksAndKeepsThem) {
    struct Case {
        const char* label;
        std::string link_text;  // what the link holds
        std::string target;     // the file it finally leads to, under the test folder
        bool target_exists;
    };
    const Case cases[] = {
        {"absolute link to another folder", (folder / "shared/one.brv").string(), "shared/one.brv", true},
        {"relative link", "shared/one.brv", "shared/one.brv", true},
        {"link to a link", "chain.brv", "shared/one.brv", true},
        {"link to a file not made yet", "shared/new.brv", "shared/new.brv", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case rebuilds the folder, so leftovers of one case cannot affect the next.
        fs::remove_all(folder);
        fs::create_directories(folder / "shared");
        if (c.target_exists) {
            std::ofstream(folder / c.target) << "old";
            ::chmod((folder / c.target).c_str(), 0640);
        }
        // chain.brv is made in every case but is only reached by the "link to a link" case.
        fs::create_symlink("shared/one.brv", folder / "chain.brv");
        fs::create_symlink(c.link_text, target);

        ASSERT_TRUE(replace_file(target, "new"));
        EXPECT_TRUE(fs::is_symlink(target));
        EXPECT_EQ(fs::read_symlink(target), c.link_text);
        EXPECT_EQ(content(), "new");
        struct stat info {};
        ::stat((folder / c.target).c_str(), &info);
        if (c.target_exists) {
            EXPECT_EQ(info.st_mode & 0777, 0640u);
        }
        std::vector<std::string> shared;
        for (const auto& entry : fs::directory_iterator(folder / "shared")) shared.push_back(entry.path().filename());
        // The shared folder must hold only the final file, so the temporary was made beside the
        // target and not beside the link.
        EXPECT_EQ(shared, std::vector<std::string>{fs::path(c.target).filename()});
    }
}

// A save whose process was ended midway leaves its temporary file; the next save of the
// same file removes it, and nothing else.
TEST_F(FilesFixture, RemovesOnlyStaleTemporaryFilesOfTheFileBeingSaved) {
    // The child exits at once and is reaped, so its number names no running process and stands for
    // a writer that has gone.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    // The parent of the test process is running, so a temporary naming it must survive.
    const std::string dead = std::to_string(gone), live = std::to_string(::getppid());
    auto temporary = [](const std::string& name, const std::string& pid) {
        return "." + name + ".brivo-rezevi-save-" + pid + "-7.tmp";
    };
    // Only the first entry matches the saved file's name, the exact temporary pattern and a dead
    // writer. The others differ in the file name, the leading dot, a non-numeric counter, an extra
    // suffix, or the whole name.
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
    // One of a running process, but from two days ago: its number has since been reused.
    const std::string old = temporary("playlist.brv", live + "0");
    std::ofstream(folder / old) << "left over";
    const auto two_days_ago = std::chrono::system_clock::now() - std::chrono::hours(48);
    const timespec times[2] = {{std::chrono::system_clock::to_time_t(two_days_ago), 0},
                               {std::chrono::system_clock::to_time_t(two_days_ago), 0}};
    ::utimensat(AT_FDCWD, (folder / old).c_str(), times, 0);

    ASSERT_TRUE(replace_file(target, "saved"));
    EXPECT_EQ(content(), "saved");
    for (const auto& [name, removed] : cases) EXPECT_EQ(fs::exists(folder / name), !removed) << name;
    EXPECT_FALSE(fs::exists(folder / old));
}

// Reading never waits for a writer and never reads without end; a FIFO, a device or an
// oversized file fails at once.
TEST_F(FilesFixture, ReadsOnlyRegularFilesUpToTheLimit) {
    ::mkfifo((folder / "fifo").c_str(), 0600);
    // stat follows the link to a character device, so read_file refuses it with EINVAL instead of
    // reading zeros without end.
    fs::create_symlink("/dev/zero", folder / "zero");
    std::ofstream(folder / "ten") << "0123456789";
    struct Case {
        const char* name;
        std::uint64_t limit;
        const char* error;  // nullptr: read
    };
    // A limit of 9 rejects the ten-byte file; a limit of 10 reads it, since only a size above the
    // limit is refused.
    const Case cases[] = {
        {"fifo", 100, "Invalid argument (os error 22)"},
        {"zero", 100, "Invalid argument (os error 22)"},
        {"ten", 9, "File too large (os error 27)"},
        {"ten", 10, nullptr},
        {".", 100, "Is a directory (os error 21)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (folder / c.name).string();
        // Reading runs on another thread with a five-second wait, so a read that blocks fails the
        // test instead of hanging it.
        auto reading = std::async(std::launch::async, [&] { return read_file(path, c.limit); });
        if (reading.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
            ADD_FAILURE() << "still reading";
            // Let a reader stuck on the FIFO go.
            ::close(::open(path.c_str(), O_WRONLY | O_NONBLOCK));
        }
        auto result = reading.get();
        if (c.error) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error(), c.error);
        } else {
            ASSERT_TRUE(result);
            EXPECT_EQ(result.value(), "0123456789");
        }
    }
}

}  // namespace
}  // namespace brivo::platform
