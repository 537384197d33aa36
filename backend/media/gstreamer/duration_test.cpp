#include "media/gstreamer/duration.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/testing/test_folder.hpp"

namespace brivo::media::gstreamer {
namespace {

const std::string testdata = BRIVO_MEDIA_TESTDATA;

TEST(ReadDuration, ReadsTheLengthOfARealVideo) {
    const struct {
        const char* file;
        std::int64_t length;
    } cases[] = {
        // Ten frames at ten frames a second; the container states the length.
        {"tiny.ogv", 1000},
        // Written by Chromium's MediaRecorder in slices: no length in its header, where
        // GStreamer's own estimate was 598 ms. Chromium plays it as 2.898 s.
        {"recorded-without-length.webm", 2898},
    };
    for (const auto& test : cases) {
        const auto length = read_duration(testdata + "/" + test.file);
        ASSERT_TRUE(length.has_value()) << test.file;
        EXPECT_NEAR(static_cast<double>(*length), static_cast<double>(test.length), 50.0) << test.file;
    }
}

// The header's length is checked against the samples, whichever way it is wrong.
TEST(ReadDuration, MeasuresAVideoWhoseHeaderStatesAWrongLength) {
    // Chromium's recorder stated 2,938.2 ms, as a 4-byte float after the Duration element's
    // id (0x4489) and size (0x84).
    std::ifstream in(testdata + "/recorded-with-length.webm", std::ios::binary);
    const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string duration_element("\x44\x89\x84", 3);
    const std::size_t at = original.find(duration_element);
    ASSERT_NE(at, std::string::npos);
    const std::string folder = test_support::fresh_test_folder("media-probe-stated").string();
    for (const float stated : {2938.2f, 9000.0f, 500.0f, 0.0f}) {
        std::string bytes = original;
        std::uint32_t bits;
        std::memcpy(&bits, &stated, sizeof bits);
        for (int i = 0; i < 4; ++i) bytes[at + 3 + i] = static_cast<char>(bits >> (24 - 8 * i));
        const std::string path = folder + "/stated.webm";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        const auto length = read_duration(path);
        ASSERT_TRUE(length.has_value()) << stated;
        EXPECT_NEAR(static_cast<double>(*length), 2938.0, 50.0) << "stated " << stated;
    }
    std::filesystem::remove_all(folder);
}

// A fragmented MP4 whose 30 frames of 100 ms all carry the same time and whose header
// states a length of GStreamer's "unknown" less an offset (9,219,772,036,955 ms): that is
// never taken for a length.
TEST(ReadDuration, NeverAnswersALengthFromAnUnknownOne) {
    const auto length = read_duration(testdata + "/fragmented-unknown-length.mp4");
    if (length) {
        EXPECT_GT(*length, 0);
        EXPECT_LE(*length, 3000);
    }
}

TEST(ReadDuration, AnswersNothingForWhatIsNotAReadableMedium) {
    const std::string folder = test_support::fresh_test_folder("media-probe").string();
    const std::string text = folder + "/notes.mp4";
    std::ofstream(text) << "not a video, whatever its name says\n";
    for (const std::string& path : {text, folder + "/missing.mp4", folder, std::string()}) {
        EXPECT_EQ(read_duration(path), std::nullopt) << path;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace brivo::media::gstreamer
