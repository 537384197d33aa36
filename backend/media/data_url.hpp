#pragma once

#include <string>
#include <string_view>

namespace brivo::media {

// "data:image/png;base64," and the bytes in standard Base64 with padding, no line breaks.
std::string png_data_url(std::string_view png);
std::string base64_encode(std::string_view bytes);

}  // namespace brivo::media
