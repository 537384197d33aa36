#pragma once

#include <webkit2/webkit2.h>

#include "host/core/host_core.hpp"

namespace brivo::host::gtk {

// The page is served from its own scheme and reads local media through a second one, so
// the two never share an origin and media can only be read the way the media service
// allows. Neither is registered as local: a local scheme could read file:// URLs.
// `core` must outlive `context`.
void register_schemes(WebKitWebContext* context, const HostCore& core);

// Where the window loads the UI from.
std::string entry_uri();

}  // namespace brivo::host::gtk
