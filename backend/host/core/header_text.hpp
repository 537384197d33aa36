#pragma once

// The text rules of HTTP header fields and URLs, for the media service and the servers in
// front of it.

#include <algorithm>
#include <optional>
#include <string>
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

// "%XX" decoded; nothing when an escape is malformed.
inline std::optional<std::string> percent_decode(std::string_view encoded) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string decoded;
    decoded.reserve(encoded.size());
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            decoded += encoded[i];
            continue;
        }
        if (i + 2 >= encoded.size()) return std::nullopt;
        int high = hex(encoded[i + 1]);
        int low = hex(encoded[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

}  // namespace brivo::host
