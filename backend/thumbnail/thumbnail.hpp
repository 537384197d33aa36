#pragma once

// Video thumbnails made by the Windows Shell or, on Linux, decoded with GStreamer,
// answered as PNG data URLs.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace brivo::thumbnail {

// A data URL ("data:image/png;base64,…"), nothing when no picture can be had for the
// path, or the failure text of the encoding step that went wrong ("<step>: <reason>").
using Thumbnail = Result<std::optional<std::string>, std::string>;

// The Shell's thumbnail of the file at `file_path` (or its type's icon), as it comes: at
// least 320 × 180 when the Shell can make that, never scaled here, alpha kept. Blocks
// for as long as the Shell takes, so it runs on a worker thread; it sets COM up on that
// thread itself. Builds for other systems answer nothing without looking at the path.
Thumbnail generate_video_thumbnail_windows(const std::string& file_path);

// The frame near 0.1 s of the video at `file_path` (its first, when it is shorter), fitted
// into 320 × 180 with its shape kept, without alpha; nothing when the path is not a
// regular file, the file cannot be decoded, or no frame comes within `timeout`. The file
// is opened once, without waiting, and GStreamer reads that open file, never the name
// again. The time limit ends a pipeline that
// stalls, not a read the system itself holds nor a decoder that crashes, so the hosts run
// this inside a media helper process (media_worker/). Builds for other systems answer
// nothing without looking at the path.
inline constexpr std::chrono::milliseconds default_linux_thumbnail_timeout{5000};
Thumbnail generate_video_thumbnail_linux(const std::string& file_path,
                                         std::chrono::milliseconds timeout = default_linux_thumbnail_timeout);

// "data:image/png;base64," and the bytes in standard Base64 with padding, no line breaks.
std::string png_data_url(std::string_view png);
std::string base64_encode(std::string_view bytes);

}  // namespace brivo::thumbnail
