/*
 * Repairs and case-folds media names. Each function has an all-ASCII fast path that copies the
 * bytes or folds A to Z directly, and falls back to UTF-8 decoding or the Unicode lower-case
 * mapping only when some byte is 0x80 or above.
 */
#include "play_root/media_name.hpp"

#include "common/utf8.hpp"
#include "unicode/unicode.hpp"

namespace brivo::play_root {

bool is_ascii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

bool append_valid_utf8(std::string& out, std::string_view bytes) {
    if (is_ascii(bytes)) {
        out += bytes;
        return true;
    }
    bool valid = true;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t start = i;
        // The loop depends on utf8::next moving i forward on failure as well as success. A
        // well-formed sequence is copied byte for byte from start to i.
        if (utf8::next(bytes, i) < 0) {
            out += utf8::kReplacement;
            valid = false;
        } else {
            out.append(bytes.substr(start, i - start));
        }
    }
    return valid;
}

std::string to_valid_utf8(std::string_view bytes) {
    std::string out;
    append_valid_utf8(out, bytes);
    return out;
}

void append_lower_case_key(std::string& out, std::string_view utf8) {
    if (is_ascii(utf8)) {
        for (char c : utf8) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        return;
    }
    unicode::append_lower_case(out, utf8);
}

std::string lower_case_key(std::string_view utf8) {
    std::string key;
    append_lower_case_key(key, utf8);
    return key;
}

}  // namespace brivo::play_root
