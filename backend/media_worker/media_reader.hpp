#pragma once

#include <memory>

#include "commands/host_context.hpp"

namespace brivo::media_worker {

// The media reader a host hands its commands. On Linux the work runs in helper processes
// (media_workers.hpp) found beside the running program; on Windows in this process,
// through the Shell's calls on threads that are given up after their time limit.
std::unique_ptr<commands::MediaReader> system_media_reader();

}  // namespace brivo::media_worker
