#pragma once

#include <string>

#include "common/json.hpp"
#include "common/json_describe.hpp"
#include "common/result.hpp"

namespace brivo::commands {

// Decodes one argument value; the failure text describes the type mismatch. Modules
// specialise it for their own argument records.
template <class T>
Result<T, std::string> decode_arg(const Json& value);

template <>
Result<std::string, std::string> decode_arg<std::string>(const Json& value);

}  // namespace brivo::commands
