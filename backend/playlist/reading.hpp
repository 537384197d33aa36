#pragma once

#include <string>
#include <string_view>

#include "common/json.hpp"
#include "common/result.hpp"
#include "playlist/records.hpp"

namespace brivo::playlist {

// Reads the text of playlist.brv, written as JSON5. Integer fields take any number: its
// fraction is dropped, values past the 64-bit range become the nearest limit and NaN
// becomes 0; an integer literal that fits 64 bits is taken exactly.
Result<RawPlaylistFile, std::string> read_playlist_text(std::string_view text);

// Reads a playlist sent over the command interface: plain JSON, every item with an id,
// and integer fields only as integers within the signed 64-bit range.
Result<PlaylistFile, std::string> playlist_from_json(const Json& value);

}  // namespace brivo::playlist
