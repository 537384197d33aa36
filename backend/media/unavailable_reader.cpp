// A system without a reader of its own yet: every length and thumbnail is unknown, and
// the page then shows no preview and lets the author type the length.

#include "media/media_reader.hpp"

namespace brivo::media {

namespace {

class UnavailableReader final : public MediaReader {
public:
    unsigned reads_at_once() const override { return 1; }
    ThumbnailKind thumbnail_kind() const override { return ThumbnailKind::none; }
    std::optional<std::int64_t> media_duration(const std::string&) override { return std::nullopt; }
    Thumbnail video_thumbnail(const std::string&) override { return std::optional<std::string>(); }
};

}  // namespace

std::unique_ptr<MediaReader> system_media_reader() { return std::make_unique<UnavailableReader>(); }

}  // namespace brivo::media
