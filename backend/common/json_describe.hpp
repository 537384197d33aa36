#pragma once

#include <string>
#include <string_view>

#include "common/json.hpp"

namespace brivo {

// What a JSON value is, as type-mismatch texts name it: "null", "integer `5`",
// "string \"x\"", "sequence", "map"…
inline std::string describe_json_value(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "boolean `" + value.dump() + "`";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "integer `" + value.dump() + "`";
        case Json::value_t::number_float:
            return "floating point `" + value.dump() + "`";
        case Json::value_t::string:
            return "string " + dump_replacing_invalid_utf8(value);
        case Json::value_t::array:
            return "sequence";
        case Json::value_t::object:
            return "map";
        default:
            return "value";
    }
}

// "invalid type: <what was found>, expected <expected>", `found` described as above.
inline std::string invalid_type_text_from(std::string_view found, std::string_view expected) {
    return "invalid type: " + std::string(found) + ", expected " + std::string(expected);
}

inline std::string invalid_type_text(const Json& value, std::string_view expected) {
    return invalid_type_text_from(describe_json_value(value), expected);
}

}  // namespace brivo
