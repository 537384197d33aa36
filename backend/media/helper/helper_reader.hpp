#pragma once

// Media files are read in helper processes, not in the application: a file that makes a
// decoder crash, or a read that the system holds for good (a FIFO, a hung network share),
// then costs one answer and never the author's unsaved work or a worker thread.
//
// Helpers are started when a request needs one and kept for the next, a few at most; each
// takes one request at a time. A request that outlives its time limit ends its helper,
// and a helper that dies answers nothing; either way the next request starts a new one.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "media/media_reader.hpp"
#include "media/helper/protocol.hpp"

namespace brivo::media::helper {

class HelperReader final : public MediaReader {
public:
    struct Options {
        std::string program;                 // the helper's absolute path
        std::vector<std::string> arguments;  // for tests: protocol::kTestRequests
        unsigned most = default_reads_at_once();  // helpers alive at once
        std::chrono::milliseconds duration_limit;
        std::chrono::milliseconds thumbnail_limit;
        // A new helper loads GStreamer's plugin registry, which on a first run can take a
        // while; that comes before, and outside, the request's own limit.
        std::chrono::milliseconds start_limit{30'000};
        // The helper keeps the request's limit itself and answers nothing when it passes;
        // only a helper that is this much later still is taken for stuck and ended.
        std::chrono::milliseconds grace{1'000};
    };

    // Options with the usual limits for `program`.
    static Options options_for(std::string program);
    // The helper of the running program (helper_program).
    static std::unique_ptr<HelperReader> for_this_program();

    explicit HelperReader(Options options);
    // Ends the idle helpers. No request may be under way.
    ~HelperReader() override;
    HelperReader(const HelperReader&) = delete;
    HelperReader& operator=(const HelperReader&) = delete;

    unsigned reads_at_once() const override { return std::max(options_.most, 1u); }
    ThumbnailKind thumbnail_kind() const override { return ThumbnailKind::decoded; }
    std::optional<std::int64_t> media_duration(const std::string& path) override;
    Thumbnail video_thumbnail(const std::string& path) override;

    // One request as a helper answers it, or nothing when none did in time (it could not
    // start, died, or overran its limit and was ended). Waits while every helper is busy.
    std::optional<protocol::Answer> ask(const protocol::Request& request);

    // How many helpers have been started so far.
    unsigned started() const;

private:
    struct Helper;
    std::unique_ptr<Helper> take_helper();
    void give_back(std::unique_ptr<Helper> helper);
    void forget_helper();

    const Options options_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<Helper>> idle_;
    unsigned alive_ = 0;  // idle and busy
    unsigned started_ = 0;
};

// Where the helper is for a program in `program_folder`: beside it, as in a build folder,
// else where packages install it (../libexec/brivo-rezevi from /usr/bin, as the build sets
// it). `exists` tells whether a file is there. The installed place when neither holds it,
// so that a start that fails names where the helper belongs.
std::string helper_program(const std::string& program_folder, bool (*exists)(const std::string& path));

}  // namespace brivo::media::helper
