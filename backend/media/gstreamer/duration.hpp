#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "media/media_reader.hpp"

namespace brivo::media::gstreamer {

// The playing length as MediaReader::media_duration tells it, measured from the samples
// (the end of the last one), so a header that states none, or a wrong one, gives no
// estimate. Safe to call from several threads at once.
//
// The file is opened once, without waiting, and GStreamer reads that open file, never the
// name again. The time limit ends a pipeline that stalls, not a read the system itself
// holds (a hung network share) nor a decoder that crashes: the hosts therefore call this
// only inside the media helper (helper/), which is ended when it overruns.
std::optional<std::int64_t> read_duration(const std::string& file_path, std::chrono::milliseconds limit = kDurationLimit);

}  // namespace brivo::media::gstreamer
