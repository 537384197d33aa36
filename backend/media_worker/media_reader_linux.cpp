/*
 * Gives Linux hosts the media reader backed by helper processes installed beside this program.
 */
#include "media_worker/media_reader.hpp"
#include "media_worker/media_workers.hpp"

namespace brivo::media_worker {

std::unique_ptr<commands::MediaReader> system_media_reader() { return MediaWorkers::beside_this_program(); }

}  // namespace brivo::media_worker
