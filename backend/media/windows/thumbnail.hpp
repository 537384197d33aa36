#pragma once

// Thumbnails made by the Windows Shell, answered as PNG data URLs.

#include <objidl.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "media/media_reader.hpp"
#include "platform/windows.hpp"

namespace brivo::media::windows {

// The Shell's thumbnail of the file at `file_path` (or its type's icon), as it comes: at
// least 320 × 180 when the Shell can make that, never scaled here, alpha kept. Blocks for
// as long as the Shell takes, so it runs on a worker thread; it sets COM up on that
// thread itself.
Thumbnail shell_thumbnail(const std::string& file_path);

// The pieces below are reached by tests on their own: Wine's Shell gives only 1 × 1
// pictures and some result codes have no message there, so encoding and error texts are
// tried with made-up bitmaps, streams and codes.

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

}  // namespace brivo::media::windows
