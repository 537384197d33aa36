// The Windows helpers beside the contract that every system shares (platform_test.cpp).

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/platform.hpp"
#include "platform/windows.hpp"

namespace brivo::platform {
namespace {

// Wine reports every reparse tag as 0, so the attribute rule is tried on made-up records.
TEST(WindowsMediaEntry, DecidesFromTheListingsAttributesAndReparseTag) {
    // Tags are written into dwReserved0, which is where is_media_entry reads them.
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
    // Each record gets only attributes and a tag, so nothing from a real listing affects the
    // result.
    for (const auto& test : cases) {
        WIN32_FIND_DATAW entry{};
        entry.dwFileAttributes = test.attributes;
        entry.dwReserved0 = test.tag;
        // The description names the failing case in the test output.
        EXPECT_EQ(is_media_entry(entry), test.media) << test.what;
    }
}

// Checks both conversions on valid text, then the replacement rules on ill-formed input in each
// direction.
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
        // Each pair is checked both ways, so these strings must convert without loss in either
        // direction.
        EXPECT_EQ(to_utf8(test.utf16), test.utf8);
        EXPECT_EQ(to_utf16(test.utf8), test.utf16);
    }
    // Names on disk may hold unpaired surrogates; each becomes one U+FFFD.
    EXPECT_EQ(to_utf8(std::wstring{L'a', wchar_t(0xD800), L'b'}), "a\xEF\xBF\xBD" "b");
    // A low surrogate with no high one before it, then a high surrogate at the end with nothing
    // after it: both are unpaired.
    EXPECT_EQ(to_utf8(std::wstring{wchar_t(0xDC00), wchar_t(0xD83C)}), "\xEF\xBF\xBD\xEF\xBF\xBD");
    // Ill-formed UTF-8: one U+FFFD per maximal subpart.
    EXPECT_EQ(to_utf16("a\xFF" "b"), L"a\uFFFDb");
    // A multi-byte sequence cut short by the end of the text.
    EXPECT_EQ(to_utf16("\xE2\x82"), L"\uFFFD");
    EXPECT_EQ(to_utf16("\xED\xA0\x80"), L"\uFFFD\uFFFD\uFFFD");
}

TEST(WindowsErrors, SystemTextsEndWithTheCode) {
    // ERROR_FILE_NOT_FOUND is 2, so the suffix repeats the number that was passed in.
    EXPECT_EQ(os_error_text(ERROR_FILE_NOT_FOUND), *system_message(ERROR_FILE_NOT_FOUND) + " (os error 2)");
    const std::string message = *system_message(ERROR_ACCESS_DENIED);
    EXPECT_FALSE(message.empty());
    // system_message cuts trailing line breaks and spaces, so the text ends in neither.
    EXPECT_NE(message.back(), '\n');
    EXPECT_NE(message.back(), ' ');
    // A code for which FormatMessageW finds no text gives nullopt, not an empty string.
    EXPECT_EQ(system_message(0xA0001234u), std::nullopt);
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
    // Each mismatch is reported with the path that was given.
    for (const auto& test : cases) EXPECT_EQ(shell_path(test.given), test.normalized) << test.given;
}

TEST(WindowsPaths, TheSettingsFolderLiesUnderRoamingAppData) {
    // Needs a real user profile: the folder must exist and lie under AppData\Roaming.
    const std::string folder = user_config_dir();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(is_directory(folder));
    EXPECT_NE(folder.find("AppData\\Roaming"), std::string::npos) << folder;
}

}  // namespace
}  // namespace brivo::platform
