#pragma once

#include <string>

#include "common/json.hpp"
#include "common/result.hpp"

namespace brivo::commands {

// Decodes one argument value; the failure text describes the type mismatch. Modules
// specialise it for their own argument records.
template <class T>
Result<T, std::string> decode_arg(const Json& value);

template <>
Result<std::string, std::string> decode_arg<std::string>(const Json& value);

// "null", "integer `5`", "string \"x\"", … as used in mismatch texts.
std::string describe_json_value(const Json& value);

// "invalid type: <what the value is>, expected <expected>"
std::string invalid_type_text(const Json& value, std::string_view expected);

}  // namespace brivo::commands
