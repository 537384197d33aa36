#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace brivo::test_support {

// An empty folder for the running test, named after it and the process so that tests
// running side by side never share one. The fixture removes it in TearDown.
inline std::filesystem::path fresh_test_folder(std::string_view prefix) {
    auto folder = std::filesystem::temp_directory_path() /
                  (std::string(prefix) + "-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace brivo::test_support
