#pragma once

#include <string>

#include "playlist/records.hpp"

namespace brivo::playlist {

// The text of playlist.brv: two-space indentation, UTF-8 as it is, no line break at the end.
// Byte for byte nlohmann's dump(2) of the playlist as a tree (the tests' oracle,
// playlist/testing/playlist_json.hpp).
std::string playlist_file_text(const PlaylistFile& file);

// The playlist as compact JSON text for an answer: byte for byte the same tree's dump(),
// without building it.
std::string playlist_answer_text(const PlaylistFile& file);

}  // namespace brivo::playlist
