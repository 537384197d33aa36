#pragma once

// The text rules of HTTP header fields, for the media service and the servers in front of it.

#include <algorithm>
#include <string_view>

namespace brivo::host {

// Header names, tokens and file extensions compare in ASCII alone: the desktop host runs
// under the user's locale, whose case rules (a Turkish dotless i) must not apply.
inline bool iequals(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// Without the optional white space (spaces and tabs) around a field value or a list element.
inline std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace brivo::host
