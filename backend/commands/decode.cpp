#include "commands/decode.hpp"

#include "commands/command.hpp"

namespace brivo::commands {

std::string describe_json_value(const Json& value) {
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

std::string invalid_type_text(const Json& value, std::string_view expected) {
    return "invalid type: " + describe_json_value(value) + ", expected " + std::string(expected);
}

template <>
Result<std::string, std::string> decode_arg<std::string>(const Json& value) {
    if (!value.is_string()) return Failure{invalid_type_text(value, "a string")};
    return value.get<std::string>();
}

std::string decode_failure_text(std::string_view name, std::string_view key, std::string_view reason) {
    std::string text = "invalid args `";
    text += key;
    text += "` for command `";
    text += name;
    text += "`: ";
    text += reason;
    return text;
}

}  // namespace brivo::commands
