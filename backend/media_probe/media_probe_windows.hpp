#pragma once

// The piece of the Windows probe that tests reach on their own: Wine's Shell knows no media
// properties, so reading a length is tried on made-up items.

#include <shobjidl.h>

#include <cstdint>
#include <optional>

namespace brivo::media_probe::windows {

// The length the Shell's property system gives `item` (PKEY_Media_Duration, in units of
// 100 ns) in whole milliseconds, rounded; nothing when the item has no such property or
// gives 0, as still pictures and streams do.
std::optional<std::int64_t> media_duration(IShellItem2& item);

}  // namespace brivo::media_probe::windows
