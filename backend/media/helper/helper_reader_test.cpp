#include "media/helper/helper_reader.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "common/testing/test_folder.hpp"

namespace brivo::media::helper {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using protocol::Answer;
using protocol::Request;

const std::string video = std::string(BRIVO_MEDIA_TESTDATA) + "/tiny.ogv";  // 1 s
const std::string framed = std::string(BRIVO_MEDIA_TESTDATA) + "/frame-64x48.webm";

HelperReader::Options test_options(bool test_requests = true) {
    auto options = HelperReader::options_for(BRIVO_MEDIA_HELPER);
    if (test_requests) options.arguments.emplace_back(protocol::kTestRequests);
    return options;
}

// The processes this test has started that still run (not yet ended, or ended but not
// collected, count as gone).
int living_children() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string process = entry.path().filename().string();
        if (process.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string text;
        try {
            std::ifstream stat(entry.path() / "stat");
            text.assign(std::istreambuf_iterator<char>(stat), std::istreambuf_iterator<char>());
        } catch (const std::ios_base::failure&) {
            continue;  // the process ended while it was being read: it is gone
        }
        const auto close = text.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == ::getpid() &&
            state != 'Z' && state != 'X') {
            ++count;
        }
    }
    return count;
}

// Waits a while for the count to settle: a killed process takes a moment to go.
int living_children_settled(int expected) {
    const auto until = Clock::now() + 10s;
    int count = living_children();
    while (count != expected && Clock::now() < until) {
        std::this_thread::sleep_for(20ms);
        count = living_children();
    }
    return count;
}

void expect_one_second(const std::optional<std::int64_t>& length) {
    ASSERT_TRUE(length.has_value());
    EXPECT_NEAR(static_cast<double>(*length), 1000.0, 50.0);
}

TEST(HelperReader, AnswersLengthsAndThumbnailsFromOneReusedHelper) {
    HelperReader workers(test_options());
    expect_one_second(workers.media_duration(video));
    auto picture = workers.video_thumbnail(framed);
    ASSERT_TRUE(picture);
    ASSERT_TRUE(picture.value().has_value());
    EXPECT_EQ(picture.value()->rfind("data:image/png;base64,iVBORw0KGgo", 0), 0u);
    const std::string folder = test_support::fresh_test_folder("media-workers").string();
    std::ofstream(folder + "/notes.webm") << "not a video\n";
    for (const std::string& path : {folder + "/notes.webm", folder + "/missing.webm", folder, std::string("a\0b", 3)}) {
        EXPECT_EQ(workers.media_duration(path), std::nullopt) << path;
        auto none = workers.video_thumbnail(path);
        ASSERT_TRUE(none) << path;
        EXPECT_EQ(none.value(), std::nullopt) << path;
    }
    EXPECT_EQ(workers.started(), 1u);
    std::filesystem::remove_all(folder);
}

// A decoder that crashes or a read that never returns costs the request that met it; the
// helper goes (a hung one is ended, not left behind) and the next request is answered by a
// new one.
TEST(HelperReader, ACrashOrAHangInTheHelperCostsOneAnswer) {
    for (const auto kind : {Request::Kind::crash, Request::Kind::hang}) {
        SCOPED_TRACE(static_cast<char>(kind));
        auto options = test_options();
        options.most = 1;
        options.grace = 200ms;
        {
            HelperReader workers(options);
            expect_one_second(workers.media_duration(video));
            ASSERT_EQ(living_children(), 1);

            const auto asked = Clock::now();
            EXPECT_EQ(workers.ask(Request{kind, 300ms, {}}), std::nullopt);
            EXPECT_LT(Clock::now() - asked, 5s);
            EXPECT_EQ(living_children_settled(0), 0);

            expect_one_second(workers.media_duration(video));
            EXPECT_EQ(workers.started(), 2u);
            EXPECT_EQ(living_children(), 1);
        }
        EXPECT_EQ(living_children_settled(0), 0) << "an idle helper outlived its pool";
    }
}

TEST(HelperReader, AHelperStartedForTheApplicationRefusesTestRequests) {
    HelperReader workers(test_options(false));
    for (const auto kind : {Request::Kind::crash, Request::Kind::hang}) {
        auto answer = workers.ask(Request{kind, 300ms, {}});
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->kind, Answer::Kind::refused);
    }
    expect_one_second(workers.media_duration(video));
    EXPECT_EQ(workers.started(), 1u);
}

TEST(HelperReader, AHelperThatCannotStartAnswersNothing) {
    auto options = test_options();
    options.program = "/nonexistent/" + std::string(protocol::kHelperName);
    HelperReader workers(options);
    EXPECT_EQ(workers.media_duration(video), std::nullopt);
    auto none = workers.video_thumbnail(framed);
    ASSERT_TRUE(none);
    EXPECT_EQ(none.value(), std::nullopt);
    // Nothing is kept from the failed starts: a later request tries again.
    EXPECT_EQ(workers.media_duration(video), std::nullopt);
}

// A name that is swapped between a video and a FIFO while it is read: the helper opens the
// name once, without waiting, and reads what it opened, so no request waits for a writer
// that never comes and no helper has to be ended for it.
TEST(HelperReader, ANameSwappedToAFifoLeavesNothingWaiting) {
    const std::string folder = test_support::fresh_test_folder("media-workers-fifo").string();
    const std::string fifo = folder + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string name = folder + "/clip.ogv";

    auto options = test_options();
    options.most = 2;
    HelperReader workers(options);
    const auto asked = Clock::now();
    EXPECT_EQ(workers.media_duration(fifo), std::nullopt);
    EXPECT_LT(Clock::now() - asked, 2s) << "the FIFO was waited on";

    std::atomic<bool> done{false};
    std::thread swapper([&] {
        // The link is replaced whole each time, as an author's other program might.
        for (int round = 0; !done; ++round) {
            const std::string next = folder + "/next";
            std::filesystem::remove(next);
            std::filesystem::create_symlink(round % 2 ? fifo : video, next);
            std::filesystem::rename(next, name);
        }
    });
    std::vector<std::future<std::optional<std::int64_t>>> lengths;
    for (int i = 0; i < 40; ++i) {
        lengths.push_back(std::async(std::launch::async, [&] { return workers.media_duration(name); }));
    }
    for (auto& length : lengths) {
        ASSERT_EQ(length.wait_for(60s), std::future_status::ready);
        if (auto got = length.get()) {
            EXPECT_NEAR(static_cast<double>(*got), 1000.0, 50.0);
        }
    }
    done = true;
    swapper.join();
    EXPECT_LE(workers.started(), 2u) << "a helper was stuck and had to be ended";
    std::filesystem::remove_all(folder);
}

// A host runs from a build folder with the helper beside it, or from /usr/bin with the
// helper in the package's libexec folder.
TEST(HelperReader, AHostFindsItsHelperBesideItOrWherePackagesInstallIt) {
    namespace fs = std::filesystem;
    const fs::path folder = test_support::fresh_test_folder("media-helper-place");
    const fs::path bin = folder / "usr" / "bin", libexec = folder / "usr" / "libexec" / "brivo-rezevi";
    fs::create_directories(bin);
    fs::create_directories(libexec);
    const auto exists = [](const std::string& path) { return fs::is_regular_file(path); };
    const auto place = [&] { return fs::path(helper_program(bin.string(), exists)).lexically_normal(); };

    EXPECT_EQ(place(), libexec / protocol::kHelperName) << "where it belongs, even while missing";
    std::ofstream(libexec / protocol::kHelperName) << "";
    EXPECT_EQ(place(), libexec / protocol::kHelperName);
    std::ofstream(bin / protocol::kHelperName) << "";
    EXPECT_EQ(place(), bin / protocol::kHelperName);
    test_support::remove_test_folder(folder);
}

}  // namespace
}  // namespace brivo::media::helper
