// Absolute paths as Windows writes them: drives, shares and extended-length prefixes.

#include <gtest/gtest.h>

#include "play_root/media_grants.hpp"
#include "play_root/path_rules.hpp"

namespace brivo::play_root {
namespace {

// In these rows the output uses "\" and an upper-case drive letter, and a drive, a share or an
// extended "\\?\" prefix keeps its kind. A drive with no root after it, a path rooted on the
// current drive and a "/"-rooted path are all refused.
TEST(NormalizeAbsolutePath, TakesDrivesSharesAndExtendedPrefixes) {
    const std::pair<std::string, const char*> cases[] = {
        {R"(C:\plays\lobby)", R"(C:\plays\lobby)"},
        {"c:/plays//lobby/", R"(C:\plays\lobby)"},
        {R"(C:\plays\lobby/videos/./a.mp4)", R"(C:\plays\lobby\videos\a.mp4)"},
        {R"(C:\plays\x\..\lobby)", R"(C:\plays\lobby)"},
        {R"(C:\)", R"(C:\)"},
        {R"(C:\..)", nullptr},
        {R"(\\server\share\plays)", R"(\\server\share\plays)"},
        {"//server/share/plays/", R"(\\server\share\plays)"},
        {R"(\\?\C:\plays)", R"(\\?\C:\plays)"},
        {R"(\\?\UNC\server\share\plays)", R"(\\?\UNC\server\share\plays)"},
        // Relative to a drive's current folder, or to the current drive: not absolute.
        {"C:plays", nullptr},
        {R"(\plays\lobby)", nullptr},
        {"/plays/lobby", nullptr},
        {"plays", nullptr},
        {"", nullptr},
        {std::string("C:\\a\0b", 6), nullptr},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        auto normalized = normalize_absolute_path(path);
        if (expected) {
            ASSERT_TRUE(normalized);
            EXPECT_EQ(*normalized, expected);
        } else {
            EXPECT_FALSE(normalized) << *normalized;
        }
    }
}

// The two grants normalise to one folder with an upper-case drive letter. allows then accepts
// mixed separators and a lower-case drive, but refuses another drive, the same folder reached
// through an extended prefix, and a path without a drive.
TEST(MediaGrants, GrantWindowsFoldersRecursivelyAndNothingBeside) {
    MediaGrants grants;
    EXPECT_TRUE(grants.grant(R"(C:\plays\lobby\)"));
    EXPECT_TRUE(grants.grant("c:/plays/lobby"));
    EXPECT_EQ(grants.folders(), std::vector<std::string>{R"(C:\plays\lobby)"});

    // The UI's media URLs carry the play-root path, "/" and the item's file.
    EXPECT_TRUE(grants.allows(R"(C:\plays\lobby/videos/intro.mp4)"));
    EXPECT_TRUE(grants.allows(R"(c:\plays\lobby\images\deep\a.png)"));
    EXPECT_FALSE(grants.allows(R"(C:\plays\lobby2\a.png)"));
    EXPECT_FALSE(grants.allows(R"(C:\plays\lobby\..\secret.txt)"));
    EXPECT_FALSE(grants.allows(R"(D:\plays\lobby\a.png)"));
    EXPECT_FALSE(grants.allows(R"(\\?\C:\plays\lobby\a.png)"));
    EXPECT_FALSE(grants.allows(R"(\plays\lobby\a.png)"));

    // A share granted at its root covers everything in it, but not another share on the same
    // server.
    EXPECT_TRUE(grants.grant(R"(\\server\share)"));
    EXPECT_TRUE(grants.allows(R"(\\server\share\lobby\a.png)"));
    EXPECT_FALSE(grants.allows(R"(\\server\other\a.png)"));
    // A "/"-rooted path is not absolute here, so it cannot be granted at all.
    auto posix = grants.grant("/plays/lobby");
    ASSERT_FALSE(posix);
    EXPECT_EQ(posix.error(), "Cannot grant media access to /plays/lobby: the play-root path is not absolute");
}

}  // namespace
}  // namespace brivo::play_root
