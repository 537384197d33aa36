#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <objidl.h>

#include <cstdint>
#include <memory>
#include <string>

#include "host/win32/com.hpp"
#include "platform/files.hpp"

namespace brivo::host::win32 {

// A read-only stream over `length` bytes of `file` from `offset`, read as asked. The web
// view reads a response's stream to its end, so a range's answer must hold only the range.
platform::ComRef<IStream> slice_stream(std::shared_ptr<const platform::ReadOnlyFile> file, std::uint64_t offset,
                             std::uint64_t length);

// A stream holding `bytes`.
platform::ComRef<IStream> memory_stream(std::string bytes);

}  // namespace brivo::host::win32
