/*
 * On this build, the system reader is the helper pool for this program.
 */
#include "media/helper/helper_reader.hpp"

namespace brivo::media {

std::unique_ptr<MediaReader> system_media_reader() { return helper::HelperReader::for_this_program(); }

}  // namespace brivo::media
