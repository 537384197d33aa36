// The generated tables must answer exactly as ICU does, since the Windows build sorts
// media names and reads JSON5 with them.

#include <gtest/gtest.h>
#include <unicode/utf8.h>

#include <string>

#include "common/utf8.hpp"
#include "unicode/tables.hpp"
#include "unicode/unicode.hpp"

namespace brivo::unicode {
namespace {

bool is_scalar(char32_t c) { return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF); }

std::string as_utf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) utf8::append(out, c);
    return out;
}

TEST(UnicodeTables, CategoriesAndWhiteSpaceMatchIcuForEveryCodePoint) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        ASSERT_EQ(tables::category(c), category(c)) << std::hex << static_cast<unsigned>(c);
        ASSERT_EQ(tables::is_white_space(c), is_white_space(c)) << std::hex << static_cast<unsigned>(c);
    }
}

TEST(UnicodeTables, LowerCaseMatchesIcuForEveryCodePointAndSigmaContext) {
    // Each code point alone, then around a capital sigma, whose lower case depends on
    // the cased letters before and after it.
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (!is_scalar(c)) continue;
        for (std::u32string text : {std::u32string{c}, std::u32string{U'A', c, U'Σ'}, std::u32string{U'A', U'Σ', c},
                                    std::u32string{c, U'Σ'}, std::u32string{U'A', U'Σ', c, U'b'}}) {
            const std::string utf8 = as_utf8(text);
            std::string expected, actual;
            append_lower_case(expected, utf8);
            tables::append_lower_case(actual, utf8);
            ASSERT_EQ(actual, expected) << std::hex << static_cast<unsigned>(c) << " in " << utf8;
        }
    }
}

TEST(UnicodeTables, FinalSigmaAndExpansions) {
    const struct {
        std::string text, lower;
    } cases[] = {
        {"ΟΔΟΣ", "οδος"}, {"ΟΔΟΣ.", "οδος."}, {"Σ", "σ"}, {"ΣΑ", "σα"}, {"Α'Σ'", "α'ς'"}, {"İ", "i̇"}, {"ǅ", "ǆ"},
    };
    for (const auto& test : cases) {
        std::string lower;
        tables::append_lower_case(lower, test.text);
        EXPECT_EQ(lower, test.lower) << test.text;
    }
}

TEST(Utf8, NextMatchesIcuOnEveryShortSequence) {
    // Every sequence of up to three bytes, and four-byte ones with a varied lead, must
    // decode and skip exactly as ICU's U8_NEXT does.
    auto compare = [](const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size();) {
            std::int32_t icu_index = static_cast<std::int32_t>(i);
            UChar32 expected;
            U8_NEXT(bytes.data(), icu_index, static_cast<std::int32_t>(bytes.size()), expected);
            const std::int32_t actual = utf8::next(bytes, i);
            if (actual != (expected < 0 ? -1 : expected) || i != static_cast<std::size_t>(icu_index)) return false;
        }
        return true;
    };
    for (unsigned a = 0; a < 256; ++a) {
        for (unsigned b = 0; b < 256; ++b) {
            ASSERT_TRUE(compare(std::string{char(a), char(b)})) << a << " " << b;
            for (unsigned c = 0; c < 256; c += (a >= 0xE0 ? 1 : 85)) {
                ASSERT_TRUE(compare(std::string{char(a), char(b), char(c)})) << a << " " << b << " " << c;
            }
        }
    }
    for (unsigned a = 0xF0; a <= 0xF5; ++a)
        for (unsigned b = 0x7F; b <= 0xC0; ++b)
            for (unsigned c = 0x7F; c <= 0xC0; c += 3)
                for (unsigned d = 0x7F; d <= 0xC0; d += 5) ASSERT_TRUE(compare(std::string{char(a), char(b), char(c), char(d)}));
}

}  // namespace
}  // namespace brivo::unicode
