#pragma once

#include <string>

#include "common/json.hpp"
#include "playlist/records.hpp"

namespace brivo::playlist {

// The playlist as JSON, members in field order; absent optional fields are left out and
// both trigger lists are always there.
Json to_json(const PlaylistFile& file);

// The text of playlist.brv: two-space indentation, UTF-8 as it is, no line break at the end.
// Byte for byte what to_json(file).dump(2) gives.
std::string playlist_file_text(const PlaylistFile& file);

// The playlist as compact JSON text for an answer: byte for byte what to_json(file).dump()
// gives, without the tree.
std::string playlist_answer_text(const PlaylistFile& file);

}  // namespace brivo::playlist
