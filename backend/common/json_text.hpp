#pragma once

// JSON text written directly, for answers too large to be worth a tree: the bytes are those
// of nlohmann's dump() of the same values, at a fraction of the cost and memory.

#include <string>
#include <string_view>

namespace brivo {

// `text` as a JSON string: quotes, backslashes and control characters escaped, the rest,
// UTF-8 included, as it stands. The text must be valid UTF-8, as dump() requires.
inline void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text.substr(run, i - run));
        run = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default: {
                static constexpr char digits[] = "0123456789abcdef";
                out += "\\u00";
                out += digits[c >> 4];
                out += digits[c & 0xF];
            }
        }
    }
    out.append(text.substr(run));
    out += '"';
}

}  // namespace brivo
