/*
 * Tests decode_thumbnail against sample videos and against paths that hold no video. png_size
 * decodes the returned data URL's base64 by hand and reads the picture's size from the PNG header,
 * so the first test can check how each frame was fitted into 320 × 180. The second test checks
 * that bad paths give a successful answer of no picture, not a failure.
 */
#include "media/gstreamer/thumbnail.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>

#include "common/testing/test_folder.hpp"

namespace brivo::media::gstreamer {
namespace {

// Folder of the sample videos named by the cases below.
const std::string testdata = BRIVO_MEDIA_TESTDATA;

// The width and height in a PNG data URL's header, or (0, 0) when it is none.
std::pair<int, int> png_size(const std::string& url) {
    // Any other prefix, such as a JPEG data URL, yields (0, 0), which no case expects.
    const std::string prefix = "data:image/png;base64,";
    if (url.rfind(prefix, 0) != 0) return {0, 0};
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    std::uint32_t group = 0;
    int bits = 0;
    // Decoding stops at the first '=' padding, because only the first 24 bytes are needed.
    for (std::size_t i = prefix.size(); i < url.size() && url[i] != '='; ++i) {
        group = group << 6 | static_cast<std::uint32_t>(alphabet.find(url[i]));
        // Each character adds 6 bits, and a byte is taken once 8 are held. Four characters give 3
        // bytes: bits goes 6, 12→4, 10→2, 8→0.
        if ((bits += 6) >= 8) bytes += static_cast<char>(group >> (bits -= 8) & 0xFF);
    }
    // Only the 8-byte PNG signature and the two header fields are checked. A shorter or different
    // body counts as no size.
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1A\n") != 0) return {0, 0};
    const auto number = [&](std::size_t at) {
        int value = 0;
        for (std::size_t i = at; i < at + 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
        return value;
    };
    // In a PNG, the header's width and height are big-endian at offsets 16 and 20, after the
    // signature, the chunk length and the chunk type.
    return {number(16), number(20)};
}

// Each case traces the fit. 480×120 scales by 320/480 to 320×80, and 90×360 scales by 180/360 to
// 45×180. 64×48 already fits and is not enlarged.
TEST(DecodeThumbnail, FitsAFrameOfARealVideoInto320By180KeepingItsShape) {
    const struct {
        const char* file;
        int width, height;
    } cases[] = {
        // Smaller than the box: left as it is.
        {"frame-64x48.webm", 64, 48},
        {"wide-480x120.webm", 320, 80},
        {"tall-90x360.webm", 45, 180},
    };
    for (const auto& test : cases) {
        auto answer = decode_thumbnail(testdata + "/" + test.file);
        ASSERT_TRUE(answer) << test.file << ": " << answer.error();
        ASSERT_TRUE(answer.value().has_value()) << test.file;
        EXPECT_EQ(png_size(*answer.value()), std::make_pair(test.width, test.height)) << test.file;
    }
}

// A text file with a video's name, a missing file, a folder, an empty path and a 3-byte path with
// an embedded NUL each give success holding nullopt.
TEST(DecodeThumbnail, AnswersNothingForWhatCannotBeDecoded) {
    const std::string folder = test_support::fresh_test_folder("linux-thumbnail").string();
    const std::string text = folder + "/notes.webm";
    std::ofstream(text) << "not a video, whatever its name says\n";
    for (const std::string& path : {text, folder + "/missing.webm", folder, std::string(), std::string("a\0b", 3)}) {
        auto answer = decode_thumbnail(path);
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer.value(), std::nullopt) << path;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace brivo::media::gstreamer
