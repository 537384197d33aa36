// Windows reads in this process: the Shell's calls block but do not crash the way a
// decoder can, and a length read is given up after its limit (duration.hpp).

#include "media/media_reader.hpp"
#include "media/windows/duration.hpp"
#include "media/windows/thumbnail.hpp"

namespace brivo::media {

namespace {

class ShellReader final : public MediaReader {
public:
    unsigned reads_at_once() const override { return default_reads_at_once(); }
    ThumbnailKind thumbnail_kind() const override { return ThumbnailKind::shell; }
    std::optional<std::int64_t> media_duration(const std::string& path) override { return windows::read_duration(path); }
    Thumbnail video_thumbnail(const std::string& path) override { return windows::shell_thumbnail(path); }
};

}  // namespace

std::unique_ptr<MediaReader> system_media_reader() { return std::make_unique<ShellReader>(); }

}  // namespace brivo::media
