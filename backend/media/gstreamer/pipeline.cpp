#include "media/gstreamer/pipeline.hpp"


namespace brivo::media::gstreamer {
namespace {

using ErrorOwner = UniqueHandle<GError*, FreeWith<g_error_free>>;
using MessageOwner = UniqueHandle<GstMessage*, FreeWith<gst_message_unref>>;
using BusOwner = UniqueHandle<GstBus*, FreeWith<gst_object_unref>>;

}  // namespace

bool ready() {
    // The web view may have started GStreamer already, which is harmless.
    static const bool started = [] {
        GError* raw = nullptr;
        const bool ok = gst_init_check(nullptr, nullptr, &raw);
        ErrorOwner error(raw);
        return ok;
    }();
    return started;
}

std::optional<platform::ReadOnlyFile> open_media_file(const std::string& path) {
    if (path.empty()) return std::nullopt;
    auto file = platform::ReadOnlyFile::open(path);
    if (!file) return std::nullopt;
    return std::move(file.value());
}

GstElement* descriptor_source(const platform::ReadOnlyFile& file) {
    // fdsrc would read the descriptor only as a stream (push mode), where the Ogg demuxer
    // now and then deadlocks while it looks for the end. filesrc reads by position (pull
    // mode); given the descriptor's own entry under /proc/self/fd, it opens the very file
    // already opened and checked, not whatever the author's name leads to by now.
    GstElement* source = gst_element_factory_make("filesrc", nullptr);
    const std::string own = "/proc/self/fd/" + std::to_string(file.descriptor());
    if (source) g_object_set(source, "location", own.c_str(), nullptr);
    return source;
}

GstMessageType wait_for(GstElement* pipeline, GstMessageType types, Clock::time_point deadline) {
    BusOwner bus(gst_element_get_bus(pipeline));
    const auto wanted = static_cast<GstMessageType>(types | GST_MESSAGE_ERROR);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now()).count();
        if (left <= 0) return GST_MESSAGE_UNKNOWN;
        MessageOwner message(gst_bus_timed_pop_filtered(bus.get(), static_cast<GstClockTime>(left), wanted));
        if (!message) return GST_MESSAGE_UNKNOWN;
        // A state change of an inner element says nothing about the pipeline's own.
        if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_STATE_CHANGED &&
            GST_MESSAGE_SRC(message.get()) != GST_OBJECT(pipeline)) {
            continue;
        }
        return GST_MESSAGE_TYPE(message.get());
    }
}

bool change_state(GstElement* pipeline, GstState state, Clock::time_point deadline) {
    const GstStateChangeReturn change = gst_element_set_state(pipeline, state);
    if (change == GST_STATE_CHANGE_FAILURE) return false;
    if (change != GST_STATE_CHANGE_ASYNC) return true;
    return wait_for(pipeline, GST_MESSAGE_ASYNC_DONE, deadline) == GST_MESSAGE_ASYNC_DONE;
}

}  // namespace brivo::media::gstreamer
