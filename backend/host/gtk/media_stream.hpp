#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <memory>

#include "host/gtk/glib_ptr.hpp"
#include "platform/files.hpp"

namespace brivo::host::gtk {

// `length` bytes of `file` from `offset`, read as WebKit asks for them, so a large file is
// never held in memory whole. The stream shares ownership of the open file.
GObjectPtr<GInputStream> media_stream(std::shared_ptr<const platform::ReadOnlyFile> file, std::uint64_t offset,
                                      std::uint64_t length);

}  // namespace brivo::host::gtk
