#pragma once

#include <chrono>
#include <string>

#include "media/media_reader.hpp"

namespace brivo::media::gstreamer {

// The frame near 0.1 s of the video at `file_path` (its first, when it is shorter), fitted
// into 320 × 180 with its shape kept, without alpha; nothing when the path is not a
// regular file, the file cannot be decoded, or no frame comes within `limit`. Opened and
// bounded as read_duration is, and called only inside the media helper for the same reason.
Thumbnail decode_thumbnail(const std::string& file_path, std::chrono::milliseconds limit = kThumbnailLimit);

}  // namespace brivo::media::gstreamer
