#pragma once

// The few Unicode facts the back end needs: general categories (JSON5 identifiers and
// spaces), White_Space, and the full lower-case mapping of the root locale. The Linux
// build asks ICU; the Windows build, which has no ICU, uses tables generated from the
// same ICU at build time, so both answer alike.

#include <cstdint>
#include <string>
#include <string_view>

namespace brivo::unicode {

// The general categories that some rule here names; every other category is `other`.
enum class Category : std::uint8_t {
    other,
    uppercase_letter,
    lowercase_letter,
    titlecase_letter,
    modifier_letter,
    other_letter,
    letter_number,
    nonspacing_mark,
    spacing_mark,
    decimal_number,
    connector_punctuation,
    space_separator,
};

Category category(char32_t c);

// The White_Space property.
bool is_white_space(char32_t c);

// Appends `utf8` (well-formed) lower-cased with the full mapping and the Final_Sigma
// context rule, as the root locale does it (U+0130 becomes two code points).
void append_lower_case(std::string& out, std::string_view utf8);

}  // namespace brivo::unicode
