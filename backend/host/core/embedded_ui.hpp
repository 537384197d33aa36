#pragma once

// The UI's files, compressed with Brotli when the program was built and decompressed
// each time one is served (stored as they are where Brotli is not at hand: the Windows
// build).

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brivo::host {

struct UiFile {
    std::string_view path;  // relative to the UI's root, "/"-separated: "index.html", "assets/index.js"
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

// What every host answers for a request of one of the UI's files, found or not.
struct UiFileResponse {
    int status = 404;
    // Content-Type, Content-Length, X-Content-Type-Options and Cache-Control. A transport
    // that counts the length itself may drop its own.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// The file a request path names (a query or fragment is cut off here), or a 404 with a
// short text, also when the embedded data were damaged.
UiFileResponse serve_ui_file(std::string_view request_path);

}  // namespace brivo::host
