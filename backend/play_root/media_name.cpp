#include "play_root/media_name.hpp"

#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include "common/unique_handle.hpp"

namespace brivo::play_root {

namespace {

bool is_ascii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// One root-locale case map per thread: opening one per name would dominate a large scan.
UCaseMap* root_case_map() {
    using CaseMap = UniqueHandle<UCaseMap*, FreeWith<ucasemap_close>>;
    thread_local CaseMap map = [] {
        UErrorCode status = U_ZERO_ERROR;
        return CaseMap(ucasemap_open("", 0, &status));
    }();
    return map.get();
}

}  // namespace

void append_valid_utf8(std::string& out, std::string_view bytes) {
    if (is_ascii(bytes)) {
        out += bytes;
        return;
    }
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
    // Only a broken ICU gets here; the name itself is still a usable key.
    out.resize(start);
    out += utf8;
}

std::string lower_case_key(std::string_view utf8) {
    std::string key;
    append_lower_case_key(key, utf8);
    return key;
}

}  // namespace brivo::play_root
