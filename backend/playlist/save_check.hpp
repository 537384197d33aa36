#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "playlist/records.hpp"

namespace brivo::playlist {

// The last component of a path, "/" and "\" both being separators; trailing separators
// and "." components are ignored (videos/intro.mp4 gives intro.mp4, videos/ gives
// videos). A path without a last component (empty, a root, a drive alone, one ending in
// "..") gives the whole text.
std::string_view base_name(std::string_view path);

// The first item whose id is `reference`, else the first whose file's base name is; null
// when neither exists.
const Item* resolve_reference(const std::vector<Item>& items, std::string_view reference);

// The problems that forbid saving `file` into the play-root `play_root`, in this order:
// ids carried by more than one item, an unset or unresolved play_start, then per item a
// `file` or `reversed_file` that is not a regular file on disk. Empty when it may be saved.
std::vector<std::string> save_check(const PlaylistFile& file, const std::string& play_root);

}  // namespace brivo::playlist
