#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "media_probe/bounded_call.hpp"
#include "media_probe/media_probe.hpp"

namespace brivo::media_probe {
namespace {

// Owners for what GLib hands over with a reference or an allocation of its own
// (transfer full): each releases exactly once and never adds a reference.
struct GObjectRelease {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct GErrorRelease {
    void operator()(GError* error) const { g_error_free(error); }
};
struct GFreeRelease {
    void operator()(gchar* text) const { g_free(text); }
};
template <class T>
using GObjectOwner = std::unique_ptr<T, GObjectRelease>;
using ErrorOwner = std::unique_ptr<GError, GErrorRelease>;
using TextOwner = std::unique_ptr<gchar, GFreeRelease>;

// GStreamer wants one initialisation per process; the web view may have done it
// already, which is harmless. Loading the plugin registry can take a while on the
// very first run, so it stays outside the probe's time limit.
bool gstreamer_ready() {
    static const bool ready = [] {
        GError* raw = nullptr;
        const bool ok = gst_init_check(nullptr, nullptr, &raw);
        ErrorOwner error(raw);
        return ok;
    }();
    return ready;
}

std::optional<std::int64_t> discover(const std::string& uri, GstClockTime timeout) {
    GError* raw = nullptr;
    GObjectOwner<GstDiscoverer> discoverer(gst_discoverer_new(timeout, &raw));
    ErrorOwner new_error(raw);
    if (!discoverer) return std::nullopt;
    raw = nullptr;
    // Blocking mode runs its own loop on a private context, so any thread may call it.
    GObjectOwner<GstDiscovererInfo> info(gst_discoverer_discover_uri(discoverer.get(), uri.c_str(), &raw));
    ErrorOwner discover_error(raw);
    if (!info || gst_discoverer_info_get_result(info.get()) != GST_DISCOVERER_OK) return std::nullopt;
    const GstClockTime duration = gst_discoverer_info_get_duration(info.get());
    // Still pictures and streams report no length, or 0.
    if (!GST_CLOCK_TIME_IS_VALID(duration) || duration == 0) return std::nullopt;
    return static_cast<std::int64_t>((duration + GST_MSECOND / 2) / GST_MSECOND);
}

}  // namespace

std::optional<std::int64_t> probe_media_duration(const std::string& file_path, std::chrono::milliseconds timeout) {
    // Only regular files: a pipe or a device would block the reader on opening,
    // before the discoverer's own timeout even starts.
    if (file_path.empty() || file_path.find('\0') != std::string::npos ||
        !g_file_test(file_path.c_str(), G_FILE_TEST_IS_REGULAR)) {
        return std::nullopt;
    }
    if (!gstreamer_ready()) return std::nullopt;
    GError* raw = nullptr;
    TextOwner uri(gst_filename_to_uri(file_path.c_str(), &raw));
    ErrorOwner error(raw);
    if (!uri) return std::nullopt;

    // The discoverer accepts one second to one hour.
    const auto inner = std::clamp<std::chrono::milliseconds>(timeout, std::chrono::seconds(1), std::chrono::hours(1));
    const auto inner_ns = static_cast<GstClockTime>(inner.count()) * GST_MSECOND;
    // The discoverer's timeout covers a stalled pipeline; this limit also covers a read
    // that blocks inside the system (a hung network share), which no timeout of its own
    // can interrupt.
    return call_within<std::int64_t>(timeout, [uri = std::string(uri.get()), inner_ns] {
        return discover(uri, inner_ns);
    });
}

}  // namespace brivo::media_probe
