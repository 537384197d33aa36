#pragma once

// The UI's files, compressed with Brotli when the program was built and decompressed
// each time one is served (stored as they are where Brotli is not at hand: the Windows
// build).

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace brivo::host {

struct UiFile {
    std::string_view path;  // relative to the UI's root, "/"-separated: "index.html", "assets/index.js"
    std::string_view content_type;
    std::span<const unsigned char> data;
    std::size_t size;  // once decompressed
    bool brotli = true;
};

std::span<const UiFile> ui_files();

// The file a request path names ("/" and "" name the entry document); a query or fragment
// must be cut off first.
const UiFile* find_ui_file(std::string_view request_path);

// Nothing only if the embedded data were damaged.
std::optional<std::string> decompress(const UiFile& file);

}  // namespace brivo::host
