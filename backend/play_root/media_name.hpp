#pragma once

#include <string>
#include <string_view>

namespace brivo::play_root {

bool is_ascii(std::string_view text);

// Appends `bytes` with every ill-formed UTF-8 sequence replaced by U+FFFD; false when
// there was one to replace.
bool append_valid_utf8(std::string& out, std::string_view bytes);
std::string to_valid_utf8(std::string_view bytes);

// Appends the full Unicode lower-case mapping (root locale, context rules such as the
// final sigma included) of a valid UTF-8 text.
void append_lower_case_key(std::string& out, std::string_view utf8);
std::string lower_case_key(std::string_view utf8);

}  // namespace brivo::play_root
