#pragma once

#include <nlohmann/json.hpp>

#include "common/json_object_map.hpp"

namespace brivo {

// Insertion-ordered, because answers and files list their members in a fixed order.
using Json = nlohmann::basic_json<JsonObjectMap>;

}  // namespace brivo
