#include <gst/gst.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "media/gstreamer/duration.hpp"
#include "media/gstreamer/pipeline.hpp"

namespace brivo::media::gstreamer {
namespace {

// Lengths past a day are garbage from a broken file or an "unknown" that slipped through
// arithmetic (GST_CLOCK_TIME_NONE less an offset), never the playing time of an exhibit.
constexpr GstClockTime longest_length = GstClockTime{24} * 3600 * GST_SECOND;

// The end of the last sample read so far, over every stream. A sample that states no
// duration (every frame of a recorder-made WebM) ends where it starts, as browsers and
// the recorders' own stated lengths count it.
class EndOfStreams {
public:
    void saw(const GstBuffer* buffer) {
        GstClockTime start = GST_BUFFER_PTS(buffer);
        if (!GST_CLOCK_TIME_IS_VALID(start)) start = GST_BUFFER_DTS(buffer);
        if (!GST_CLOCK_TIME_IS_VALID(start) || start > longest_length) return;
        GstClockTime length = GST_BUFFER_DURATION(buffer);
        if (!GST_CLOCK_TIME_IS_VALID(length) || length > longest_length) length = 0;
        std::lock_guard lock(mutex_);
        end_ = std::max(end_, start + length);
    }
    GstClockTime end() {
        std::lock_guard lock(mutex_);
        return end_;
    }

private:
    std::mutex mutex_;
    GstClockTime end_ = 0;
};

struct Probe {
    EndOfStreams ends;
    GstElement* pipeline = nullptr;  // owned by the caller's PipelineOwner
};

GstPadProbeReturn on_buffer(GstPad*, GstPadProbeInfo* info, gpointer data) {
    if (GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info)) static_cast<Probe*>(data)->ends.saw(buffer);
    return GST_PAD_PROBE_OK;
}

// Each stream the demuxer finds ends in a sink that takes samples as fast as they come.
void on_stream(GstElement*, GstPad* pad, gpointer data) {
    auto* probe = static_cast<Probe*>(data);
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    if (!sink) return;
    g_object_set(sink, "sync", FALSE, nullptr);
    gst_bin_add(GST_BIN(probe->pipeline), sink);
    GstPad* sink_pad = gst_element_get_static_pad(sink, "sink");
    gst_pad_link(pad, sink_pad);
    gst_object_unref(sink_pad);
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, on_buffer, probe, nullptr);
    gst_element_sync_state_with_parent(sink);
}

// Reads the samples from where the pipeline stands to the end of the file; the end of
// the last one, or nothing when none came or the file did not end in time.
std::optional<GstClockTime> read_to_end(GstElement* pipeline, Probe& probe, Clock::time_point deadline) {
    if (!change_state(pipeline, GST_STATE_PLAYING, deadline)) return std::nullopt;
    if (wait_for(pipeline, GST_MESSAGE_EOS, deadline) != GST_MESSAGE_EOS) return std::nullopt;
    const GstClockTime end = probe.ends.end();
    if (end == 0) return std::nullopt;
    return end;
}

// Only what the file proves is a length. A stated length is not trusted as it comes:
// recorders that write as they go state none, and what the demuxer then offers is an
// estimate (250 ms for a WebM of 3 s). So the samples are read from shortly before the
// stated end up to the real one, which confirms or corrects it cheaply even for a large
// file; without a stated length, or when the file ends before the stated end, it is
// read from the start.
std::optional<std::int64_t> measure(const platform::ReadOnlyFile& file, Clock::time_point deadline) {
    auto probe = std::make_unique<Probe>();
    PipelineOwner pipeline(gst_pipeline_new(nullptr));
    GstElement* source = descriptor_source(file);
    GstElement* demuxer = gst_element_factory_make("parsebin", nullptr);
    if (!pipeline || !source || !demuxer) {
        if (source) gst_object_unref(gst_object_ref_sink(source));
        if (demuxer) gst_object_unref(gst_object_ref_sink(demuxer));
        return std::nullopt;
    }
    probe->pipeline = pipeline.get();
    gst_bin_add_many(GST_BIN(pipeline.get()), source, demuxer, nullptr);
    if (!gst_element_link(source, demuxer)) return std::nullopt;
    g_signal_connect(demuxer, "pad-added", G_CALLBACK(on_stream), probe.get());

    if (!change_state(pipeline.get(), GST_STATE_PAUSED, deadline)) return std::nullopt;
    gint64 stated = -1;
    if (!gst_element_query_duration(pipeline.get(), GST_FORMAT_TIME, &stated) || stated <= 0 ||
        static_cast<GstClockTime>(stated) > longest_length) {
        stated = 0;
    }
    const GstClockTime from = static_cast<GstClockTime>(std::max<gint64>(stated - GST_SECOND, 0));
    std::optional<GstClockTime> end;
    if (from > 0 && gst_element_seek_simple(pipeline.get(), GST_FORMAT_TIME,
                                            static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT),
                                            static_cast<gint64>(from))) {
        end = read_to_end(pipeline.get(), *probe, deadline);
        // Nothing past the seek point: the stated end lies beyond the file's.
        if (end && *end < from) end.reset();
        if (!end) {
            if (!change_state(pipeline.get(), GST_STATE_PAUSED, deadline)) return std::nullopt;
            if (!gst_element_seek_simple(pipeline.get(), GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, 0)) return std::nullopt;
            end = read_to_end(pipeline.get(), *probe, deadline);
        }
    } else {
        end = read_to_end(pipeline.get(), *probe, deadline);
    }
    pipeline.reset();
    if (!end || *end > longest_length) return std::nullopt;
    const auto milliseconds = static_cast<std::int64_t>((*end + GST_MSECOND / 2) / GST_MSECOND);
    // Still pictures read as one sample without a length.
    if (milliseconds == 0) return std::nullopt;
    return milliseconds;
}

}  // namespace

std::optional<std::int64_t> read_duration(const std::string& file_path, std::chrono::milliseconds limit) {
    auto file = open_media_file(file_path);
    if (!file || !ready()) return std::nullopt;
    return measure(*file, Clock::now() + limit);
}

}  // namespace brivo::media::gstreamer
