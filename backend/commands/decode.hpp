#pragma once

#include <cstdint>
#include <string>

#include "common/json.hpp"
#include "common/json_describe.hpp"
#include "common/result.hpp"
#include "playlist/records.hpp"
#include "playlist/version_stamp.hpp"

namespace brivo::commands {

// Decodes one argument value; the failure text describes the type mismatch. Modules
// specialise it for their own argument records.
template <class T>
Result<T, std::string> decode_arg(const Json& value);

template <>
Result<std::string, std::string> decode_arg<std::string>(const Json& value);

template <>
Result<std::uint64_t, std::string> decode_arg<std::uint64_t>(const Json& value);

// A JSON object passed through as it came, for commands that store what the UI hands them.
struct JsonObject {
    Json value;
};

template <>
Result<JsonObject, std::string> decode_arg<JsonObject>(const Json& value);

// The `playlist` argument: the file's record rules, over plain JSON.
template <>
Result<playlist::PlaylistFile, std::string> decode_arg<playlist::PlaylistFile>(const Json& value);

// A stamp that load_playlist_file answered, handed back as it came.
template <>
Result<playlist::VersionStamp, std::string> decode_arg<playlist::VersionStamp>(const Json& value);

}  // namespace brivo::commands
