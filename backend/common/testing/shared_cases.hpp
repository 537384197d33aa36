#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "common/json.hpp"

namespace brivo::test_support {

// A table of cases that the UI's tests read too (testdata/shared_cases at the top of the
// repository), so that a rule both sides implement cannot drift apart.
inline Json shared_cases(std::string_view name) {
    const std::string path = std::string(BRIVO_SHARED_CASES_DIR) + "/" + std::string(name);
    std::ifstream file(path);
    if (!file) {
        ADD_FAILURE() << "cannot read " << path;
        return Json::array();
    }
    std::stringstream text;
    text << file.rdbuf();
    return Json::parse(text.str());
}

}  // namespace brivo::test_support
