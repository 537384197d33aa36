#pragma once

// Reading media files: how long a video plays, and a thumbnail of it. Each system has its
// own reader behind this one interface (gstreamer/ and helper/ on Linux, windows/ on
// Windows); the commands ask the host's reader and know no system.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "common/result.hpp"

namespace brivo::media {

// A PNG data URL ("data:image/png;base64,…"), nothing when no picture can be had for the
// path, or the failure text of the encoding step that went wrong ("<step>: <reason>").
using Thumbnail = Result<std::optional<std::string>, std::string>;

// Long enough for a large local file; short enough that a stalled network share or a file
// that trips a demuxer does not keep the author waiting.
inline constexpr std::chrono::milliseconds kDurationLimit{5000};
inline constexpr std::chrono::milliseconds kThumbnailLimit{5000};

// Whose thumbnail a reader makes. The page asks for each system's by its own command, and
// a reader answers only the one it makes.
enum class ThumbnailKind {
    none,
    shell,    // the Windows Shell's thumbnail or its type's icon, as the Shell gives it
    decoded,  // a frame decoded here and fitted into 320 × 180
};

// Called on worker threads, from as many at once as `reads_at_once` says; every answer
// comes within the reader's own time limit.
class MediaReader {
public:
    virtual ~MediaReader() = default;

    // How many reads it serves at once; the media queue has as many threads.
    virtual unsigned reads_at_once() const = 0;
    virtual ThumbnailKind thumbnail_kind() const = 0;

    // The playing length in whole milliseconds (rounded), or nothing when it cannot be
    // told: not a regular file, not a medium this system reads, no length or one longer
    // than a day, or no answer in time. Never a failure: the simulator then lets the
    // author type the length.
    virtual std::optional<std::int64_t> media_duration(const std::string& path) = 0;
    virtual Thumbnail video_thumbnail(const std::string& path) = 0;
};

// For readers whose every read keeps a core busy: two to four, by the number of cores.
inline unsigned default_reads_at_once() { return std::clamp(std::thread::hardware_concurrency(), 2u, 4u); }

// The reader for the system this is built for. Without its helper program (Linux), or on a
// system with no reader of its own, every length and thumbnail is unknown.
std::unique_ptr<MediaReader> system_media_reader();

}  // namespace brivo::media
