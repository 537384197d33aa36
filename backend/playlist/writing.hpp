#pragma once

#include <string>

#include "common/json.hpp"
#include "playlist/records.hpp"

namespace brivo::playlist {

// The playlist as JSON, members in field order; absent optional fields are left out and
// both trigger lists are always there.
Json to_json(const PlaylistFile& file);

// The text of playlist.brv: two-space indentation, UTF-8 as it is, no line break at the end.
std::string playlist_file_text(const PlaylistFile& file);

}  // namespace brivo::playlist
