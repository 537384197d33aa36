#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <algorithm>
#include <mutex>

#include "common/unique_handle.hpp"
#include "media_probe/bounded_call.hpp"
#include "media_probe/media_probe.hpp"

namespace brivo::media_probe {
namespace {

// Every handle below comes with a reference or allocation of its own (transfer full),
// which the owner takes over and releases once; none is floating.
template <class T>
using GObjectOwner = UniqueHandle<T*, FreeWith<g_object_unref>>;
using ErrorOwner = UniqueHandle<GError*, FreeWith<g_error_free>>;
using TextOwner = UniqueHandle<gchar*, FreeWith<g_free>>;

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
