// The Unicode functions for builds without ICU (Windows).

#include "unicode/tables.hpp"

namespace brivo::unicode {

Category category(char32_t c) { return tables::category(c); }
bool is_white_space(char32_t c) { return tables::is_white_space(c); }
void append_lower_case(std::string& out, std::string_view utf8) { tables::append_lower_case(out, utf8); }

}  // namespace brivo::unicode
