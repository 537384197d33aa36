// Runs the JSON5 project's own parse cases: every .json and .json5 file must be accepted
// and every .js and .txt file refused. The cases live outside the repository, so a clone
// without them skips this test.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "json5/reader.hpp"

namespace brivo::json5 {
namespace {

namespace fs = std::filesystem;

std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(Json5Conformance, AcceptsValidAndRefusesInvalidCases) {
    const fs::path folder = fs::path(BRIVO_SHARED_TESTDATA) / "json5-tests";
    if (!fs::is_directory(folder)) GTEST_SKIP() << "the JSON5 parse cases are not at " << folder;

    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());

    int accepted = 0, refused = 0;
    for (const auto& path : files) {
        const std::string extension = path.extension().string();
        const bool valid = extension == ".json" || extension == ".json5";
        if (!valid && extension != ".js" && extension != ".txt") continue;
        SCOPED_TRACE(fs::relative(path, folder).string());
        const auto error = check_document(file_bytes(path));
        if (valid) {
            EXPECT_FALSE(error.has_value()) << error->text();
            ++accepted;
        } else {
            EXPECT_TRUE(error.has_value());
            ++refused;
        }
    }
    // Guards against a moved folder silently checking nothing.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace brivo::json5
