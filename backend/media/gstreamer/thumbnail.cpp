/*
 * Makes a small PNG thumbnail of a video and answers it as a data URL. `decode_thumbnail` opens
 * the file once and derives a deadline from the limit. `decode` then completes the parsed pipeline
 * with a source that reads that open file. Pausing the pipeline yields a first frame from the
 * appsink's preroll, and a seek to `kMoment` replaces it with a later frame when one arrives in
 * time. `encode_png` wraps the scaled RGB frame in a GdkPixbuf and saves it as PNG. The deadline
 * bounds every state change and every wait along the way.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include "media/data_url.hpp"
#include "media/gstreamer/pipeline.hpp"
#include "media/gstreamer/thumbnail.hpp"

namespace brivo::media::gstreamer {
namespace {

using SampleOwner = UniqueHandle<GstSample*, FreeWith<gst_sample_unref>>;
using PixbufOwner = UniqueHandle<GdkPixbuf*, FreeWith<g_object_unref>>;
using ErrorOwner = UniqueHandle<GError*, FreeWith<g_error_free>>;
using TextOwner = UniqueHandle<gchar*, FreeWith<g_free>>;

// The scaler fits the frame into the box keeping its shape, and the decoded frame is
// never held larger than the box, whatever the video's size.
constexpr char kPipeline[] =
    "decodebin name=decoder ! videoconvert ! videoscale ! "
    "video/x-raw,format=RGB,pixel-aspect-ratio=1/1,width=[1,320],height=[1,180] ! "
    "appsink name=frames sync=false max-buffers=1 drop=true";

// The first frame is a fallback for a video shorter than the moment sought.
constexpr GstClockTime kMoment = 100 * GST_MSECOND;

Thumbnail encode_png(GstSample* sample) {
    GstVideoInfo info;
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    // An empty answer, not a Failure, when the sample carries no caps or buffer or its video info
    // cannot be read.
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps)) return std::optional<std::string>();
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return std::optional<std::string>();
    // The pixbuf uses the mapped memory in place and has no destroy function. The row stride comes
    // from the video info, since rows may be padded.
    PixbufOwner pixbuf(gdk_pixbuf_new_from_data(map.data, GDK_COLORSPACE_RGB, FALSE, 8, GST_VIDEO_INFO_WIDTH(&info),
                                                GST_VIDEO_INFO_HEIGHT(&info), GST_VIDEO_INFO_PLANE_STRIDE(&info, 0),
                                                nullptr, nullptr));
    gchar* png = nullptr;
    gsize size = 0;
    GError* raw = nullptr;
    const bool saved = pixbuf && gdk_pixbuf_save_to_buffer(pixbuf.get(), &png, &size, "png", &raw, nullptr);
    // Both owners take their pointer whatever the save returned, so the PNG data and the error are
    // freed on every path.
    TextOwner png_owner(png);
    ErrorOwner error(raw);
    // The pixbuf points into the mapped buffer, so it is released before the buffer is unmapped.
    pixbuf.reset();
    gst_buffer_unmap(buffer, &map);
    if (!saved) return Failure{std::string("png: ") + (error ? error.get()->message : "not encoded")};
    return std::optional<std::string>(png_data_url(std::string_view(png, size)));
}

std::optional<Thumbnail> decode(const platform::ReadOnlyFile& file, Clock::time_point deadline) {
    PipelineOwner pipeline(gst_parse_launch(kPipeline, nullptr));
    if (!pipeline) return std::nullopt;
    GstElement* decoder = gst_bin_get_by_name(GST_BIN(pipeline.get()), "decoder");
    GstElement* frames = gst_bin_get_by_name(GST_BIN(pipeline.get()), "frames");
    // The pipeline keeps both alive; the references taken here are only for naming them.
    if (decoder) gst_object_unref(decoder);
    if (frames) gst_object_unref(frames);
    if (!decoder || !frames) return std::nullopt;
    GstElement* source = descriptor_source(file);
    if (!source) return std::nullopt;
    gst_bin_add(GST_BIN(pipeline.get()), source);
    if (!gst_element_link(source, decoder)) return std::nullopt;

    if (!change_state(pipeline.get(), GST_STATE_PAUSED, deadline)) return std::nullopt;
    // A zero timeout is enough here: reaching PAUSED completed the preroll, so the first frame
    // already waits in the appsink.
    SampleOwner sample(gst_app_sink_try_pull_preroll(GST_APP_SINK(frames), 0));
    if (!sample) return std::nullopt;
    // A flushing, accurate seek to 100 ms gives a fresh preroll once ASYNC_DONE arrives. If the
    // seek or the wait fails, the first frame is kept.
    if (gst_element_seek_simple(pipeline.get(), GST_FORMAT_TIME,
                                static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), kMoment) &&
        wait_for(pipeline.get(), GST_MESSAGE_ASYNC_DONE, deadline) == GST_MESSAGE_ASYNC_DONE) {
        // The first frame is replaced only when a later sample actually arrived.
        if (SampleOwner later(gst_app_sink_try_pull_preroll(GST_APP_SINK(frames), 0)); later) sample = std::move(later);
    }
    return encode_png(sample.get());
}

}  // namespace

Thumbnail decode_thumbnail(const std::string& file_path, std::chrono::milliseconds limit) {
    auto file = open_media_file(file_path);
    // An empty answer when the file cannot be opened or GStreamer did not start.
    if (!file || !ready()) return std::optional<std::string>();
    auto thumbnail = decode(*file, Clock::now() + limit);
    if (!thumbnail) return std::optional<std::string>();
    return std::move(*thumbnail);
}

}  // namespace brivo::media::gstreamer
