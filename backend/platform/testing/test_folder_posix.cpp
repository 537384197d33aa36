#include <unistd.h>

#include "common/testing/test_folder.hpp"

namespace brivo::test_support {

std::string process_tag() { return std::to_string(::getpid()); }

// libstdc++ removes symbolic links on POSIX systems without following them.
void remove_test_folder(const std::filesystem::path& folder) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace brivo::test_support
