#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace brivo {

// Insertion-ordered, because answers and files list their members in a fixed order.
using Json = nlohmann::ordered_json;

// Compact JSON text in which bytes that are not UTF-8 become U+FFFD instead of failing.
inline std::string dump_replacing_invalid_utf8(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace brivo
