/*
 * Maps a file name's extension to the type the file is served as, and tells which of those types
 * count as media. content_type takes the text after the last slash or backslash, then after its
 * last dot, and compares it in ASCII, ignoring case, against one fixed table. is_media_type looks
 * only at the type's prefix.
 */
#include "host/core/content_type.hpp"

#include <utility>

#include "host/core/header_text.hpp"

namespace brivo::host {

std::string_view content_type(std::string_view path) {
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {"html", "text/html; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},
        {"json", "application/json"},
        {"woff2", "font/woff2"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"webp", "image/webp"},
        {"bmp", "image/bmp"},
        {"avif", "image/avif"},
        {"svg", "image/svg+xml"},
        {"ico", "image/x-icon"},
        {"tif", "image/tiff"},
        {"tiff", "image/tiff"},
        {"mp4", "video/mp4"},
        {"m4v", "video/mp4"},
        {"mov", "video/quicktime"},
        {"webm", "video/webm"},
        {"mkv", "video/x-matroska"},
        {"avi", "video/x-msvideo"},
        {"wmv", "video/x-ms-wmv"},
        {"mpg", "video/mpeg"},
        {"mpeg", "video/mpeg"},
        {"ogv", "video/ogg"},
        {"ts", "video/mp2t"},
        {"mp3", "audio/mpeg"},
        {"wav", "audio/wav"},
    };
    // Cutting at the last separator first keeps a dot in a folder name from being read as the
    // extension: "a.d/readme" has no dot in "readme", so it gets application/octet-stream.
    auto slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    auto dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        std::string_view extension = name.substr(dot + 1);
        for (const auto& [known, type] : kTypes) {
            // "Photo.JPG" gives the extension "JPG", which iequals matches to "jpg", so
            // image/jpeg. A name ending in "." gives an empty extension, which no entry matches.
            if (iequals(extension, known)) return type;
        }
    }
    return "application/octet-stream";
}

bool is_media_type(std::string_view type) {
    return type.starts_with("image/") || type.starts_with("video/") || type.starts_with("audio/");
}

}  // namespace brivo::host
