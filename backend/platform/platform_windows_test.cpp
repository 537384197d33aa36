#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "common/testing/test_folder.hpp"
#include "platform/files.hpp"
#include "platform/platform.hpp"
#include "platform/windows.hpp"

namespace brivo::platform {
namespace {

namespace fs = std::filesystem;

// Wine reports every reparse tag as 0, so the attribute rule is tried on made-up records.
TEST(WindowsMediaEntry, DecidesFromTheListingsAttributesAndReparseTag) {
    constexpr DWORD kSymlinkTag = 0xA000000C, kJunctionTag = 0xA0000003, kCloudTag = 0x9000001A, kDedupTag = 0x80000013;
    const struct {
        const char* what;
        DWORD attributes, tag;
        bool media;
    } cases[] = {
        {"plain file", FILE_ATTRIBUTE_ARCHIVE, 0, true},
        {"hidden system file", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, 0, true},
        {"directory", FILE_ATTRIBUTE_DIRECTORY, 0, false},
        {"symbolic link to a file", FILE_ATTRIBUTE_REPARSE_POINT, kSymlinkTag, false},
        {"symbolic link to a directory", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY, kSymlinkTag, false},
        {"junction", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY, kJunctionTag, false},
        {"cloud placeholder", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_OFFLINE, kCloudTag, true},
        {"deduplicated file", FILE_ATTRIBUTE_REPARSE_POINT, kDedupTag, true},
        // The tag means nothing without the reparse-point bit.
        {"tag without reparse bit", FILE_ATTRIBUTE_NORMAL, kSymlinkTag, true},
        {"name-surrogate bit alone", FILE_ATTRIBUTE_REPARSE_POINT, 0x20000000, false},
    };
    for (const auto& test : cases) {
        WIN32_FIND_DATAW entry{};
        entry.dwFileAttributes = test.attributes;
        entry.dwReserved0 = test.tag;
        EXPECT_EQ(is_media_entry(entry), test.media) << test.what;
    }
}

TEST(WindowsText, ConvertsBetweenUtf8AndUtf16WithReplacementCharacters) {
    const struct {
        std::wstring utf16;
        std::string utf8;
    } both_ways[] = {
        {L"", ""},
        {L"intro.mp4", "intro.mp4"},
        {L"\u00C9t\u00E9 \u03A3", "\xC3\x89t\xC3\xA9 \xCE\xA3"},
        {L"\U0001F3AC.mp4", "\xF0\x9F\x8E\xAC.mp4"},
    };
    for (const auto& test : both_ways) {
        EXPECT_EQ(to_utf8(test.utf16), test.utf8);
        EXPECT_EQ(to_utf16(test.utf8), test.utf16);
    }
    // Names on disk may hold unpaired surrogates; each becomes one U+FFFD.
    EXPECT_EQ(to_utf8(std::wstring{L'a', wchar_t(0xD800), L'b'}), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(to_utf8(std::wstring{wchar_t(0xDC00), wchar_t(0xD83C)}), "\xEF\xBF\xBD\xEF\xBF\xBD");
    // Ill-formed UTF-8: one U+FFFD per maximal subpart.
    EXPECT_EQ(to_utf16("a\xFF" "b"), L"a\uFFFDb");
    EXPECT_EQ(to_utf16("\xE2\x82"), L"\uFFFD");
    EXPECT_EQ(to_utf16("\xED\xA0\x80"), L"\uFFFD\uFFFD\uFFFD");
}

TEST(WindowsErrors, SystemTextsEndWithTheCode) {
    EXPECT_EQ(os_error_text(ERROR_FILE_NOT_FOUND), *system_message(ERROR_FILE_NOT_FOUND) + " (os error 2)");
    const std::string message = *system_message(ERROR_ACCESS_DENIED);
    EXPECT_FALSE(message.empty());
    EXPECT_NE(message.back(), '\n');
    EXPECT_NE(message.back(), ' ');
    EXPECT_EQ(system_message(0xA0001234u), std::nullopt);
}

TEST(WindowsPaths, JoinsWithOneBackslash) {
    EXPECT_EQ(join_path("C:\\plays\\lobby", "videos"), "C:\\plays\\lobby\\videos");
    EXPECT_EQ(join_path("C:\\plays\\lobby\\", "videos"), "C:\\plays\\lobby\\videos");
    EXPECT_EQ(join_path("C:/plays/lobby/", "videos"), "C:/plays/lobby/videos");
    EXPECT_EQ(join_path("", "videos"), "videos");
}

// The Shell's parser takes no '/' and no "." components.
TEST(WindowsPaths, ShellPathsHaveBackslashesAndNoDotComponents) {
    const struct {
        std::string given, normalized;
    } cases[] = {
        {R"(C:\plays\lobby/videos/intro.mp4)", R"(C:\plays\lobby\videos\intro.mp4)"},
        {R"(C:\plays\lobby\videos\intro.mp4)", R"(C:\plays\lobby\videos\intro.mp4)"},
        {"C:/plays//lobby/./videos/../intro.mp4", R"(C:\plays\lobby\videos\..\intro.mp4)"},
        {R"(C:\plays\lobby\)", R"(C:\plays\lobby)"},
        {"c:/", R"(c:\)"},
        {"C:intro.mp4", "C:intro.mp4"},
        {"//server/share/videos//a.mp4", R"(\\server\share\videos\a.mp4)"},
        {"//server//share/a.mp4", R"(\\server\\share\a.mp4)"},
        {R"(\\?\C:\plays\.\a.mp4)", R"(\\?\C:\plays\a.mp4)"},
        {R"(\\?\UNC\server\share\a.mp4)", R"(\\?\UNC\server\share\a.mp4)"},
        {"./videos/a.mp4", R"(.\videos\a.mp4)"},
        {"../a.mp4", R"(..\a.mp4)"},
        {"/plays/a.mp4", R"(\plays\a.mp4)"},
        {"", ""},
    };
    for (const auto& test : cases) EXPECT_EQ(shell_path(test.given), test.normalized) << test.given;
}

TEST(WindowsPaths, TheSettingsFolderLiesUnderRoamingAppData) {
    const std::string folder = user_config_dir();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(is_directory(folder));
    EXPECT_NE(folder.find("AppData\\Roaming"), std::string::npos) << folder;
}

class WindowsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test_support::fresh_test_folder("brivo-windows-files");
        target = (folder / "playlist.brv").string();
    }
    void TearDown() override { test_support::remove_test_folder(folder); }

    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path folder;
    std::string target;
};

TEST_F(WindowsFiles, ReplacesWholeFilesAndLeavesNoTemporaryBehind) {
    ASSERT_TRUE(replace_file(target, "first"));
    ASSERT_TRUE(replace_file(target, std::string(300'000, 'x')));
    EXPECT_EQ(read_file(target).value(), std::string(300'000, 'x'));
    EXPECT_TRUE(is_regular_file(target));
    EXPECT_FALSE(is_directory(target));
    EXPECT_EQ(entries(), std::vector<std::string>{"playlist.brv"});
}

TEST_F(WindowsFiles, FailuresCarryTheSystemTextAndChangeNothing) {
    ASSERT_TRUE(replace_file(target, "kept"));
    ::SetFileAttributesW(to_utf16(target).c_str(), FILE_ATTRIBUTE_READONLY);
    auto read_only = replace_file(target, "new");
    ::SetFileAttributesW(to_utf16(target).c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_FALSE(read_only);
    EXPECT_EQ(read_only.error(), os_error_text(ERROR_ACCESS_DENIED));
    EXPECT_EQ(read_file(target).value(), "kept");

    const std::string sub = (folder / "sub").string();
    fs::create_directory(sub);
    EXPECT_EQ(replace_file(sub, "x").error(), os_error_text(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(read_file(sub));
    EXPECT_EQ(replace_file((folder / "gone" / "playlist.brv").string(), "x").error(), os_error_text(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(read_file((folder / "missing").string()).error(), os_error_text(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(read_file(target + std::string(1, '\0') + "x").error(), os_error_text(ERROR_INVALID_NAME));
    fs::remove(sub);
    EXPECT_EQ(entries(), std::vector<std::string>{"playlist.brv"});
}

// What belongs to the file rather than to its content stays with it.
TEST_F(WindowsFiles, ASaveKeepsTheFilesHiddenAndSystemMarks) {
    ASSERT_TRUE(replace_file(target, "first"));
    constexpr DWORD kMarks = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    ASSERT_TRUE(::SetFileAttributesW(to_utf16(target).c_str(), kMarks));
    ASSERT_TRUE(replace_file(target, "second"));
    EXPECT_EQ(read_file(target).value(), "second");
    EXPECT_EQ(::GetFileAttributesW(to_utf16(target).c_str()) & kMarks, kMarks);
    EXPECT_EQ(entries(), std::vector<std::string>{"playlist.brv"});
}

// Another program holding the file without letting it be replaced fails the save, which
// leaves the old file whole and no temporary file behind.
TEST_F(WindowsFiles, AReplacementThatFailsLeavesTheOldFileWhole) {
    ASSERT_TRUE(replace_file(target, "old"));
    std::string error;
    {
        KernelHandle held(::CreateFileW(to_utf16(target).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held.valid());
        auto saved = replace_file(target, "new");
        ASSERT_FALSE(saved);
        error = saved.error();
    }
    EXPECT_TRUE(error == os_error_text(ERROR_SHARING_VIOLATION) || error == os_error_text(ERROR_UNABLE_TO_REMOVE_REPLACED))
        << error;
    EXPECT_EQ(read_file(target).value(), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"playlist.brv"});
}

// Reading never waits on a pipe or a device and never reads past the limit.
TEST_F(WindowsFiles, ReadsOnlyDiskFilesUpToTheLimit) {
    std::ofstream(folder / "ten") << "0123456789";
    const std::wstring pipe_name = L"\\\\.\\pipe\\brivo-read-" + std::to_wstring(::GetCurrentProcessId());
    KernelHandle pipe(::CreateNamedPipeW(pipe_name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr));
    ASSERT_TRUE(pipe.valid());
    const struct {
        std::string path;
        std::uint64_t limit;
        std::optional<DWORD> error;  // none: read
    } cases[] = {
        {(folder / "ten").string(), 9, ERROR_FILE_TOO_LARGE},
        {(folder / "ten").string(), 10, std::nullopt},
        {to_utf8(pipe_name), 100, ERROR_INVALID_PARAMETER},
        {"NUL", 100, ERROR_INVALID_PARAMETER},
        {folder.string(), 100, ERROR_ACCESS_DENIED},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.path);
        auto result = read_file(test.path, test.limit);
        if (test.error) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error(), os_error_text(static_cast<int>(*test.error)));
        } else {
            ASSERT_TRUE(result) << result.error();
            EXPECT_EQ(result.value(), "0123456789");
        }
    }
}

// A process of our own, held suspended: a writer that is still running, or, once ended,
// one that is gone.
struct ChildProcess {
    PROCESS_INFORMATION info{};
    ChildProcess() {
        wchar_t self[MAX_PATH];
        ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        wchar_t command[] = L"child --gtest_list_tests";
        ::CreateProcessW(self, command, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &startup, &info);
    }
    ~ChildProcess() { end(); }
    void end() {
        if (!info.hProcess) return;
        ::TerminateProcess(info.hProcess, 1);
        ::WaitForSingleObject(info.hProcess, INFINITE);
        ::CloseHandle(info.hThread);
        ::CloseHandle(info.hProcess);
        info.hProcess = nullptr;
    }
    std::string id() const { return std::to_string(info.dwProcessId); }
};

// A save whose process was ended midway leaves its temporary file; the next save of the
// same file removes it, and nothing else.
TEST_F(WindowsFiles, RemovesOnlyStaleTemporaryFilesOfTheFileBeingSaved) {
    ChildProcess running, ended;
    ASSERT_NE(running.info.dwProcessId, 0u);
    ASSERT_NE(ended.info.dwProcessId, 0u);
    const std::string dead = ended.id(), live = running.id();
    ended.end();
    auto temporary = [](const std::string& name, const std::string& pid, const char* number = "7") {
        return "." + name + ".brivo-rezevi-save-" + pid + "-" + number + ".tmp";
    };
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
    {
        KernelHandle file(::CreateFileW((folder / old).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file.valid());
        FILETIME now{};
        ::GetSystemTimeAsFileTime(&now);
        ULARGE_INTEGER then{{now.dwLowDateTime, now.dwHighDateTime}};
        then.QuadPart -= 48ull * 60 * 60 * 10'000'000;
        const FILETIME two_days_ago{then.LowPart, then.HighPart};
        ASSERT_TRUE(::SetFileTime(file.get(), nullptr, nullptr, &two_days_ago));
    }

    ASSERT_TRUE(replace_file(target, "saved"));
    EXPECT_EQ(read_file(target).value(), "saved");
    for (const auto& [name, removed] : cases) EXPECT_EQ(fs::exists(folder / name), !removed) << name;
    EXPECT_FALSE(fs::exists(folder / old));
}

// What the author links to must go on receiving each save, and the link must stay a link.
TEST_F(WindowsFiles, WritesThroughSymbolicLinksAndKeepsThem) {
    fs::create_directory(folder / "shared");
    const fs::path shared = folder / "shared" / "one.brv";
    std::ofstream(shared) << "old";
    constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    if (!::CreateSymbolicLinkW(to_utf16(target).c_str(), shared.c_str(), kUnprivileged))
        GTEST_SKIP() << "this system makes no symbolic links: " << os_error_text(static_cast<int>(::GetLastError()));
    // Wine answers success and makes nothing.
    const DWORD made = ::GetFileAttributesW(to_utf16(target).c_str());
    if (made == INVALID_FILE_ATTRIBUTES || !(made & FILE_ATTRIBUTE_REPARSE_POINT))
        GTEST_SKIP() << "this system reports a symbolic link made but shows none";

    ASSERT_TRUE(replace_file(target, "new"));
    EXPECT_EQ(read_file(shared.string()).value(), "new");
    EXPECT_TRUE(::GetFileAttributesW(to_utf16(target).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(folder / "shared")) beside.push_back(entry.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"one.brv"});

    // A link whose target is gone is refused, not replaced by a file.
    fs::remove(shared);
    EXPECT_FALSE(replace_file(target, "newer"));
    EXPECT_TRUE(::GetFileAttributesW(to_utf16(target).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
}

TEST_F(WindowsFiles, ListsFilesButNotFoldersWithNamesInUtf8) {
    fs::create_directory(folder / "inner");
    std::ofstream(folder / L"\u00E9t\u00E9.mp4").put('x');
    std::ofstream(folder / "b.mp4").put('x');
    const fs::path hidden = folder / "desktop.ini";
    std::ofstream(hidden).put('x');
    ::SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);

    auto listing = MediaListing::open(folder.string());
    ASSERT_TRUE(listing);
    std::vector<std::string> names;
    std::string_view name;
    while (listing->next(name)) names.emplace_back(name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"b.mp4", "desktop.ini", "\xC3\xA9t\xC3\xA9.mp4"}));

    EXPECT_FALSE(MediaListing::open((folder / "missing").string()));
    EXPECT_FALSE(MediaListing::open((folder / "b.mp4").string()));
    EXPECT_FALSE(MediaListing::open(std::string(40'000, 'a')));
}

}  // namespace
}  // namespace brivo::platform
