#include "play_root/play_root.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/testing/test_folder.hpp"
#include "play_root/media_name.hpp"

namespace brivo::play_root {
namespace {

namespace fs = std::filesystem;

// A play-root made fresh for each test under the system's temporary folder.
class PlayRootFixture : public ::testing::Test {
protected:
    void SetUp() override {
        root = brivo::test_support::fresh_test_folder("brivo-play-root");
    }
    void TearDown() override { brivo::test_support::remove_test_folder(root); }

    // `relative` is UTF-8, whatever code page the system reads narrow paths in.
    void touch(std::string_view relative) {
        const fs::path file = root / fs::path(std::u8string(relative.begin(), relative.end()));
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
    }
    static std::vector<std::string> names(const std::vector<MediaEntry>& entries) {
        std::vector<std::string> out;
        for (const auto& e : entries) out.push_back(e.name);
        return out;
    }

    fs::path root;
};

TEST_F(PlayRootFixture, ValidatesOnlyWhenBothSubfoldersHoldAFile) {
    struct Case {
        const char* label;
        std::vector<const char*> files;
        std::vector<const char*> folders;
        bool valid;
        std::uint64_t videos, images;
    };
    const Case cases[] = {
        {"nothing at all", {}, {}, false, 0, 0},
        {"images missing", {"videos/a.mp4"}, {}, false, 1, 0},
        {"images empty", {"videos/a.mp4"}, {"images"}, false, 1, 0},
        {"videos empty, images counted anyway", {"images/a.png", "images/b.png"}, {"videos"}, false, 0, 2},
        {"both present", {"videos/a.mp4", "videos/b.mp4", "images/c.png"}, {}, true, 2, 1},
        {"hidden files count", {"videos/.DS_Store", "images/Thumbs.db"}, {}, true, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(root);
        fs::create_directories(root);
        for (auto* f : c.files) touch(f);
        for (auto* d : c.folders) fs::create_directories(root / d);
        auto v = validate_play_root(root.string());
        EXPECT_EQ(v.valid, c.valid);
        EXPECT_EQ(v.video_count, c.videos);
        EXPECT_EQ(v.image_count, c.images);
        EXPECT_EQ(v.error.has_value(), !c.valid);
    }
}

TEST_F(PlayRootFixture, AnswersAsData) {
    auto missing = validate_play_root((root / "missing").string());
    EXPECT_EQ(to_json(missing).dump(),
              R"({"valid":false,"error":"This folder doesn't look like a valid play-root — expected at least one file in videos/ and one in images/","video_count":0,"image_count":0})");
    EXPECT_EQ(to_json(scan_play_root((root / "missing").string())).dump(), R"({"videos":[],"images":[]})");

    touch("videos/Intro.MP4");
    touch("images/a.png");
    EXPECT_EQ(to_json(validate_play_root(root.string())).dump(),
              R"({"valid":true,"error":null,"video_count":1,"image_count":1})");
    EXPECT_EQ(to_json(scan_play_root(root.string())).dump(),
              R"({"videos":[{"name":"Intro.MP4","relative_path":"videos/Intro.MP4"}],"images":[{"name":"a.png","relative_path":"images/a.png"}]})");
}

TEST_F(PlayRootFixture, SkipsFoldersAndLinksButFollowsALinkedSubfolder) {
#ifdef _WIN32
    GTEST_SKIP() << "Wine reports no reparse tags; the attribute rule has its own test";
#endif
    touch("videos/inner/deep.mp4");
    touch("elsewhere/real.mp4");
    fs::create_symlink(root / "elsewhere/real.mp4", root / "videos/link.mp4");
    fs::create_symlink(root / "nowhere.mp4", root / "videos/dangling.mp4");
    fs::create_directories(root / "shared-images");
    touch("shared-images/poster.png");
    fs::create_directory_symlink(root / "shared-images", root / "images");

    auto v = validate_play_root(root.string());
    EXPECT_EQ(v.video_count, 0u);
    EXPECT_EQ(v.image_count, 1u);
    auto scan = scan_play_root(root.string());
    EXPECT_TRUE(scan.videos.empty());
    ASSERT_EQ(scan.images.size(), 1u);
    EXPECT_EQ(scan.images[0].relative_path, "images/poster.png");
}

TEST_F(PlayRootFixture, ATrailingSeparatorChangesNothing) {
    touch("videos/a.mp4");
    touch("images/b.png");
    EXPECT_EQ(to_json(validate_play_root(root.string() + "/")), to_json(validate_play_root(root.string())));
    EXPECT_EQ(to_json(scan_play_root(root.string() + "/")), to_json(scan_play_root(root.string())));
}

TEST_F(PlayRootFixture, APathWithANulByteNamesNoFolder) {
    // Read only up to the NUL, both subfolder paths would name this folder of files.
    touch("media/a.mp4");
    const std::string cut = (root / "media").string() + std::string(1, '\0');
    EXPECT_EQ(to_json(validate_play_root(cut)), to_json(validate_play_root((root / "missing").string())));
    EXPECT_EQ(to_json(scan_play_root(cut)).dump(), R"({"videos":[],"images":[]})");
}

TEST_F(PlayRootFixture, SortsByFullLowerCaseCodePointOrder) {
    struct Case {
        const char* label;
        std::vector<std::string> files;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"underscore before letters, case ignored",
         {"B.mp4", "a.mp4", "_intro.mp4", "C.mp4"},
         {"_intro.mp4", "a.mp4", "B.mp4", "C.mp4"}},
        {"no natural number order", {"clip2.mp4", "clip10.mp4"}, {"clip10.mp4", "clip2.mp4"}},
        {"shorter key first", {"ab.mp4", "a.mp4", "A"}, {"A", "a.mp4", "ab.mp4"}},
        // Raw bytes would put É (C3 89) before é (C3 A9).
        {"non-ASCII capitals are lowered", {"\xC3\x89" "b", "\xC3\xA9" "a"}, {"\xC3\xA9" "a", "\xC3\x89" "b"}},
        // A word-final capital sigma lowers to ς (U+03C2), which sorts before σ (U+03C3).
        {"final sigma", {"\xCE\xB1\xCF\x82" "1", "\xCE\x91\xCE\xA3"}, {"\xCE\x91\xCE\xA3", "\xCE\xB1\xCF\x82" "1"}},
        // İ (U+0130) lowers to i + U+0307, which sorts after every ASCII letter.
        {"dotted capital I", {"\xC4\xB0x", "iy"}, {"iy", "\xC4\xB0x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(root / "videos");
        for (const auto& f : c.files) touch("videos/" + f);
        EXPECT_EQ(names(list_media_files((root / "videos").string(), "videos")), c.expected);
    }
}

TEST_F(PlayRootFixture, EqualKeysKeepListingOrder) {
    // Names differing only in case have equal keys; whatever order the listing gives is kept.
    touch("images/a.png");
    touch("images/A.png");
    touch("images/b.png");
    std::vector<std::string> listed;
    for (const auto& entry : fs::directory_iterator(root / "images")) listed.push_back(entry.path().filename().string());
    std::erase(listed, "b.png");
    listed.push_back("b.png");
    EXPECT_EQ(names(list_media_files((root / "images").string(), "images")), listed);
}

TEST_F(PlayRootFixture, NamesThatAreNotUtf8GetReplacementCharacters) {
#ifdef _WIN32
    // Windows names are UTF-16; what cannot be UTF-8 there is an unpaired surrogate.
    fs::create_directories(root / "videos");
    std::ofstream(root / "videos" / std::wstring{L'b', L'a', L'd', wchar_t(0xDC00), wchar_t(0xD800), L'.', L'm', L'p', L'4'})
        << "x";
    if (fs::is_empty(root / "videos")) GTEST_SKIP() << "this file system holds no such names (Wine stores them as UTF-8)";
#else
    touch("videos/bad\xFF\xC3.mp4");
#endif
    auto scan = scan_play_root(root.string());
    ASSERT_EQ(scan.videos.size(), 1u);
    EXPECT_EQ(scan.videos[0].name, "bad\xEF\xBF\xBD\xEF\xBF\xBD.mp4");
    EXPECT_EQ(scan.videos[0].relative_path, "videos/bad\xEF\xBF\xBD\xEF\xBF\xBD.mp4");
    EXPECT_NO_THROW(to_json(scan).dump());
}

TEST(MediaName, ReplacesEachMaximalIllFormedSubpart) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"\xC3\xA9", "\xC3\xA9"},
        {"\xE2\x82", "\xEF\xBF\xBD"},                              // truncated three-byte sequence: one U+FFFD
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                  // emoji kept
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // encoded surrogate
        {"a\x80" "b", "a\xEF\xBF\xBD" "b"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(to_valid_utf8(in), out);
}

}  // namespace
}  // namespace brivo::play_root
