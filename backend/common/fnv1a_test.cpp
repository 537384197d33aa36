#include "common/fnv1a.hpp"

#include <gtest/gtest.h>

namespace brivo {
namespace {

// The published FNV-1a test values: a changed hash would orphan every remembered view and
// make every version stamp on disk look changed.
TEST(Fnv1a, GivesThePublishedValues) {
    const struct {
        std::string_view bytes;
        std::uint64_t hash;
    } cases[] = {
        {"", 0xcbf29ce484222325ull},
        {"a", 0xaf63dc4c8601ec8cull},
        {"foobar", 0x85944171f73967e8ull},
    };
    for (const auto& test : cases) EXPECT_EQ(fnv1a_64(test.bytes), test.hash) << test.bytes;
}

}  // namespace
}  // namespace brivo
