#pragma once

// ICU's general category mapped onto ours. Header-only: the Windows build compiles the
// table generator on its own for the build machine, outside the CMake targets.

#include <unicode/uchar.h>

#include "unicode/unicode.hpp"

namespace brivo::unicode {

inline Category category_from_icu(UChar32 c) {
    switch (u_charType(c)) {
        case U_UPPERCASE_LETTER: return Category::uppercase_letter;
        case U_LOWERCASE_LETTER: return Category::lowercase_letter;
        case U_TITLECASE_LETTER: return Category::titlecase_letter;
        case U_MODIFIER_LETTER: return Category::modifier_letter;
        case U_OTHER_LETTER: return Category::other_letter;
        case U_LETTER_NUMBER: return Category::letter_number;
        case U_NON_SPACING_MARK: return Category::nonspacing_mark;
        case U_COMBINING_SPACING_MARK: return Category::spacing_mark;
        case U_DECIMAL_DIGIT_NUMBER: return Category::decimal_number;
        case U_CONNECTOR_PUNCTUATION: return Category::connector_punctuation;
        case U_SPACE_SEPARATOR: return Category::space_separator;
        default: return Category::other;
    }
}

}  // namespace brivo::unicode
