#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace brivo::utf8 {

inline constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The code point at `i`, advancing `i` past it; -1 for an ill-formed sequence, advancing
// past its maximal subpart (the longest start of a well-formed sequence, at least one
// byte), which yields one U+FFFD per subpart as Unicode recommends. Surrogates, overlong
// forms and values above U+10FFFF are ill-formed.
inline std::int32_t next(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned lead = byte(i++);
    if (lead < 0x80) return static_cast<std::int32_t>(lead);
    int trail;
    unsigned low = 0x80, high = 0xBF;  // the range allowed for the first trailing byte
    std::uint32_t c;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail = 2;
        c = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail = 3;
        c = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return -1;
    }
    for (int k = 0; k < trail; ++k) {
        if (i >= text.size()) return -1;
        const unsigned next_byte = byte(i);
        if (next_byte < low || next_byte > high) return -1;
        c = (c << 6) | (next_byte & 0x3F);
        ++i;
        low = 0x80;
        high = 0xBF;
    }
    return static_cast<std::int32_t>(c);
}

// The offset of the first ill-formed sequence in `text`, or npos when it is all well-formed.
inline std::size_t find_ill_formed(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        // Most text is ASCII: test eight bytes at a time.
        if (i + 8 <= text.size()) {
            std::uint64_t block;
            std::memcpy(&block, text.data() + i, 8);
            if ((block & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const std::size_t start = i;
        if (next(text, i) < 0) return start;
    }
    return std::string_view::npos;
}

// Appends the UTF-8 form of a code point (a scalar value: no surrogates).
inline void append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace brivo::utf8
