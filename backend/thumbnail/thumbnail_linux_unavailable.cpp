// Windows and macOS make their thumbnails with their own services.

#include "thumbnail/thumbnail.hpp"

namespace brivo::thumbnail {

Thumbnail generate_video_thumbnail_linux(const std::string&, std::chrono::milliseconds) {
    return std::optional<std::string>();
}

}  // namespace brivo::thumbnail
