// What every system's reader shares: the data URL of a picture, and giving up on a call
// that may never return.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

#include "media/bounded_call.hpp"
#include "media/data_url.hpp"

namespace brivo::media {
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
    EXPECT_EQ(long_url.size(), 22u + (10'000 + 2) / 3 * 4);
    EXPECT_EQ(long_url.find_first_of("\r\n"), std::string::npos);
}

TEST(CallWithin, GivesTheAnswerOfACallThatReturnsInTime) {
    EXPECT_EQ(call_within<int>(std::chrono::seconds(10), [] { return std::optional<int>(7); }), 7);
    EXPECT_EQ(call_within<int>(std::chrono::seconds(10), [] { return std::optional<int>(); }), std::nullopt);
}

TEST(CallWithin, StopsWaitingForACallThatHangs) {
    auto release = std::make_shared<std::promise<void>>();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto answer = call_within<int>(std::chrono::milliseconds(50), [gate = release->get_future().share(), finished] {
        // Stands for a read stuck in the system: returns only once the test lets it.
        gate.wait_for(std::chrono::seconds(10));
        *finished = true;
        return std::optional<int>(1);
    });
    EXPECT_EQ(answer, std::nullopt);
    EXPECT_FALSE(*finished) << "the caller waited for the hung call";
    release->set_value();
}

}  // namespace
}  // namespace brivo::media
