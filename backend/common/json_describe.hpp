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
            return "string " + value.dump(-1, ' ', false, Json::error_handler_t::replace);
        case Json::value_t::array:
            return "sequence";
        case Json::value_t::object:
            return "map";
        default:
            return "value";
    }
}

// "invalid type: <what the value is>, expected <expected>"
inline std::string invalid_type_text(const Json& value, std::string_view expected) {
    return "invalid type: " + describe_json_value(value) + ", expected " + std::string(expected);
}

}  // namespace brivo
