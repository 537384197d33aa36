#pragma once

// What reading a length and decoding a thumbnail share: one GStreamer start per
// process, the file opened once and read through its descriptor, and a pipeline that is
// stopped and released however the caller leaves.

#include <gst/gst.h>

#include <chrono>
#include <optional>
#include <string>

#include "common/unique_handle.hpp"
#include "platform/files.hpp"

namespace brivo::media::gstreamer {

// Adopts the pipeline's own reference; stops the pipeline before releasing it, since a
// pipeline released while running leaves its streaming threads behind.
struct StopAndUnref {
    void operator()(GstElement* pipeline) const {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
};
using PipelineOwner = UniqueHandle<GstElement*, StopAndUnref>;

using Clock = std::chrono::steady_clock;

// GStreamer is started once; loading the plugin registry can take a while on the very
// first run, so callers keep that outside their time limits.
bool ready();

// The file at `path` when it is a regular file, opened once without waiting (a FIFO or a
// device is refused before anything reads it). GStreamer then reads this open file, never
// the path: a name changed to point elsewhere after the check is not looked up again.
std::optional<platform::ReadOnlyFile> open_media_file(const std::string& path);

// A source element that reads the open file (never the name it was opened by) from its
// start; floating, like any new element.
GstElement* descriptor_source(const platform::ReadOnlyFile& file);

// Waits on the pipeline's bus for a message of one of `types` (an error always ends the
// wait) until `deadline`. Answers the type that came, or GST_MESSAGE_UNKNOWN when none
// came in time.
GstMessageType wait_for(GstElement* pipeline, GstMessageType types, Clock::time_point deadline);

// Sets the state and waits until the pipeline has reached it; false on an error or when
// the deadline passes first.
bool change_state(GstElement* pipeline, GstState state, Clock::time_point deadline);

}  // namespace brivo::media::gstreamer
