/*
 * Checks that UniqueHandle frees each handle exactly once through moves, release and reset, by
 * recording every freed handle in the shared `freed` list, and that FreeWith adapts a plain
 * function, with null as the empty value.
 */
#include "common/unique_handle.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace brivo {
namespace {

// Both tests append to this list, so each one clears it first.
std::vector<int> freed;

// Stands for a descriptor: 0 is a real handle, -1 is none.
struct FreeCounted {
    static int invalid() { return -1; }
    void operator()(int handle) const { freed.push_back(handle); }
};
using Handle = UniqueHandle<int, FreeCounted>;

void forget(void* pointer) { freed.push_back(*static_cast<int*>(pointer)); }

TEST(UniqueHandle, FreesEachHandleOnceWhateverPathItTakes) {
    freed.clear();
    {
        Handle none;
        EXPECT_FALSE(none);
        Handle zero(0);
        EXPECT_TRUE(zero) << "0 is a handle when -1 marks none";
        Handle moved(std::move(zero));
        EXPECT_FALSE(zero);
        Handle assigned(7);
        assigned = std::move(moved);  // frees 7, takes 0
        EXPECT_EQ(freed, (std::vector<int>{7}));
        Handle released(9);
        EXPECT_EQ(released.release(), 9);  // the caller frees it now
        Handle reset(3);
        reset.reset(4);  // frees 3
        EXPECT_EQ(freed, (std::vector<int>{7, 3}));
    }  // frees 4, then 0
    // Locals are destroyed in reverse order, so `reset` (4) is freed before `assigned` (0);
    // `moved` and `released` hold nothing by then.
    EXPECT_EQ(freed, (std::vector<int>{7, 3, 4, 0}));
}

TEST(UniqueHandle, APlainFunctionFreesAPointerAndNullIsNone) {
    freed.clear();
    int value = 5;
    {
        UniqueHandle<void*, FreeWith<forget>> owned(&value);
        UniqueHandle<void*, FreeWith<forget>> empty;
        EXPECT_FALSE(empty);
    }
    EXPECT_EQ(freed, (std::vector<int>{5}));
}

}  // namespace
}  // namespace brivo
