#pragma once

#include <string_view>

namespace brivo::host {

// The type a file is served as, from its name's extension whatever its case (after the
// last "/" or "\"); application/octet-stream for an extension not in the one table, which
// serves the UI's own files and the media files alike.
std::string_view content_type(std::string_view path);

// Whether a type is a picture, a video or a sound: the only kinds the media service
// serves as what they are. Anything else it serves as bytes, so that a page or a script
// in a play-root is never run as one.
bool is_media_type(std::string_view type);

}  // namespace brivo::host
