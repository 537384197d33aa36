#include "host/core/embedded_ui.hpp"

#ifndef BRIVO_UI_UNCOMPRESSED
#include <brotli/decode.h>
#endif

#include "host/core/app_config.hpp"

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
        if (file.path == request_path) return &file;
    }
    return nullptr;
}

std::optional<std::string> decompress(const UiFile& file) {
    if (!file.brotli) {
        if (file.data.size() != file.size) return std::nullopt;
        return std::string(file.data.begin(), file.data.end());
    }
#ifdef BRIVO_UI_UNCOMPRESSED
    return std::nullopt;
#else
    std::string out(file.size, '\0');
    std::size_t size = out.size();
    auto status = BrotliDecoderDecompress(file.data.size(), file.data.data(), &size,
                                          reinterpret_cast<std::uint8_t*>(out.data()));
    if (status != BROTLI_DECODER_RESULT_SUCCESS || size != file.size) return std::nullopt;
    return out;
#endif
}

}  // namespace brivo::host
