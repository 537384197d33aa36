#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace brivo::test_support {

// This process's id as text, so that test runs side by side never share a folder.
std::string process_tag();

// Removes a folder made by fresh_test_folder with everything in it. Links inside are
// removed, never followed: a test may link to something outside its folder.
void remove_test_folder(const std::filesystem::path& folder);

// An empty folder for the running test, named after it and the process so that tests
// running side by side never share one. The fixture removes it in TearDown.
inline std::filesystem::path fresh_test_folder(std::string_view prefix) {
    auto folder = std::filesystem::temp_directory_path() /
                  (std::string(prefix) + "-" + process_tag() + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    remove_test_folder(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace brivo::test_support
