/*
 * Specialisations of decode_arg that turn one argument value into a typed one, each refusing a
 * wrong JSON type with invalid_type_text's description of what came and what was expected, plus
 * the wording decode_member wraps around that reason with the key and command names.
 */
#include "commands/decode.hpp"

#include "commands/command.hpp"
#include "playlist/reading.hpp"

namespace brivo::commands {

template <>
Result<std::string, std::string> decode_arg<std::string>(const Json& value) {
    if (!value.is_string()) return Failure{invalid_type_text(value, "a string")};
    return value.get<std::string>();
}

// Only integers pass, so 1.5 fails here. A signed value is read as int64 first: -1 fails, while a
// signed 5 passes and is then converted by get<std::uint64_t>.
template <>
Result<std::uint64_t, std::string> decode_arg<std::uint64_t>(const Json& value) {
    // A count the page sends parses as unsigned; one made in C++ from a literal is signed.
    if (!value.is_number_integer() || (!value.is_number_unsigned() && value.get<std::int64_t>() < 0)) {
        return Failure{invalid_type_text(value, "an unsigned integer")};
    }
    return value.get<std::uint64_t>();
}

template <>
Result<JsonObject, std::string> decode_arg<JsonObject>(const Json& value) {
    if (!value.is_object()) return Failure{invalid_type_text(value, "a map")};
    return JsonObject{value};
}

// No type check here: playlist_from_json decides what is valid and its failure text is passed on
// as it comes.
template <>
Result<playlist::PlaylistFile, std::string> decode_arg<playlist::PlaylistFile>(const Json& value) {
    return playlist::playlist_from_json(value);
}

template <>
Result<playlist::VersionStamp, std::string> decode_arg<playlist::VersionStamp>(const Json& value) {
    if (!value.is_string()) return Failure{invalid_type_text(value, "a string")};
    auto stamp = playlist::parse_version_stamp(value.get_ref<const std::string&>());
    // parse_version_stamp gives no reason, so one fixed text names the failure.
    if (!stamp) return Failure{std::string("not a version stamp that load_playlist_file answered")};
    return std::move(*stamp);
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
