#pragma once

#include <nlohmann/json.hpp>

namespace brivo {

// Insertion-ordered, because answers and files list their members in a fixed order.
using Json = nlohmann::ordered_json;

}  // namespace brivo
