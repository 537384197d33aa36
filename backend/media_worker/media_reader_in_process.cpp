#include <algorithm>
#include <thread>

#include "media_probe/media_probe.hpp"
#include "media_worker/media_reader.hpp"
#include "thumbnail/thumbnail.hpp"

namespace brivo::media_worker {

namespace {

class InProcessReader final : public commands::MediaReader {
public:
    // Each read blocks a thread in the system's calls; a few at once keep a core busy.
    unsigned reads_at_once() const override { return std::clamp(std::thread::hardware_concurrency(), 2u, 4u); }
    std::optional<std::int64_t> media_duration(const std::string& path) override {
        return media_probe::probe_media_duration(path);
    }
    Result<std::optional<std::string>, std::string> video_thumbnail(const std::string& path) override {
        return thumbnail::generate_video_thumbnail_linux(path);
    }
};

}  // namespace

std::unique_ptr<commands::MediaReader> system_media_reader() { return std::make_unique<InProcessReader>(); }

}  // namespace brivo::media_worker
