#pragma once

// Lengths from the Shell's property system, read in this process.

#include <shobjidl.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "media/media_reader.hpp"

namespace brivo::media::windows {

// The playing length as MediaReader::media_duration tells it. Only a regular file is
// asked about; the Shell's call runs on a thread of its own that is given up after
// `limit`, since the Shell gives up on no read of its own (a hung network share).
std::optional<std::int64_t> read_duration(const std::string& file_path, std::chrono::milliseconds limit = kDurationLimit);

// Reached by tests on its own: Wine's Shell knows no media properties, so reading a
// length is tried on made-up items.

// The length the Shell's property system gives `item` (PKEY_Media_Duration, in units of
// 100 ns) in whole milliseconds, rounded; nothing when the item has no such property or
// gives 0, as still pictures and streams do.
std::optional<std::int64_t> media_duration(IShellItem2& item);

}  // namespace brivo::media::windows
