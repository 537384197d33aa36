/*
 * Checks the duration probe on a real clip and on inputs that are no medium, and checks
 * call_within when its call answers in time and when it hangs. The clip's length is expected only
 * on Linux. The hang test holds its gate and flag in shared pointers, so the call it abandons can
 * still use them after the test moves on.
 */
#include "media_probe/media_probe.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include "common/testing/test_folder.hpp"
#include "media_probe/bounded_call.hpp"

namespace brivo::media_probe {
namespace {

const std::string testdata = BRIVO_MEDIA_PROBE_TESTDATA;

TEST(ProbeMediaDuration, ReadsTheLengthOfARealVideo) {
#ifdef __linux__
    // Ten frames at ten frames a second.
    EXPECT_EQ(probe_media_duration(testdata + "/tiny.ogv"), 1000);
#else
    EXPECT_EQ(probe_media_duration(testdata + "/tiny.ogv"), std::nullopt);
#endif
}

TEST(ProbeMediaDuration, AnswersNothingForWhatIsNotAReadableMedium) {
    const std::string folder = test_support::fresh_test_folder("media-probe").string();
    const std::string text = folder + "/notes.mp4";
    std::ofstream(text) << "not a video, whatever its name says\n";
    // A text file named like a video, a missing file, a folder and an empty path each give
    // nothing, never a failure.
    for (const std::string& path : {text, folder + "/missing.mp4", folder, std::string()}) {
        EXPECT_EQ(probe_media_duration(path), std::nullopt) << path;
    }
    std::filesystem::remove_all(folder);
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
    // The flag is still false because call_within gave up after 50 ms while the call waited at its
    // gate.
    EXPECT_FALSE(*finished) << "the caller waited for the hung call";
    // Opening the gate lets the abandoned call finish now rather than after ten seconds.
    release->set_value();
}

}  // namespace
}  // namespace brivo::media_probe
