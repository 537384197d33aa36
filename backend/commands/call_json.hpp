#pragma once

#include <optional>
#include <string_view>

#include "common/json.hpp"

namespace brivo::commands {

// Parses the JSON text of a call. Unlike Json::parse, which keeps only the last of a key
// given twice, every member is kept, in order: the playlist argument follows the file's
// rules, where a repeated key fails the read, so its reader must see the repetition. A
// lookup by key finds the first. Nothing when the text is not JSON. Nesting is limited by
// memory only, never by the call stack.
std::optional<Json> parse_call_json(std::string_view text);

}  // namespace brivo::commands
