#pragma once

#include <webkit2/webkit2.h>

#include "commands/worker_pool.hpp"
#include "host/gtk/core_standin.hpp"

namespace brivo::host::gtk {

// The page is served from its own scheme and reads local media through a second one, so
// the two never share an origin and media can only be read the way the media service
// allows. Neither is registered as local: a local scheme could read file:// URLs.
inline constexpr const char* kUiScheme = "brivo";
inline constexpr const char* kUiOrigin = "brivo://app";
inline constexpr const char* kEntryUri = "brivo://app/index.html";
inline constexpr const char* kMediaScheme = "brivo-media";
inline constexpr const char* kMediaPrefix = "brivo-media://media/";

// Media files are read on `workers`; the answer goes back to WebKit on the UI thread.
// `media` and `workers` must outlive `context`.
void register_schemes(WebKitWebContext* context, const standin::MediaService& media,
                      commands::WorkerPool& workers);

}  // namespace brivo::host::gtk
