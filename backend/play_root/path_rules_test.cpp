/*
 * Checks the purely textual path rules and the media grants built on them. relink_reference is run
 * against a table of Windows and POSIX paths. normalize_absolute_path is run against POSIX paths
 * and against whatever this system makes of "\". MediaGrants is checked for which folders it
 * keeps, which paths it lets through and the refusal texts it returns. The POSIX-only tests are
 * compiled out on Windows. The backslash tests ask the platform at run time whether "\" separates,
 * then branch or skip on the answer.
 */
#include "play_root/path_rules.hpp"

#include <gtest/gtest.h>

#include "platform/platform.hpp"
#include "play_root/media_grants.hpp"

namespace brivo::play_root {
namespace {

// One row of the relink table: play_root, subfolder and chosen go to relink_reference exactly as
// written, and answer is the reference expected back.
struct RelinkCase {
    const char* play_root;
    const char* subfolder;
    const char* chosen;
    const char* answer;  // nullptr: refused
};

TEST(RelinkReference, AcceptsOnlyFilesDirectlyInsideTheSubfolder) {
    // The rows show several rules: only the drive letter ignores case while every other component
    // must match case exactly; repeated separators, a trailing separator and "." change nothing;
    // "/" and "\" both separate; and "C:plays..." with no root after the drive is refused.
    const RelinkCase cases[] = {
        // Windows-style paths.
        {R"(C:\plays\lobby)", "videos", R"(C:\plays\lobby\videos\intro.mp4)", "videos/intro.mp4"},
        {R"(C:\plays\lobby)", "videos", R"(C:\plays\lobby\videos\old\intro.mp4)", nullptr},
        {R"(C:\plays\lobby)", "videos", R"(C:\plays\lobby\images\intro.png)", nullptr},
        {R"(C:\plays\lobby)", "videos", R"(C:\plays\lobby\videos)", nullptr},
        {R"(C:\plays\lobby)", "videos", R"(D:\plays\lobby\videos\intro.mp4)", nullptr},
        {R"(c:\plays\lobby)", "videos", R"(C:\plays\lobby\videos\intro.mp4)", "videos/intro.mp4"},
        {R"(C:\plays\lobby)", "videos", R"(c:\plays\lobby\videos\intro.mp4)", "videos/intro.mp4"},
        {R"(C:\plays\lobby)", "videos", R"(C:\Plays\lobby\videos\intro.mp4)", nullptr},
        {R"(C:\plays\lobby)", "videos", R"(C:\plays\lobby\Videos\intro.mp4)", nullptr},
        {R"(C:\plays\lobby\)", "videos", R"(C:\plays\lobby\videos\intro.mp4)", "videos/intro.mp4"},
        {R"(C:\plays\\lobby\\)", "videos", R"(C:\plays\lobby\\videos\\intro.mp4)", "videos/intro.mp4"},
        {R"(C:\plays\lobby)", "videos", R"(C:/plays/lobby/videos/intro.mp4)", "videos/intro.mp4"},
        {R"(C:\plays\.\lobby)", "videos", R"(C:\plays\lobby\videos\.\intro.mp4)", "videos/intro.mp4"},
        // ".." is compared as text, never resolved.
        {R"(C:\plays\lobby)", "videos", R"(C:\plays\x\..\lobby\videos\intro.mp4)", nullptr},
        {R"(C:\plays\lobby)", "videos", R"(C:\plays\lobby\videos\..)", nullptr},
        // Prefixes of different kinds never match, even when they reach the same folder.
        {R"(C:\plays\lobby)", "videos", R"(\\server\c$\plays\lobby\videos\intro.mp4)", nullptr},
        {R"(C:\plays\lobby)", "videos", R"(\\?\C:\plays\lobby\videos\intro.mp4)", nullptr},
        {R"(\\?\C:\plays\lobby)", "videos", R"(\\?\c:\plays\lobby\videos\intro.mp4)", "videos/intro.mp4"},
        {R"(\\server\share\lobby)", "images", R"(\\server\share\lobby\images\a.png)", "images/a.png"},
        {R"(\\server\share\lobby)", "images", R"(\\server\other\lobby\images\a.png)", nullptr},
        {R"(\\server\share\lobby)", "images", R"(\\?\UNC\server\share\lobby\images\a.png)", nullptr},
        {R"(\\?\UNC\server\share\lobby)", "images", R"(\\?\UNC\server\share\lobby\images\a.png)", "images/a.png"},
        {R"(C:\plays\lobby)", "videos", R"(C:plays\lobby\videos\intro.mp4)", nullptr},
        // POSIX paths.
        {"/srv/plays/lobby", "videos", "/srv/plays/lobby/videos/intro.mp4", "videos/intro.mp4"},
        {"/srv/plays/lobby/", "images", "/srv/plays/lobby/images/a b.png", "images/a b.png"},
        {"/srv/plays/lobby", "videos", "/srv/plays/lobby/videos/old/intro.mp4", nullptr},
        {"/srv/plays/lobby", "videos", "/srv/plays/lobby2/videos/intro.mp4", nullptr},
        {"/srv/plays/lobby", "videos", "/srv/plays/lobby/images/intro.mp4", nullptr},
        {"/srv/plays/lobby", "videos", "/srv/plays/Lobby/videos/intro.mp4", nullptr},
        {"/srv///plays/lobby//", "videos", "/srv/plays/lobby/videos//intro.mp4/", "videos/intro.mp4"},
        {"/srv/plays/lobby", "videos", "srv/plays/lobby/videos/intro.mp4", nullptr},
    };
    // Every refusal in this table must carry the same "directly inside <subfolder>/" text,
    // whatever made the path fail.
    for (const auto& c : cases) {
        // All rows run inside one test, so the trace names the row that failed.
        SCOPED_TRACE(std::string(c.play_root) + " + " + c.subfolder + " <- " + c.chosen);
        auto answer = relink_reference(c.play_root, c.subfolder, c.chosen);
        if (c.answer) {
            ASSERT_TRUE(answer) << answer.error();
            EXPECT_EQ(answer.value(), c.answer);
        } else {
            // On an unexpected success the streamed value shows the reference that came back.
            ASSERT_FALSE(answer) << answer.value();
            EXPECT_EQ(answer.error(), std::string("Selected file must be directly inside ") + c.subfolder + "/");
        }
    }
}

// A repaired name would name no file, and the save would refuse the item later.
TEST(RelinkReference, RefusesANameThatIsNotUtf8) {
    // The file lies directly inside images/, so the refusal can only come from its name.
    auto answer = relink_reference("/p", "images", "/p/images/a\xff.png");
    ASSERT_FALSE(answer) << answer.value();
    EXPECT_EQ(answer.error(), kNameNotUtf8Message);
}

// Absolute paths of POSIX systems; Windows has its own table (path_rules_windows_test.cpp).
#ifndef _WIN32
TEST(NormalizeAbsolutePath, ResolvesDotsLexicallyAndRefusesWhatIsNotAnAbsolutePath) {
    // Building a std::string with an explicit length of 7 keeps the NUL and the bytes after it,
    // which a plain C string would cut off. A drive path is not absolute on these systems and is
    // refused like a relative one.
    const std::pair<std::string, const char*> cases[] = {
        {"/a/b/c.png", "/a/b/c.png"},
        {"//a///b/", "/a/b"},
        {"/a/./b/../c", "/a/c"},
        {"/a/b/../../..", nullptr},
        {"/..", nullptr},
        {"/", "/"},
        {"a/b", nullptr},
        {"", nullptr},
        {"C:\\a", nullptr},
        {std::string("/a/b\0/c", 7), nullptr},
    };
    // Where "\" is an ordinary character of a name it must never act as a separator.
    const bool backslash_separates = platform::is_system_path_separator('\\');
    // Each row holds both answers. Where "\" separates, "\a\b/c" is absolute and the ".." in
    // "b\..\.." climb. Where it does not, "\a\b/c" does not begin with "/" and is refused, and
    // "b\..\.." is one name that a single following ".." removes whole, leaving "/a/c".
    const std::pair<std::string, const char*> backslash_cases[] = {
        {"\\a\\b/c", backslash_separates ? "/a/b/c" : nullptr},
        {"/a/b\\..\\..", backslash_separates ? "/" : "/a/b\\..\\.."},
        {"/a/b\\..\\../../c", backslash_separates ? nullptr : "/a/c"},
        {"/a/x\\y.png", backslash_separates ? "/a/x/y.png" : "/a/x\\y.png"},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        auto normalized = normalize_absolute_path(path);
        if (expected) {
            ASSERT_TRUE(normalized);
            EXPECT_EQ(*normalized, expected);
        } else {
            // gtest evaluates the streamed message only when the expectation fails, so *normalized
            // is read only when a value exists.
            EXPECT_FALSE(normalized) << *normalized;
        }
    }
    for (const auto& [path, expected] : backslash_cases) {
        SCOPED_TRACE(path);
        auto normalized = normalize_absolute_path(path);
        // Comparing whole optionals makes a missing answer and a wrong string both fail, with both
        // values printed.
        EXPECT_EQ(normalized, expected ? std::optional<std::string>(expected) : std::nullopt);
    }
}

// A grant covers its normalised folder and everything below it. A path is judged only after its
// dots are resolved, so a ".." that leaves the folder is refused while one that comes back into it
// is allowed.
TEST(MediaGrants, GrantWholeFoldersRecursivelyAndNothingBeside) {
    MediaGrants grants;
    EXPECT_FALSE(grants.allows("/plays/lobby/images/a.png"));
    EXPECT_TRUE(grants.grant("/plays/lobby/"));
    EXPECT_TRUE(grants.grant("/plays/lobby"));
    // The grants with and without the trailing "/" normalise to the same folder, which is kept
    // only once.
    EXPECT_EQ(grants.folders().size(), 1u);

    EXPECT_TRUE(grants.allows("/plays/lobby/images/a.png"));
    EXPECT_TRUE(grants.allows("/plays/lobby/images/deep/er/a.png"));
    EXPECT_TRUE(grants.allows("/plays/x/../lobby/a.png"));
    EXPECT_FALSE(grants.allows("/plays/lobby2/a.png"));
    // Together with "/plays/lobby2", this shows that matching goes by whole components, not by
    // text prefix.
    EXPECT_FALSE(grants.allows("/plays/lobb"));
    EXPECT_FALSE(grants.allows("/plays/lobby/../secret.txt"));
    EXPECT_FALSE(grants.allows("/plays/Lobby/a.png"));
    EXPECT_FALSE(grants.allows("plays/lobby/a.png"));
    // What the service opens is the normalised path that was judged, never the one given.
    EXPECT_EQ(grants.allowed("/plays/x/../lobby//a.png"), std::optional<std::string>("/plays/lobby/a.png"));
    // A path that leaves the granted folder yields nullopt, so the caller gets nothing to open.
    EXPECT_EQ(grants.allowed("/plays/lobby/../secret.txt"), std::nullopt);
}
#endif

// A folder may be named "pr\..\..": its grant must reach no further than its own files.
TEST(MediaGrants, NeverReachBeyondTheGrantedFolderWhateverItsNameHolds) {
    // The rows below are meaningful only where "\" is an ordinary name character. Elsewhere these
    // names would split into ".." components.
    if (platform::is_system_path_separator('\\')) GTEST_SKIP() << "here \\ separates, as on Windows";
    MediaGrants grants;
    // "pr\..\.." is a single component here, so the grant covers only "/plays/pr\..\.." and what
    // lies below it, never "/plays" or "/".
    ASSERT_TRUE(grants.grant("/plays/pr\\..\\.."));
    ASSERT_TRUE(grants.grant("/plays/lobby"));
    // "x\..\..\..\secret" is one name inside lobby/images. "/plays/pr" is a different folder from
    // "pr\..\..". A path starting with "\" is not absolute here and is refused.
    const std::pair<const char*, bool> cases[] = {
        {"/plays/pr\\..\\../images/a.png", true},
        {"/plays/lobby/images/a\\b.png", true},
        {"/plays/lobby/images/x\\..\\..\\..\\secret", true},  // one name, inside the folder
        {"/plays/secret.txt", false},
        {"/secret.txt", false},
        {"/plays/pr/secret.txt", false},
        {"\\plays\\lobby/images\\a.png", false},
    };
    for (const auto& [path, allowed] : cases) EXPECT_EQ(grants.allows(path), allowed) << path;
}

// The message names the path except when the path is empty or holds a NUL.
TEST(MediaGrants, RefusesPathsThatCannotBeGrantedAndSaysWhy) {
    MediaGrants grants;
    const std::pair<std::string, const char*> cases[] = {
        {"", "Cannot grant media access: the play-root path is empty"},
        {"plays/lobby", "Cannot grant media access to plays/lobby: the play-root path is not absolute"},
        {"./lobby", "Cannot grant media access to ./lobby: the play-root path is not absolute"},
        {std::string("/plays\0/x", 9), "Cannot grant media access: the play-root path contains a NUL character"},
    };
    for (const auto& [path, reason] : cases) {
        auto granted = grants.grant(path);
        ASSERT_FALSE(granted) << path;
        EXPECT_EQ(granted.error(), reason);
    }
    // None of the failed grants may leave a folder behind.
    EXPECT_TRUE(grants.folders().empty());
}

}  // namespace
}  // namespace brivo::play_root
