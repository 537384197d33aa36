#include "media_probe/media_probe.hpp"

namespace brivo::media_probe {

// No media framework on this system yet: every length is unknown.
std::optional<std::int64_t> probe_media_duration(const std::string&, std::chrono::milliseconds) {
    return std::nullopt;
}

}  // namespace brivo::media_probe
