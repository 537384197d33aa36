/*
 * Answers the Unicode queries from generated tables. Category and case class come from binary
 * search over runs sorted by start, and white space from binary search of a sorted list.
 * Lower-casing walks the UTF-8 one code point at a time and tries, in order, ASCII folding, the
 * Final_Sigma rule for U+03A3, the sorted one-to-one table, then a linear scan of multi-code-point
 * expansions.
 */
#include <algorithm>

#include "common/utf8.hpp"
#include "unicode/tables.hpp"

namespace brivo::unicode::tables {

namespace {

// upper_bound finds the first run starting after c, and the run before it holds c. For runs
// starting at 0x41 and 0x5B, c = 0x50 lands on the 0x41 run. A c below the first start gives 0.
std::uint8_t run_value(const Run* runs, std::size_t count, char32_t c) {
    const Run* end = runs + count;
    const Run* after = std::upper_bound(runs, end, c, [](char32_t value, const Run& run) { return value < run.start; });
    return after == runs ? 0 : (after - 1)->value;
}

std::uint8_t case_class(char32_t c) { return run_value(kCaseRuns, kCaseRunCount, c); }

// Final_Sigma: a cased letter comes before (past case-ignorable ones) and none after.
bool is_final_sigma(std::string_view text, std::size_t sigma_start, std::size_t sigma_end) {
    bool cased_before = false;
    // Walk backwards code point by code point: step over trailing bytes to each lead byte.
    for (std::size_t end = sigma_start; end > 0;) {
        std::size_t start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        std::size_t i = start;
        const std::int32_t c = utf8::next(text, i);
        end = start;
        // Ill-formed bytes before the sigma end the search with no cased letter found.
        if (c < 0) break;
        const auto kind = case_class(static_cast<char32_t>(c));
        if (kind == kCaseIgnorable) continue;
        cased_before = kind == kCased;
        break;
    }
    if (!cased_before) return false;
    for (std::size_t i = sigma_end; i < text.size();) {
        const std::int32_t c = utf8::next(text, i);
        // Ill-formed bytes after the sigma count as the end of the text, so the sigma is final.
        if (c < 0) return true;
        const auto kind = case_class(static_cast<char32_t>(c));
        if (kind == kCaseIgnorable) continue;
        return kind != kCased;
    }
    return true;
}

}  // namespace

Category category(char32_t c) { return static_cast<Category>(run_value(kCategoryRuns, kCategoryRunCount, c)); }

bool is_white_space(char32_t c) { return std::binary_search(kWhiteSpace, kWhiteSpace + kWhiteSpaceCount, c); }

void append_lower_case(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const std::int32_t c = utf8::next(text, i);
        // The loop relies on utf8::next having moved i past the bad bytes.
        if (c < 0) {
            out += utf8::kReplacement;
            continue;
        }
        if (c < 0x80) {
            out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            continue;
        }
        const auto code = static_cast<char32_t>(c);
        // start and i bound the sigma's bytes, so the context check can look on both sides of it.
        if (code == 0x03A3 && is_final_sigma(text, start, i)) {
            utf8::append(out, 0x03C2);
            continue;
        }
        const auto* mapping = std::lower_bound(kLowerMappings, kLowerMappings + kLowerMappingCount, code,
                                               [](const LowerMapping& m, char32_t value) { return m.from < value; });
        if (mapping != kLowerMappings + kLowerMappingCount && mapping->from == code) {
            utf8::append(out, mapping->to);
            continue;
        }
        const auto* expansion = std::find_if(kLowerExpansions, kLowerExpansions + kLowerExpansionCount,
                                             [&](const LowerExpansion& e) { return e.from == code; });
        if (expansion != kLowerExpansions + kLowerExpansionCount) {
            out += expansion->utf8;
            continue;
        }
        // With no mapping, the code point's original bytes are copied unchanged.
        out.append(text.substr(start, i - start));
    }
}

}  // namespace brivo::unicode::tables
