#include "play_root/media_name.hpp"

#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include <memory>

namespace brivo::play_root {

namespace {

bool is_ascii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

struct CaseMapCloser {
    void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

// One root-locale case map per thread: opening one per name would dominate a large scan.
UCaseMap* root_case_map() {
    thread_local std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
        UErrorCode status = U_ZERO_ERROR;
        return std::unique_ptr<UCaseMap, CaseMapCloser>(ucasemap_open("", 0, &status));
    }();
    return map.get();
}

}  // namespace

std::string to_valid_utf8(std::string_view bytes) {
    if (is_ascii(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size());
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(bytes.size());
    int32_t i = 0;
    while (i < length) {
        int32_t start = i;
        UChar32 c;
        // U8_NEXT yields a negative value for an ill-formed sequence and advances past its
        // maximal subpart, which gives one U+FFFD per subpart as Unicode recommends.
        U8_NEXT(data, i, length, c);
        if (c < 0)
            out += "\xEF\xBF\xBD";
        else
            out.append(bytes.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
    }
    return out;
}

std::string lower_case_key(std::string_view utf8) {
    if (is_ascii(utf8)) {
        std::string key(utf8);
        for (char& c : key)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return key;
    }
    UCaseMap* map = root_case_map();
    // Lower-casing can grow a text (U+0130 becomes two code points).
    std::string key(utf8.size() * 3 + 4, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t written = map ? ucasemap_utf8ToLower(map, key.data(), static_cast<int32_t>(key.size()), utf8.data(),
                                                     static_cast<int32_t>(utf8.size()), &status)
                              : -1;
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            key.resize(static_cast<size_t>(written));
            continue;
        }
        if (U_FAILURE(status) || written < 0) break;
        key.resize(static_cast<size_t>(written));
        return key;
    }
    return std::string(utf8);
}

}  // namespace brivo::play_root
