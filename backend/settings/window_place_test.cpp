/*
 * Tests the window-place store and its two placement rules. The `WindowPlaceStore` fixture gives
 * each store test a fresh folder and removes it afterwards. Those tests write places, read them
 * back, and feed the reader malformed files. The rule tests call `restorable_frame` and
 * `default_frame` directly with fixed screen layouts, so they need no files.
 */
#include "settings/window_place.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "common/testing/test_folder.hpp"

namespace brivo::settings {
namespace {

namespace fs = std::filesystem;

class WindowPlaceStore : public ::testing::Test {
protected:
    void SetUp() override {
        base = brivo::test_support::fresh_test_folder("brivo-window-place");
        // The settings folder sits two levels below the fresh base and is not created here, so the
        // first read finds no folder and the first write has to create it.
        dir = (base / "config" / "com.example.App").string();
    }
    void TearDown() override { brivo::test_support::remove_test_folder(base); }

    fs::path file() const { return fs::path(dir) / kWindowPlaceFileName; }

    fs::path base;
    std::string dir;
};

TEST_F(WindowPlaceStore, KeepsThePlaceInAFileOfItsOwnBesideTheSettings) {
    EXPECT_EQ(read_window_place(dir), std::nullopt);
    // A negative x and `maximized` true must both survive the round trip, as for a window closed
    // on a screen left of the main one.
    const WindowPlace place{{-1800, 40, 1500, 900}, true};
    ASSERT_TRUE(write_window_place(dir, place));
    EXPECT_EQ(read_window_place(dir), place);
    // Writing the place must not create `settings.json`: the place lives only in its own file.
    EXPECT_FALSE(fs::exists(fs::path(dir) / "settings.json"));
    // An empty settings folder path means there is no settings folder, so nothing is read.
    EXPECT_EQ(read_window_place(""), std::nullopt);

    // Replaced whole: nothing of the first place is left, no temporary file beside it.
    const WindowPlace smaller{{0, 0, 640, 480}, false};
    ASSERT_TRUE(write_window_place(dir, smaller));
    EXPECT_EQ(read_window_place(dir), smaller);
    // After the second write the folder holds exactly one entry, the place file, so no temporary
    // file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(WindowPlaceStore, AFileThatIsNotAPlaceIsIgnored) {
    fs::create_directories(dir);
    // Each text fails for one reason: empty, an array, `maximized` missing, `maximized` a string,
    // a fractional x, zero width, negative height, x beyond any desktop, and an unclosed object.
    for (const char* text : {
             "",
             "[]",
             R"({"x":1,"y":2,"width":800,"height":600})",
             R"({"x":1,"y":2,"width":800,"height":600,"maximized":"no"})",
             R"({"x":1.5,"y":2,"width":800,"height":600,"maximized":false})",
             R"({"x":1,"y":2,"width":0,"height":600,"maximized":false})",
             R"({"x":1,"y":2,"width":800,"height":-600,"maximized":false})",
             R"({"x":99999,"y":2,"width":800,"height":600,"maximized":false})",
             R"({"x":1,"y":2,"width":800,"height":600,"maximized":false)",
         }) {
        SCOPED_TRACE(text);
        // `trunc` replaces the previous case's text, and binary mode writes the bytes exactly as
        // given.
        std::ofstream(file(), std::ios::binary | std::ios::trunc) << text;
        EXPECT_EQ(read_window_place(dir), std::nullopt);
    }
    // The object after the spaces is a valid place on its own, so this rejection rests on the
    // file's size alone.
    std::ofstream(file(), std::ios::binary | std::ios::trunc)
        << std::string(5000, ' ') << R"({"x":1,"y":2,"width":8,"height":6,"maximized":false})";
    EXPECT_EQ(read_window_place(dir), std::nullopt) << "larger than any file of ours";

    fs::remove(file());
    // A folder named like the place file must read as nothing, not as an error.
    fs::create_directory(file());
    EXPECT_EQ(read_window_place(dir), std::nullopt) << "a folder in its place";
}

TEST(WindowPlaceRules, AFrameIsRestoredOnlyWhereAScreenStillShowsItsTop) {
    // Two screens side by side, the second to the left of the main one and lower down.
    const std::vector<ScreenRect> screens{{0, 0, 1920, 1040}, {-1280, 200, 1280, 1024}};
    struct Case {
        const char* what;
        ScreenRect frame;
        std::optional<ScreenRect> restored;
    };
    // At x 1850 only 70 of the top edge's 800 pixels lie on the main screen, which ends at 1920,
    // and the frame is refused. At 1700, 220 pixels lie there and the frame stays. The oversized
    // frame comes back as the main screen's whole work area.
    const Case cases[] = {
        {"inside the main screen", {100, 80, 1200, 800}, ScreenRect{100, 80, 1200, 800}},
        {"on the second screen", {-1200, 300, 1000, 700}, ScreenRect{-1200, 300, 1000, 700}},
        {"partly past the right edge, its top-left shown", {1700, 100, 800, 600}, ScreenRect{1700, 100, 800, 600}},
        {"only a sliver shown at the right edge", {1850, 100, 800, 600}, std::nullopt},
        {"its title bar above the top of every screen", {100, -20, 800, 600}, std::nullopt},
        {"its top below the bottom of the screen", {100, 1030, 800, 600}, std::nullopt},
        {"where a third screen was unplugged", {2000, 100, 800, 600}, std::nullopt},
        {"in the gap above the second screen", {-1200, 0, 800, 600}, std::nullopt},
        {"larger than the screen it is on: fitted", {200, 10, 2500, 1400}, ScreenRect{0, 0, 1920, 1040}},
        {"a small window at the very corner", {1900, 1020, 20, 20}, ScreenRect{1900, 1020, 20, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(restorable_frame(c.frame, screens), c.restored);
    }
    // An empty span of screens can show nothing, so every frame is refused.
    EXPECT_EQ(restorable_frame({100, 80, 1200, 800}, {}), std::nullopt) << "no screen at all";
}

TEST(WindowPlaceRules, WithNothingRememberedTheWindowTakesFourFifthsOfTheScreenCentred) {
    struct Case {
        ScreenRect screen;
        ScreenRect frame;
    };
    // For 1920 × 1040 the frame is 1536 × 832, centred at (192, 104). For 1280 × 1024 it is 1024 ×
    // 819, and the offset (128, 102) is added to the screen's origin, giving (-1152, 302) for the
    // second screen.
    const Case cases[] = {
        {{0, 0, 1920, 1040}, {192, 104, 1536, 832}},
        {{0, 0, 1280, 1024}, {128, 102, 1024, 819}},
        {{-1280, 200, 1280, 1024}, {-1152, 302, 1024, 819}},
        {{0, 0, 900, 700}, {50, 50, 800, 600}},  // four fifths would be under the minimum
        {{0, 0, 640, 480}, {0, 0, 640, 480}},    // a screen under the minimum is filled
    };
    for (const Case& c : cases) {
        // The screen's text names the failing case in the trace.
        SCOPED_TRACE(window_place_text({c.screen, false}));
        EXPECT_EQ(default_frame(c.screen, 800, 600), c.frame);
    }
}

}  // namespace
}  // namespace brivo::settings
