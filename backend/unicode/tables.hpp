#pragma once

// Unicode data generated from ICU by tables_tool.cpp, for builds without ICU. The
// Linux build checks these answers against ICU's for every code point.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "unicode/unicode.hpp"

namespace brivo::unicode::tables {

// A run of code points sharing a value, from `start` up to the next run's start.
struct Run {
    char32_t start;
    std::uint8_t value;
};

// Case classes for the Final_Sigma rule. A code point that is both cased and
// case-ignorable counts as ignorable, as ICU's context walk treats it.
enum CaseClass : std::uint8_t { kNotCased = 0, kCased = 1, kCaseIgnorable = 2 };

struct LowerMapping {
    char32_t from;
    char32_t to;
};

struct LowerExpansion {
    char32_t from;
    const char* utf8;  // the whole lower-case form when it is more than one code point
};

extern const Run kCategoryRuns[];
extern const std::size_t kCategoryRunCount;
extern const Run kCaseRuns[];
extern const std::size_t kCaseRunCount;
extern const char32_t kWhiteSpace[];
extern const std::size_t kWhiteSpaceCount;
extern const LowerMapping kLowerMappings[];
extern const std::size_t kLowerMappingCount;
extern const LowerExpansion kLowerExpansions[];
extern const std::size_t kLowerExpansionCount;

// The same answers as the functions of unicode.hpp, read from the tables above.
Category category(char32_t c);
bool is_white_space(char32_t c);
void append_lower_case(std::string& out, std::string_view utf8);

}  // namespace brivo::unicode::tables
