/*
 * Serves the UI's files from a table generated at build time. serve_ui_file cuts the query and
 * fragment off the request path. find_ui_file then matches the rest exactly against the table's
 * paths, and decompress restores the bytes and checks that they come to the recorded size. Any
 * failure along the way becomes a 404 with a short text.
 */
#include "host/core/embedded_ui.hpp"

#ifndef BRIVO_UI_UNCOMPRESSED
#include <brotli/decode.h>
#endif

#include "host/core/app_config.hpp"
#include "host/core/content_type.hpp"
#include "host/core/host_texts.hpp"

namespace brivo::host {

namespace generated {
extern const UiFile kUiFiles[];
extern const std::size_t kUiFileCount;
}  // namespace generated

std::span<const UiFile> ui_files() { return {generated::kUiFiles, generated::kUiFileCount}; }

const UiFile* find_ui_file(std::string_view request_path) {
    while (!request_path.empty() && request_path.front() == '/') request_path.remove_prefix(1);
    if (request_path.empty()) request_path = kEntryDocument;
    for (const UiFile& file : ui_files()) {
        // Compared byte for byte, so "/INDEX.HTML" or "/index.html/" finds nothing.
        if (file.path == request_path) return &file;
    }
    return nullptr;
}

std::optional<std::string> decompress(const UiFile& file) {
    if (!file.brotli) {
        // A stored file is taken as it is, but only when its byte count equals the recorded size.
        if (file.data.size() != file.size) return std::nullopt;
        return std::string(file.data.begin(), file.data.end());
    }
#ifdef BRIVO_UI_UNCOMPRESSED
    // In a build without Brotli, a compressed entry cannot be read and counts as damaged.
    return std::nullopt;
#else
    // The buffer is sized from the recorded size. The decoder writes the decoded length back into
    // size, and any other status, or a length different from the record, is refused.
    std::string out(file.size, '\0');
    std::size_t size = out.size();
    auto status = BrotliDecoderDecompress(file.data.size(), file.data.data(), &size,
                                          reinterpret_cast<std::uint8_t*>(out.data()));
    if (status != BROTLI_DECODER_RESULT_SUCCESS || size != file.size) return std::nullopt;
    return out;
#endif
}

UiFileResponse serve_ui_file(std::string_view request_path) {
    // "index.html?token=abc#top" becomes "index.html" before the lookup.
    request_path = request_path.substr(0, request_path.find_first_of("?#"));
    const UiFile* file = find_ui_file(request_path);
    // A damaged file is answered like a missing one.
    std::optional<std::string> body = file ? decompress(*file) : std::nullopt;
    UiFileResponse response;
    if (body) {
        response.status = 200;
        response.body = std::move(*body);
        response.headers.emplace_back("Content-Type", content_type(file->path));
    } else {
        // The status keeps its default of 404, and the body is the short not-found text served as
        // plain text.
        response.body = std::string(kNotFoundText);
        response.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
    }
    response.headers.emplace_back("Content-Length", std::to_string(response.body.size()));
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    // The files change with the program, under the same names.
    response.headers.emplace_back("Cache-Control", "no-cache");
    return response;
}

}  // namespace brivo::host
