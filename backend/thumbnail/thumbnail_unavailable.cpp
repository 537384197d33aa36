// Systems other than Windows have no Shell thumbnails; the UI uses its own fallback there.

#include "thumbnail/thumbnail.hpp"

namespace brivo::thumbnail {

Thumbnail generate_video_thumbnail_windows(const std::string&) { return std::optional<std::string>(); }

}  // namespace brivo::thumbnail
