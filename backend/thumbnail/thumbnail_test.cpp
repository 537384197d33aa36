/*
 * Checks `base64_encode` against standard test strings, including padding and the last two
 * alphabet characters. Also checks the data URL's prefix, length and lack of line breaks. On
 * builds other than Windows, it checks that the Shell generator answers success holding nothing,
 * whatever the path is.
 */
#include "thumbnail/thumbnail.hpp"

#include <gtest/gtest.h>

namespace brivo::thumbnail {
namespace {

TEST(DataUrl, IsStandardPaddedBase64WithoutLineBreaks) {
    const struct {
        std::string bytes, base64;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        // The last two characters of the alphabet, and bytes above 0x7F.
        {"\xFB\xFF\xBF", "+/+/"},
        {std::string("\x89PNG\r\n\x1A\n\0", 9), "iVBORw0KGgoA"},
    };
    for (const auto& test : cases) EXPECT_EQ(base64_encode(test.bytes), test.base64);

    const std::string long_url = png_data_url(std::string(10'000, '\xA5'));
    EXPECT_EQ(long_url.rfind("data:image/png;base64,", 0), 0u);
    // 10,000 bytes make 3,334 groups of up to three bytes, each written as four characters: 13,336
    // characters after the 22-character prefix.
    EXPECT_EQ(long_url.size(), 22u + (10'000 + 2) / 3 * 4);
    EXPECT_EQ(long_url.find_first_of("\r\n"), std::string::npos);
}

#ifndef _WIN32
TEST(Thumbnail, OtherSystemsAnswerNothingWithoutLookingAtThePath) {
    // The root folder, a missing file, an empty path, an embedded NUL and a 40,000-character name
    // all get the same answer, since the path is never looked at.
    for (const std::string& path : {std::string("/"), std::string("/nonexistent/a.mp4"), std::string(), std::string("a\0b", 3), std::string(40'000, 'x')}) {
        auto answer = generate_video_thumbnail_windows(path);
        // The answer must be a success, not a failure, holding no picture.
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer.value(), std::nullopt);
    }
}
#endif

}  // namespace
}  // namespace brivo::thumbnail
