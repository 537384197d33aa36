#pragma once

// An owned POSIX file descriptor; for the POSIX implementation files only.

#include <unistd.h>

#include "common/unique_handle.hpp"

namespace brivo::platform {

struct CloseDescriptor {
    static int invalid() { return -1; }
    void operator()(int fd) const { ::close(fd); }
};

using FileDescriptor = UniqueHandle<int, CloseDescriptor>;

}  // namespace brivo::platform
