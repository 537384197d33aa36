#include <unicode/ucasemap.h>
#include <unicode/uchar.h>

#include <memory>

#include "unicode/icu_category.hpp"
#include "unicode/unicode.hpp"

namespace brivo::unicode {

namespace {

struct CaseMapCloser {
    void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

// One root-locale case map per thread: opening one per call would dominate a large scan.
UCaseMap* root_case_map() {
    thread_local std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
        UErrorCode status = U_ZERO_ERROR;
        return std::unique_ptr<UCaseMap, CaseMapCloser>(ucasemap_open("", 0, &status));
    }();
    return map.get();
}

}  // namespace

Category category(char32_t c) { return category_from_icu(static_cast<UChar32>(c)); }

bool is_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

void append_lower_case(std::string& out, std::string_view utf8) {
    UCaseMap* map = root_case_map();
    const std::size_t start = out.size();
    // Lower-casing can grow a text (U+0130 becomes two code points).
    std::size_t capacity = utf8.size() * 3 + 4;
    for (int attempt = 0; map && attempt < 2; ++attempt) {
        out.resize(start + capacity);
        UErrorCode status = U_ZERO_ERROR;
        int32_t written = ucasemap_utf8ToLower(map, out.data() + start, static_cast<int32_t>(capacity), utf8.data(),
                                               static_cast<int32_t>(utf8.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR && written > 0) {
            capacity = static_cast<std::size_t>(written);
            continue;
        }
        if (U_FAILURE(status) || written < 0) break;
        out.resize(start + static_cast<std::size_t>(written));
        return;
    }
    // Only a broken ICU gets here; the text itself is still a usable key.
    out.resize(start);
    out += utf8;
}

}  // namespace brivo::unicode
