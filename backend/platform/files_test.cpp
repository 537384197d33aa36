#include "platform/files.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "common/testing/test_folder.hpp"

namespace brivo::platform {
namespace {

namespace fs = std::filesystem;

class FilesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        folder = brivo::test_support::fresh_test_folder("brivo-files");
        target = (folder / "playlist.brv").string();
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string content() const { return read_file(target).value(); }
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
    const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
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

}  // namespace
}  // namespace brivo::platform
