/*
 * A pool of media helper processes behind MediaReader. ask takes an idle helper, starts a new one
 * while under the cap, or waits for one; it then sends one framed request and reads one framed
 * answer, all under a single deadline. After a whole answer the helper goes back to the idle list;
 * otherwise it is destroyed. mutex_ guards idle_, alive_ and started_, and freed_ wakes waiters
 * whenever a helper is given back or forgotten. Each take_helper that returns a helper must end in
 * exactly one give_back or forget_helper, or alive_ drifts and callers block.
 */
#include "media/helper/helper_reader.hpp"

#include <algorithm>
#include <thread>

#include "platform/child_process.hpp"
#include "platform/files.hpp"
#include "platform/platform.hpp"

namespace brivo::media::helper {

namespace {

using Clock = std::chrono::steady_clock;

// One frame from the helper, or nothing when it did not come whole before the deadline.
std::optional<protocol::Answer> receive_answer(platform::ChildProcess& process, Clock::time_point deadline) {
    // Both reads share one deadline, so the whole frame must arrive by it.
    char head[4];
    if (process.receive(head, sizeof head, deadline) != platform::Transfer::done) return std::nullopt;
    const std::uint32_t length = protocol::frame_length(head);
    // A zero length has no kind byte. An oversized length is refused before the body is allocated.
    if (length == 0 || length > protocol::kLargestFrame) return std::nullopt;
    std::string body(length, '\0');
    if (process.receive(body.data(), body.size(), deadline) != platform::Transfer::done) return std::nullopt;
    return protocol::read_answer(body);
}

}  // namespace

// Destroying a Helper is how its process is ended (see ask).
struct HelperReader::Helper {
    platform::ChildProcess process;
};

// Only the program and the two limits are set; most, start_limit and grace keep their defaults
// from the header.
HelperReader::Options HelperReader::options_for(std::string program) {
    Options options;
    options.program = std::move(program);
    options.duration_limit = kDurationLimit;
    options.thumbnail_limit = kThumbnailLimit;
    return options;
}

// For example, with /usr/bin the helper beside the program is tried first. Otherwise the path
// under BRIVO_HELPER_FROM_PROGRAMS is returned unchecked, so a failed start reports that place.
std::string helper_program(const std::string& program_folder, bool (*exists)(const std::string& path)) {
    const std::string beside = platform::join_path(program_folder, protocol::kHelperName);
    if (exists(beside)) return beside;
    return platform::join_path(platform::join_path(program_folder, BRIVO_HELPER_FROM_PROGRAMS), protocol::kHelperName);
}

std::unique_ptr<HelperReader> HelperReader::for_this_program() {
    // Without a folder to look in, the start fails and every answer is "unknown".
    const std::string folder = platform::executable_folder().value_or(std::string());
    return std::make_unique<HelperReader>(options_for(helper_program(folder, platform::is_regular_file)));
}

HelperReader::HelperReader(Options options) : options_(std::move(options)) {}

HelperReader::~HelperReader() = default;

unsigned HelperReader::started() const {
    std::lock_guard lock(mutex_);
    return started_;
}

std::unique_ptr<HelperReader::Helper> HelperReader::take_helper() {
    {
        std::unique_lock lock(mutex_);
        // A caller proceeds when a helper is idle or there is room for a new one. max(most, 1)
        // still allows one helper when most is 0. With most = 2 and both busy, it waits for
        // give_back or forget_helper.
        freed_.wait(lock, [this] { return !idle_.empty() || alive_ < std::max(options_.most, 1u); });
        if (!idle_.empty()) {
            // The most recently returned helper is reused first.
            auto helper = std::move(idle_.back());
            idle_.pop_back();
            return helper;
        }
        // The slot is counted before the slow start, so concurrent callers cannot exceed the cap.
        // A failed start undoes it at forget_helper.
        ++alive_;
        ++started_;
    }
    // Started outside the lock: other callers may go on with the idle helpers meanwhile.
    auto process = platform::ChildProcess::start(options_.program, options_.arguments);
    if (process) {
        // The first frame must be `ready`, within start_limit. A timeout, a malformed frame or any
        // other kind counts as a failed start, and the process is not kept.
        auto ready = receive_answer(process.value(), Clock::now() + options_.start_limit);
        if (ready && ready->kind == protocol::Answer::Kind::ready) {
            return std::make_unique<Helper>(Helper{std::move(process.value())});
        }
    }
    forget_helper();
    return nullptr;
}

void HelperReader::give_back(std::unique_ptr<Helper> helper) {
    {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(helper));
    }
    freed_.notify_one();
}

void HelperReader::forget_helper() {
    {
        std::lock_guard lock(mutex_);
        --alive_;
    }
    freed_.notify_one();
}

std::optional<protocol::Answer> HelperReader::ask(const protocol::Request& request) {
    auto helper = take_helper();
    if (!helper) return std::nullopt;
    // One deadline covers both send and receive. For example, a 300 ms limit with 200 ms grace
    // gives 500 ms in all.
    const auto deadline = Clock::now() + request.limit + options_.grace;
    std::optional<protocol::Answer> answer;
    if (helper->process.send(protocol::frame(request), deadline) == platform::Transfer::done) {
        answer = receive_answer(helper->process, deadline);
    }
    // Anything but a whole answer leaves the channel out of step: the helper goes.
    if (!answer || answer->kind == protocol::Answer::Kind::ready) {
        helper.reset();  // ends the process
        // This frees the slot and wakes a waiter, so the next request starts a fresh helper.
        forget_helper();
        return std::nullopt;
    }
    // Nothing, failure and refused are whole answers too, so their helper is kept.
    give_back(std::move(helper));
    return answer;
}

std::optional<std::int64_t> HelperReader::media_duration(const std::string& path) {
    auto answer = ask(protocol::Request{protocol::Request::Kind::duration, options_.duration_limit, path});
    // Every kind other than length, including refused, means no length.
    if (!answer || answer->kind != protocol::Answer::Kind::length) return std::nullopt;
    return answer->length;
}

Thumbnail HelperReader::video_thumbnail(const std::string& path) {
    auto answer = ask(protocol::Request{protocol::Request::Kind::thumbnail, options_.thumbnail_limit, path});
    // Only a failure answer becomes a Failure. A missing answer, nothing or refused all mean no
    // picture.
    if (answer && answer->kind == protocol::Answer::Kind::picture) return std::optional<std::string>(answer->text);
    if (answer && answer->kind == protocol::Answer::Kind::failure) return Failure{answer->text};
    return std::optional<std::string>();
}

}  // namespace brivo::media::helper
