#pragma once

// How long a media file plays, for the playback simulator. Best effort: every
// answer that is not a length is "not known", never a failure, because the
// simulator then lets the author type the length.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace brivo::media_probe {

// Long enough for a large local file; short enough that a stalled network share
// or a file that trips a demuxer does not keep the author waiting.
inline constexpr std::chrono::milliseconds default_probe_timeout{5000};

// The playing length of the file in whole milliseconds (rounded), or nothing when
// it is not a regular file, not a medium this system can read, has no length or one
// longer than a day, or does not answer within `timeout`. Safe to call from several
// threads at once. Systems without a media framework always answer nothing.
//
// On Linux the length is measured from the samples (the end of the last one), so a header
// that states none, or a wrong one, gives no estimate. The file is opened once, without
// waiting, and GStreamer reads that open file, never the name again. The time limit ends a pipeline that stalls, not a read
// the system itself holds (a hung network share) nor a decoder that crashes: the hosts
// therefore run this inside a media helper process (media_worker/), which is ended when
// it overruns. On Windows the Shell's call runs on a thread of its own that is given up
// after `timeout`.
std::optional<std::int64_t> probe_media_duration(const std::string& file_path,
                                                 std::chrono::milliseconds timeout = default_probe_timeout);

}  // namespace brivo::media_probe
