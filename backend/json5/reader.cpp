/*
 * Implements the pull reader declared in the header: the constructor checks the UTF-8 once, then
 * each public call skips white space and comments, looks at the next character and moves `pos_`
 * over one token. The first error is recorded by `fail_at`, which works out its line and column by
 * rescanning from the start; `failed_` then makes every later call return false. Unescaped strings
 * and keys are handed out as views into the text, and escaped ones are decoded into `key_buffer_`
 * or `scratch_`. `skip_value` keeps its own stack in `open_containers_`, and `check_document`
 * pairs it with `finish` to validate a whole document.
 */
#include "json5/reader.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "common/utf8.hpp"
#include "unicode/unicode.hpp"

namespace brivo::json5 {

namespace {

// Both count as line terminators for error positions and for ending line comments; their UTF-8
// forms are E2 80 A8 and E2 80 A9, which `skip_space` matches byte by byte.
constexpr std::uint32_t kLineSeparator = 0x2028;
constexpr std::uint32_t kParagraphSeparator = 0x2029;

// The code point at `pos` and its length in bytes. The reader checks its whole text on
// entry, so every sequence here is well-formed.
std::uint32_t decode_at(std::string_view text, std::size_t pos, std::size_t& length) {
    // The length is however far `utf8::next` moved `end` past `pos`.
    std::size_t end = pos;
    const auto cp = static_cast<std::uint32_t>(utf8::next(text, end));
    length = end - pos;
    return cp;
}

// Returns -1 for any character that is not a hex digit, which callers test as the failure
// sentinel; 'c' gives 12.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The listed code points are answered without a category lookup; beyond them, only non-ASCII
// characters of category space_separator count, so any other ASCII character is never space.
bool is_space(std::uint32_t cp) {
    switch (cp) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
        case 0xA0: case kLineSeparator: case kParagraphSeparator: case 0xFEFF:
            return true;
        default:
            return cp > 0x7F && unicode::category(cp) == unicode::Category::space_separator;
    }
}

// ASCII is decided by ranges; beyond it, any letter category or letter_number may start a key.
bool is_identifier_start(std::uint32_t cp) {
    if (cp < 0x80) return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || cp == '$' || cp == '_';
    using unicode::Category;
    switch (unicode::category(cp)) {
        case Category::uppercase_letter: case Category::lowercase_letter: case Category::titlecase_letter:
        case Category::modifier_letter: case Category::other_letter: case Category::letter_number:
            return true;
        default:
            return false;
    }
}

// Parts add ASCII digits, U+200C and U+200D, marks, decimal numbers and connector punctuation, so
// `a1` is a valid key while `1a` is not.
bool is_identifier_part(std::uint32_t cp) {
    if (is_identifier_start(cp)) return true;
    if (cp < 0x80) return cp >= '0' && cp <= '9';
    if (cp == 0x200C || cp == 0x200D) return true;
    using unicode::Category;
    switch (unicode::category(cp)) {
        case Category::nonspacing_mark: case Category::spacing_mark:
        case Category::decimal_number: case Category::connector_punctuation:
            return true;
        default:
            return false;
    }
}

// The character for an error message; control characters are spelled out so that the
// message stays readable.
std::string describe_character(std::uint32_t cp) {
    std::string text;
    // For example 0x0A gives "U+000A": the high nibble 0 picks '0' and the low nibble 10 picks
    // 'A'.
    if (cp < 0x20 || cp == 0x7F) {
        static constexpr char digits[] = "0123456789ABCDEF";
        text = "U+00";
        text += digits[cp >> 4];
        text += digits[cp & 0xF];
        return text;
    }
    // Other characters are shown in backticks, such as "`x`".
    utf8::append(text, cp);
    return "`" + text + "`";
}

}  // namespace

std::string Error::text() const {
    if (line == 0) return message;
    return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

Reader::Reader(std::string_view text) : text_(text) {
    // Setting the error here makes every later call return false, so `decode_at` never meets an
    // ill-formed sequence.
    if (const std::size_t bad = utf8::find_ill_formed(text_); bad != std::string_view::npos)
        fail_at(bad, "invalid UTF-8");
}

bool Reader::fail_at(std::size_t offset, std::string message) {
    // Only the first error is kept; later failures return false without overwriting it.
    if (failed_) return false;
    failed_ = true;
    // Positions are worked out only here, so reading pays nothing for them.
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset && i < size();) {
        std::size_t length = 1;
        const std::uint32_t cp = decode_at(text_, i, length);
        i += length;
        if (cp == '\r' && i < size() && text_[i] == '\n') continue;  // CRLF is one line break
        if (cp == '\n' || cp == '\r' || cp == kLineSeparator || cp == kParagraphSeparator) {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    error_ = Error{std::move(message), line, column};
    return false;
}

bool Reader::fail_without_position(std::string message) {
    if (failed_) return false;
    failed_ = true;
    error_ = Error{std::move(message), 0, 0};
    return false;
}

bool Reader::unexpected_here() {
    // At the end of the text nothing is decoded; the message names the end instead.
    if (pos_ >= size()) return fail_here("unexpected end of input");
    std::size_t length = 1;
    return fail_here("unexpected character " + describe_character(decode_at(text_, pos_, length)));
}

// Returns false only on an earlier error or an unterminated block comment; true leaves `pos_` at a
// character that is not space, or at the end. ASCII is tested byte by byte; other characters are
// decoded, so U+00A0 advances `pos_` by two bytes.
bool Reader::skip_space() {
    if (failed_) return false;
    while (pos_ < size()) {
        const unsigned char c = static_cast<unsigned char>(text_[pos_]);
        switch (c) {
            case ' ': case '\t': case '\n': case '\r': case '\v': case '\f':
                ++pos_;
                continue;
            case '/':
                if (pos_ + 1 < size() && text_[pos_ + 1] == '/') {
                    pos_ += 2;
                    // A line comment ends at any line terminator, U+2028 and U+2029 included.
                    while (pos_ < size()) {
                        const char d = text_[pos_];
                        if (d == '\n' || d == '\r') break;
                        // Stops before the terminator; the outer loop then consumes it as white
                        // space.
                        if (d == '\xE2' && pos_ + 2 < size() && text_[pos_ + 1] == '\x80' &&
                            (text_[pos_ + 2] == '\xA8' || text_[pos_ + 2] == '\xA9'))
                            break;
                        ++pos_;
                    }
                    continue;
                }
                if (pos_ + 1 < size() && text_[pos_ + 1] == '*') {
                    const std::size_t end = text_.find("*/", pos_ + 2);
                    if (end == std::string_view::npos) return fail_here("unterminated block comment");
                    pos_ = end + 2;
                    continue;
                }
                // A lone '/' is not a comment; it is left for the caller to report.
                return true;
            default:
                if (c < 0x80) return true;
                std::size_t length = 1;
                if (!is_space(decode_at(text_, pos_, length))) return true;
                pos_ += length;
        }
    }
    return true;
}

// Any error from skipping is left in the reader; the offset is returned regardless.
std::size_t Reader::value_offset() {
    skip_space();
    return pos_;
}

// Decides from the first character only, consuming only the white space before it: 't' and 'f'
// both mean boolean, and '.', 'I' and 'N' cover ".5", "Infinity" and "NaN". The full spelling is
// checked by the later read.
bool Reader::peek(Kind& kind) {
    if (!skip_space()) return false;
    if (pos_ >= size()) return unexpected_here();
    switch (text_[pos_]) {
        case '{': kind = Kind::object; return true;
        case '[': kind = Kind::array; return true;
        case '"': case '\'': kind = Kind::string; return true;
        case 't': case 'f': kind = Kind::boolean; return true;
        case 'n': kind = Kind::null; return true;
        case '+': case '-': case '.': case 'I': case 'N':
        case '0': case '1': case '2': case '3': case '4':
        case '5': case '6': case '7': case '8': case '9':
            kind = Kind::number;
            return true;
        default:
            return unexpected_here();
    }
}

// `expect_first_` lets the following `next_entry` accept the first entry without a comma, or an
// immediate closing bracket as an empty container. One flag serves all levels because the caller's
// next call after a `begin_*` must be that container's `next_*`, which clears it.
bool Reader::begin_container(char open) {
    if (!skip_space()) return false;
    if (pos_ >= size() || text_[pos_] != open) return unexpected_here();
    ++pos_;
    expect_first_ = true;
    return true;
}

bool Reader::begin_object() { return begin_container('{'); }

bool Reader::begin_array() { return begin_container('['); }

// For "[1,]": the first call sees '1' with `first` set and returns true; the next call passes ','
// and then meets ']' as a trailing comma, so it returns false. For "[,1]" the first call returns
// true and the value read then fails at ','.
bool Reader::next_entry(char close) {
    if (!skip_space()) return false;
    if (pos_ >= size()) return unexpected_here();
    const bool first = std::exchange(expect_first_, false);
    if (text_[pos_] == close) {
        ++pos_;
        // Returning false with `failed_` unset is how callers tell the end from an error.
        return false;
    }
    if (first) return true;
    if (text_[pos_] != ',') return fail_here(std::string("expected `,` or `") + close + '`');
    ++pos_;
    if (!skip_space()) return false;
    if (pos_ < size() && text_[pos_] == close) {  // trailing comma
        ++pos_;
        return false;
    }
    return true;
}

bool Reader::next_member(std::string_view& key) {
    if (!next_entry('}')) return false;
    if (pos_ >= size()) return unexpected_here();
    if (text_[pos_] == '"' || text_[pos_] == '\'') {
        // A quoted key is decoded into `key_buffer_` only when escaped; otherwise `key` points
        // into the text.
        if (!parse_string(key_buffer_, &key)) return false;
    } else if (!parse_identifier(key)) {
        return false;
    }
    if (!skip_space()) return false;
    if (pos_ >= size()) return unexpected_here();
    if (text_[pos_] != ':') return fail_here("expected `:`");
    ++pos_;
    return true;
}

bool Reader::next_element() { return next_entry(']'); }

// Fails at the first differing character, so "nul" at the end of the text reports the end of
// input. Whatever follows the literal is left for the next call.
bool Reader::expect_literal(std::string_view literal) {
    for (std::size_t i = 0; i < literal.size(); ++i) {
        if (pos_ >= size() || text_[pos_] != literal[i]) return unexpected_here();
        ++pos_;
    }
    return true;
}

bool Reader::read_null() {
    if (!skip_space()) return false;
    return expect_literal("null");
}

bool Reader::read_bool(bool& value) {
    if (!skip_space()) return false;
    // Anything other than 't' is read as false, so a mismatch such as "xyz" fails inside
    // `expect_literal("false")`.
    if (pos_ < size() && text_[pos_] == 't') {
        value = true;
        return expect_literal("true");
    }
    value = false;
    return expect_literal("false");
}

bool Reader::read_number(Number& value) {
    if (!skip_space()) return false;
    return parse_number(value);
}

bool Reader::read_string(std::string& value) {
    if (!skip_space()) return false;
    if (pos_ >= size() || (text_[pos_] != '"' && text_[pos_] != '\'')) return unexpected_here();
    return parse_string(value, nullptr);
}

// Expects `pos_` at the value's first character. Handles an optional sign, then Infinity or NaN,
// then hex, then decimal.
bool Reader::parse_number(Number& out) {
    const std::size_t start = pos_;
    bool negative = false;
    if (pos_ < size() && (text_[pos_] == '+' || text_[pos_] == '-')) {
        negative = text_[pos_] == '-';
        ++pos_;
    }
    if (pos_ >= size()) return unexpected_here();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // Resetting clears any `exact_integer` or `beyond_double` left in the caller's record.
    out = Number{};
    if (text_[pos_] == 'I') {
        if (!expect_literal("Infinity")) return false;
        out.value = negative ? -kInfinity : kInfinity;
        return true;
    }
    if (text_[pos_] == 'N') {
        if (!expect_literal("NaN")) return false;
        out.value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }

    // 2^63 is the magnitude of the smallest int64, so a negative literal may reach it and a
    // positive one must stay below it.
    constexpr std::uint64_t kMagnitudeOfMin = std::uint64_t{1} << 63;
    const auto set_integer = [&](std::uint64_t magnitude) {
        // Subtracting from 0 in unsigned arithmetic wraps to the two's-complement bits, so
        // -9223372036854775808 becomes INT64_MIN exactly. "-0" gives `exact_integer` 0 and `value`
        // -0.0.
        if (negative ? magnitude <= kMagnitudeOfMin : magnitude < kMagnitudeOfMin) {
            out.exact_integer = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
        }
        const double value = static_cast<double>(magnitude);
        out.value = negative ? -value : value;
    };

    // "0x" with no digits after it fails at the character after the 'x'.
    if (text_[pos_] == '0' && pos_ + 1 < size() && (text_[pos_ + 1] == 'x' || text_[pos_ + 1] == 'X')) {
        pos_ += 2;
        const std::size_t digits_start = pos_;
        std::uint64_t magnitude = 0;
        bool wide = false;
        double approximate = 0.0;
        for (int digit; pos_ < size() && (digit = hex_value(text_[pos_])) >= 0; ++pos_) {
            // Once the top four bits are occupied, another shift would overflow, so `magnitude` is
            // ignored from then on and the double accumulated alongside it is used. Leading zeros
            // never set this; seventeen 'F' digits do, giving about 2^68.
            if (magnitude >> 60) wide = true;
            magnitude = (magnitude << 4) | static_cast<std::uint64_t>(digit);
            approximate = approximate * 16.0 + digit;
        }
        if (pos_ == digits_start) return unexpected_here();
        if (!wide) {
            set_integer(magnitude);
        } else {
            out.value = negative ? -approximate : approximate;
            out.beyond_double = std::isinf(approximate);
        }
        return true;
    }

    const std::size_t digits_start = pos_;
    std::size_t integer_digits = 0, fraction_digits = 0;
    bool integral = true;
    if (text_[pos_] == '0') {
        ++pos_;
        integer_digits = 1;
        // "0", "0.5" and "0e3" pass, while "01" fails at the number's start, sign included.
        if (pos_ < size() && is_digit(text_[pos_])) return fail_at(start, "leading zeros are not allowed in a number");
    } else {
        while (pos_ < size() && is_digit(text_[pos_])) ++pos_, ++integer_digits;
    }
    if (pos_ < size() && text_[pos_] == '.') {
        integral = false;
        ++pos_;
        while (pos_ < size() && is_digit(text_[pos_])) ++pos_, ++fraction_digits;
    }
    // "." and "+." fail here, while ".5" and "5." are accepted.
    if (integer_digits + fraction_digits == 0) return fail_at(start, "invalid number");
    long long exponent = 0;
    if (pos_ < size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
        integral = false;
        ++pos_;
        bool exponent_negative = false;
        if (pos_ < size() && (text_[pos_] == '+' || text_[pos_] == '-')) exponent_negative = text_[pos_++] == '-';
        if (pos_ >= size() || !is_digit(text_[pos_])) return unexpected_here();
        for (; pos_ < size() && is_digit(text_[pos_]); ++pos_) {
            // Accumulation stops once the exponent reaches 10^9, so it cannot overflow; it is used
            // only to classify an out-of-range result below, and `from_chars` still reads every
            // digit.
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (text_[pos_] - '0');
        }
        if (exponent_negative) exponent = -exponent;
    }
    // The span starts after the sign, so the magnitude is parsed unsigned and the sign is applied
    // afterwards.
    const char* first = text_.data() + digits_start;
    const char* last = text_.data() + pos_;
    if (integral) {
        std::uint64_t magnitude = 0;
        // Integer literals are tried as uint64 first; one beyond 2^64 - 1, such as
        // 18446744073709551616, falls through to the double parse and gets no `exact_integer`.
        if (std::from_chars(first, last, magnitude).ec == std::errc{}) {
            set_integer(magnitude);
            return true;
        }
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    // The position of the first nonzero digit gives its power of ten. For "1e400": index 0 with
    // one integer digit gives 0, and 0 + 400 >= 0 means infinity. For "0.001e-400": '1' is at
    // index 4, giving -(4 - 1) = -3, and -403 < 0 means zero.
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: tell them apart by the decimal exponent of
        // the first significant digit.
        long long magnitude_exponent = 0;
        for (const char* p = first; p < last && *p != 'e' && *p != 'E'; ++p) {
            if (*p == '.' || *p == '0') continue;
            const std::size_t index = static_cast<std::size_t>(p - first);
            magnitude_exponent = index < integer_digits ? static_cast<long long>(integer_digits - index - 1)
                                                        : -static_cast<long long>(index - integer_digits);
            break;
        }
        if (magnitude_exponent + exponent >= 0) {
            value = kInfinity;
            out.beyond_double = true;
        } else {
            // Underflow yields zero and leaves `beyond_double` false.
            value = 0.0;
        }
    } else if (ec != std::errc{} || end != last) {
        return fail_at(start, "invalid number");
    }
    out.value = negative ? -value : value;
    return true;
}

namespace {

// Reads the four hex digits after "\u" at `pos`; nothing when they are not there.
std::optional<std::uint32_t> hex4(std::string_view text, std::size_t pos) {
    // Checked first so that the loop never reads past the text.
    if (pos + 4 > text.size()) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const int digit = hex_value(text[pos + i]);
        if (digit < 0) return std::nullopt;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

struct UnicodeEscape {
    std::uint32_t code_point = 0;
    std::size_t length = 0;       // 6, or 12 for a surrogate pair written as two escapes
    const char* error = nullptr;  // set when the escape is malformed
};

// Decodes "\uXXXX" starting at the backslash at `at`; a high surrogate must be followed by
// the escape of a low one, and the two make one code point.
UnicodeEscape unicode_escape(std::string_view text, std::size_t at) {
    auto unit = hex4(text, at + 2);
    if (!unit) return {0, 0, "invalid unicode escape"};
    const std::uint32_t cp = *unit;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
        auto low = (at + 7 < text.size() && text[at + 6] == '\\' && text[at + 7] == 'u') ? hex4(text, at + 8)
                                                                                          : std::nullopt;
        if (!low || *low < 0xDC00 || *low > 0xDFFF) return {0, 0, "lone surrogate in unicode escape"};
        return {0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00), 12, nullptr};
    }
    // A low surrogate with no high one before it is refused, as is a high one not followed by an
    // escaped low one.
    if (cp >= 0xDC00 && cp <= 0xDFFF) return {0, 0, "lone surrogate in unicode escape"};
    return {cp, 6, nullptr};
}

}  // namespace

bool Reader::parse_identifier(std::string_view& key) {
    const std::size_t start = pos_;
    bool escaped = false;
    bool first = true;
    while (pos_ < size()) {
        std::uint32_t cp;
        std::size_t length = 1;
        const std::size_t at = pos_;
        if (text_[pos_] == '\\') {
            if (pos_ + 1 >= size() || text_[pos_ + 1] != 'u') return fail_here("invalid escape in key");
            const UnicodeEscape escape = unicode_escape(text_, pos_);
            if (escape.error) return fail_here(escape.error);
            cp = escape.code_point;
            length = escape.length;
            if (!(first ? is_identifier_start(cp) : is_identifier_part(cp))) return fail_here("invalid character in key");
            if (!escaped) key_buffer_.assign(text_.substr(start, at - start));
            escaped = true;
            utf8::append(key_buffer_, cp);
        } else {
            cp = decode_at(text_, pos_, length);
            if (!(first ? is_identifier_start(cp) : is_identifier_part(cp))) break;
            if (escaped) key_buffer_.append(text_.substr(pos_, length));
        }
        pos_ += length;
        first = false;
    }
    // No key characters at all means the next character is reported as unexpected.
    if (pos_ == start) return unexpected_here();
    key = escaped ? std::string_view(key_buffer_) : text_.substr(start, pos_ - start);
    return true;
}

// Expects `pos_` at the opening quote; the other kind of quote is an ordinary character inside.
// With `view` and no escapes, `buffer` is left untouched; after an escape, the view refers to
// `buffer`.
bool Reader::parse_string(std::string& buffer, std::string_view* view) {
    const char quote = text_[pos_++];
    const std::size_t start = pos_;
    // Fast path: no escapes, so the text can be used as it stands.
    while (pos_ < size()) {
        const char c = text_[pos_];
        if (c == quote) {
            if (view) {
                *view = text_.substr(start, pos_ - start);
            } else {
                buffer.assign(text_.substr(start, pos_ - start));
            }
            ++pos_;
            return true;
        }
        // Stopping at raw line breaks hands them to the slow path, which reports "line break in
        // string".
        if (c == '\\' || c == '\n' || c == '\r') break;
        ++pos_;
    }
    buffer.assign(text_.substr(start, pos_ - start));
    for (;;) {
        if (pos_ >= size()) return fail_here("unterminated string");
        char c = text_[pos_];
        if (c == quote) {
            ++pos_;
            break;
        }
        if (c == '\n' || c == '\r') return fail_here("line break in string");
        if (c != '\\') {
            const std::size_t run = pos_;
            // Plain runs are copied as blocks rather than character by character.
            while (pos_ < size() && text_[pos_] != quote && text_[pos_] != '\\' && text_[pos_] != '\n' &&
                   text_[pos_] != '\r')
                ++pos_;
            buffer.append(text_.substr(run, pos_ - run));
            continue;
        }
        const std::size_t escape_at = pos_++;
        if (pos_ >= size()) return fail_here("unterminated string");
        c = text_[pos_];
        switch (c) {
            case 'b': buffer += '\b'; ++pos_; break;
            case 'f': buffer += '\f'; ++pos_; break;
            case 'n': buffer += '\n'; ++pos_; break;
            case 'r': buffer += '\r'; ++pos_; break;
            case 't': buffer += '\t'; ++pos_; break;
            case 'v': buffer += '\v'; ++pos_; break;
            // "\0" is accepted only when no digit follows, so "\01" is refused and no octal form
            // exists.
            case '0':
                ++pos_;
                if (pos_ < size() && is_digit(text_[pos_])) return fail_at(escape_at, "invalid escape");
                buffer += '\0';
                break;
            case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
                return fail_at(escape_at, "invalid escape");
            case 'x': {
                const int high = pos_ + 1 < size() ? hex_value(text_[pos_ + 1]) : -1;
                const int low = pos_ + 2 < size() ? hex_value(text_[pos_ + 2]) : -1;
                if (high < 0 || low < 0) return fail_at(escape_at, "invalid hexadecimal escape");
                // "\xHH" names a code point from U+0000 to U+00FF and is stored as UTF-8, so
                // "\xE9" becomes the two bytes C3 A9.
                utf8::append(buffer, static_cast<std::uint32_t>(high * 16 + low));
                pos_ += 3;
                break;
            }
            case 'u': {
                const UnicodeEscape escape = unicode_escape(text_, escape_at);
                if (escape.error) return fail_at(escape_at, escape.error);
                utf8::append(buffer, escape.code_point);
                // The escape's length counts from the backslash, so the new position is taken from
                // `escape_at`.
                pos_ = escape_at + escape.length;
                break;
            }
            case '\n':  // line continuations stand for nothing
                ++pos_;
                break;
            // CRLF after a backslash is one line continuation.
            case '\r':
                ++pos_;
                if (pos_ < size() && text_[pos_] == '\n') ++pos_;
                break;
            default: {
                // Any other escaped character stands for itself.
                std::size_t length = 1;
                const std::uint32_t cp = decode_at(text_, pos_, length);
                // Escaped U+2028 and U+2029 are line continuations and vanish; any other
                // character, such as "\q" or "\'", stands for itself.
                if (cp != kLineSeparator && cp != kParagraphSeparator) buffer.append(text_.substr(pos_, length));
                pos_ += length;
            }
        }
    }
    if (view) *view = buffer;
    return true;
}

// `base` is the stack depth on entry, so only containers opened by this call are closed. For
// "[[1]]": both arrays are pushed, 1 is read, then the inner and outer `next_element` calls each
// meet ']', and two pops bring the depth back to `base`.
bool Reader::skip_value() {
    const std::size_t base = open_containers_.size();
    std::string_view ignored;
    for (;;) {
        Kind kind;
        bool ok = peek(kind);
        if (ok) {
            switch (kind) {
                case Kind::object:
                    ok = begin_object();
                    // Pushed even when `begin_object` failed; the cleanup below removes it.
                    open_containers_.push_back('{');
                    break;
                case Kind::array:
                    ok = begin_array();
                    open_containers_.push_back('[');
                    break;
                case Kind::string:
                    ok = parse_string(scratch_, &ignored);
                    break;
                case Kind::number: {
                    Number number;
                    ok = parse_number(number);
                    break;
                }
                case Kind::boolean:
                    // `peek` has just seen 't' or 'f' at `pos_`, so the choice is safe to make
                    // from that one character.
                    ok = expect_literal(text_[pos_] == 't' ? "true" : "false");
                    break;
                case Kind::null:
                    ok = expect_literal("null");
                    break;
            }
        }
        // Close every container that ends here, until one has a further value to read.
        while (ok) {
            if (open_containers_.size() == base) return true;
            const bool more = open_containers_.back() == '{' ? next_member(ignored) : next_element();
            if (more) break;
            // `next_member` and `next_element` return false both at the end and on error;
            // `failed_` tells which.
            if (failed_) ok = false;
            else open_containers_.pop_back();
        }
        if (!ok) {
            // Dropping this call's entries keeps the stack at the depth it had on entry.
            open_containers_.resize(base);
            return false;
        }
    }
}

// Returns true only when nothing but white space and comments remains.
bool Reader::finish() {
    if (!skip_space()) return false;
    if (pos_ < size()) {
        std::size_t length = 1;
        return fail_here("unexpected character " + describe_character(decode_at(text_, pos_, length)) +
                         " after the document");
    }
    return true;
}

// `skip_value` reads exactly one value and `finish` refuses anything after it; a UTF-8 error from
// the constructor makes `skip_value` fail at once. The error is copied out because the reader is
// local.
std::optional<Error> check_document(std::string_view text) {
    Reader reader(text);
    if (reader.skip_value() && reader.finish()) return std::nullopt;
    return reader.error();
}

}  // namespace brivo::json5
