#pragma once

// The playlist as an nlohmann tree, built the plain way: the oracle that the tests and the
// fuzzer hold the direct text writer (playlist/writing.hpp) to, byte for byte.

#include "common/json.hpp"
#include "playlist/records.hpp"

namespace brivo::playlist {

// Members in field order; absent optional fields are left out and both trigger lists are
// always there.
Json to_json(const PlaylistFile& file);

}  // namespace brivo::playlist
