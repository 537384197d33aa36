#include "play_root/play_root.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unicode/ucasemap.h>
#endif

#include <filesystem>
#include <fstream>
#include <random>

#include "common/testing/test_folder.hpp"
#include "play_root/media_name.hpp"
#include "unicode/unicode.hpp"

namespace brivo::play_root {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
// The reference here: the full mapping from the tables generated from ICU (the Linux build
// checks them against ICU itself), with no shortcut.
std::string icu_lower(const std::string& utf8) {
    std::string out;
    unicode::append_lower_case(out, utf8);
    return out;
}
#else
// The reference: ICU's full lower-casing in the root locale, with no shortcut.
std::string icu_lower(const std::string& utf8) {
    UErrorCode status = U_ZERO_ERROR;
    UCaseMap* map = ucasemap_open("", 0, &status);
    std::string out(utf8.size() * 3 + 4, '\0');
    int32_t written = ucasemap_utf8ToLower(map, out.data(), static_cast<int32_t>(out.size()), utf8.data(),
                                           static_cast<int32_t>(utf8.size()), &status);
    ucasemap_close(map);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    out.resize(static_cast<std::size_t>(std::max(written, 0)));
    return out;
}
#endif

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
    EXPECT_EQ(scan_answer_text(scan_play_root((root / "missing").string())), R"({"videos":[],"images":[]})");

    touch("videos/Intro.MP4");
    touch("images/a.png");
    EXPECT_EQ(to_json(validate_play_root(root.string())).dump(),
              R"({"valid":true,"error":null,"video_count":1,"image_count":1})");
    EXPECT_EQ(scan_answer_text(scan_play_root(root.string())),
              R"({"videos":[{"name":"Intro.MP4","relative_path":"videos/Intro.MP4"}],"images":[{"name":"a.png","relative_path":"images/a.png"}]})");

    // Names that JSON must escape read back as they were.
#ifndef _WIN32
    touch("videos/say \"hi\" \\ \t.mp4");
#endif
    touch("images/Übersicht – 1.png");
    const auto scan = scan_play_root(root.string());
    const Json answer = Json::parse(scan_answer_text(scan));
    std::vector<std::string> names;
    for (const auto* list : {&scan.videos, &scan.images}) {
        for (const auto& entry : *list) names.push_back(entry.name);
    }
    std::vector<std::string> read;
    for (const char* key : {"videos", "images"}) {
        for (const auto& entry : answer.at(key)) read.push_back(entry.at("name").get<std::string>());
    }
    EXPECT_EQ(read, names);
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
    EXPECT_EQ(scan.images[0].relative_path(), "images/poster.png");
}

TEST_F(PlayRootFixture, ATrailingSeparatorChangesNothing) {
    touch("videos/a.mp4");
    touch("images/b.png");
    EXPECT_EQ(to_json(validate_play_root(root.string() + "/")), to_json(validate_play_root(root.string())));
    EXPECT_EQ(scan_answer_text(scan_play_root(root.string() + "/")), scan_answer_text(scan_play_root(root.string())));
}

TEST_F(PlayRootFixture, APathWithANulByteNamesNoFolder) {
    // Read only up to the NUL, both subfolder paths would name this folder of files.
    touch("media/a.mp4");
    const std::string cut = (root / "media").string() + std::string(1, '\0');
    EXPECT_EQ(to_json(validate_play_root(cut)), to_json(validate_play_root((root / "missing").string())));
    EXPECT_EQ(scan_answer_text(scan_play_root(cut)), R"({"videos":[],"images":[]})");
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

// Random names, many sharing long prefixes or differing only in case, listed and compared
// with a stable sort of the listing by ICU's own lower-casing.
TEST_F(PlayRootFixture, SortsRandomNamesAsAStableSortByIcuKeys) {
    const std::vector<std::string> prefixes = {"", "Clip_", "clip_", "CLIP-", "clip_intro_part_", "\xC3\x89t\xC3\xA9_",
                                               "\xCE\x91\xCE\xA3", "\xC4\xB0stanbul_", "Stra\xC3\x9F" "e_"};
    const std::string letters = "aAbBzZ09_-. ~\xC3\xA9\xC3\x89";
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    fs::create_directories(root / "videos");
    for (int i = 0; i < 1500; ++i) {
        std::string name = prefixes[random() % prefixes.size()];
        for (std::size_t length = 1 + random() % 20; length > 0; --length) {
            char c = letters[random() % letters.size()];
            // Both bytes of an accented letter, never one alone.
            if (static_cast<unsigned char>(c) == 0xC3) {
                name += c;
                c = static_cast<char>(0x89 + (random() % 2) * 0x20);
            } else if (static_cast<unsigned char>(c) >= 0x80) {
                continue;
            }
            name += c;
        }
        std::ofstream(root / "videos" / name);
    }
    std::vector<std::string> expected;
    for (const auto& entry : fs::directory_iterator(root / "videos")) expected.push_back(entry.path().filename().string());
    std::stable_sort(expected.begin(), expected.end(),
                     [](const std::string& a, const std::string& b) { return icu_lower(a) < icu_lower(b); });
    EXPECT_EQ(names(list_media_files((root / "videos").string(), "videos")), expected);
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
    touch("videos/good \xC3\xA9.mp4");
    auto scan = scan_play_root(root.string());
    ASSERT_EQ(scan.videos.size(), 2u);
    EXPECT_EQ(scan.videos[0].name, "bad\xEF\xBF\xBD\xEF\xBF\xBD.mp4");
    EXPECT_EQ(scan.videos[0].relative_path(), "videos/bad\xEF\xBF\xBD\xEF\xBF\xBD.mp4");
    // The answer tells the repaired name from a real one, which has no flag at all.
    const Json answer = Json::parse(scan_answer_text(scan));
    EXPECT_EQ(answer["videos"][0].value("name_not_utf8", false), true);
    EXPECT_FALSE(answer["videos"][1].contains("name_not_utf8"));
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

// All-ASCII names take a shortcut past ICU; its keys must be ICU's, byte for byte.
TEST(MediaName, LowerCaseKeysAreIcuFullLowerCasingByteForByte) {
    std::string every_ascii;
    for (int c = 1; c < 128; ++c) every_ascii += static_cast<char>(c);
    std::string every_ascii_lowered = every_ascii;
    for (char& c : every_ascii_lowered) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"Intro.MP4", "intro.mp4"},
        {"_@[`{~", "_@[`{~"},
        {every_ascii, every_ascii_lowered},
        {"\xC3\x89t\xC3\xA9.MP4", "\xC3\xA9t\xC3\xA9.mp4"},
        {"\xCE\x91\xCE\xA3", "\xCE\xB1\xCF\x82"},              // final sigma
        {"\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1"},              // sigma not at the end of a word
        {"\xC4\xB0", "i\xCC\x87"},                              // dotted capital I grows
        {"K\xE2\x84\xAA", "kk"},                                // Kelvin sign lowers to ASCII
    };
    for (const auto& [name, key] : cases) {
        EXPECT_EQ(lower_case_key(name), key) << name;
        EXPECT_EQ(lower_case_key(name), icu_lower(name)) << name;
    }

    // Random names, most all-ASCII, the rest mixed with letters that case rules treat
    // specially, each compared with ICU.
    const std::vector<std::string> pieces = {
        "\xC3\x89", "\xC3\x9F", "\xCE\xA3", "\xCE\xA3 ", "\xC4\xB0", "\xC7\x85", "\xEF\xAC\x83", "\xE1\x8E\xA0",
        "\xF0\x90\x90\x80", "\xCC\x87", "\xE2\x84\xAA", "\xD0\x96", "\xE1\xBA\x9E", "\xC3\xA9"};
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int n = 0; n < 20'000; ++n) {
        const bool mixed = random() % 4 == 0;
        std::string name;
        for (std::size_t length = random() % 24; length > 0; --length) {
            if (mixed && random() % 3 == 0) {
                name += pieces[random() % pieces.size()];
            } else {
                name += static_cast<char>(1 + random() % 127);
            }
        }
        ASSERT_EQ(lower_case_key(name), icu_lower(name)) << name;
    }
}

}  // namespace
}  // namespace brivo::play_root
