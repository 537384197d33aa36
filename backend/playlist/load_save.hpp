#pragma once

#include <string>
#include <variant>
#include <vector>

#include "common/result.hpp"
#include "playlist/records.hpp"

namespace brivo::playlist {

// Gives every item without an id one: the base name of its file, followed by "(2)", "(3)"…
// while that is taken. Ids written in the file are reserved first, wherever they stand.
PlaylistFile assign_ids(RawPlaylistFile raw);

// The playlist of the play-root: an empty one when playlist.brv is missing or not a
// regular file; otherwise the file as read, or the reason it cannot be read.
Result<PlaylistFile, std::string> load_playlist_file(const std::string& play_root);

// Writes `file` as the play-root's playlist.brv, tagged with `authored_with`, when the save
// check finds nothing. Fails with the check's messages, or with one text when the file
// cannot be written; either way the file on disk stays as it was.
Result<std::monostate, std::vector<std::string>> save_playlist_file(const std::string& play_root, PlaylistFile file,
                                                                    std::string authored_with);

}  // namespace brivo::playlist
