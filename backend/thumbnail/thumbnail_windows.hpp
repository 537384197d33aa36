#pragma once

// The pieces of the Windows thumbnail service that tests reach on their own: Wine's Shell
// gives only 1 × 1 pictures and some result codes have no message there, so encoding and
// error texts are tried with made-up bitmaps, streams and codes.

#include <objidl.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "platform/windows.hpp"

namespace brivo::thumbnail::windows {

inline constexpr std::size_t kReadBufferSize = 8 * 1024 * 1024;

// "<step>: <reason>". The reason is the description in the COM error information that
// the failing call left on this thread (taken, so the next failure starts afresh), else
// the system message for `code`, each followed by " (0xXXXXXXXX)"; the code alone when
// neither exists.
std::string step_error(std::string_view step, HRESULT code);

// The PNG file of a bitmap handed over by the Shell, with its size and alpha channel, or
// the failure of the step that went wrong. The bitmap is deleted on every path.
Result<std::string, std::string> encode_png(platform::GdiObject bitmap);

// The bytes of `stream` from its current position, read into a buffer of `capacity`
// bytes; a stream that holds more fails, since a cut PNG would be a broken picture.
Result<std::string, std::string> read_stream(IStream& stream, std::size_t capacity = kReadBufferSize);

}  // namespace brivo::thumbnail::windows
