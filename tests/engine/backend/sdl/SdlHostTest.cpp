#include "engine/backend/sdl/SdlHost.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(SdlHostTest, DefaultWindowFitsTheDesktopAtTheDesignShape) {
    struct Case {
        int usableW, usableH;
        int w, h;
    };
    for (const Case c : {Case{1920, 1040, 527, 936},   // 90 % of the height
                         Case{2560, 1400, 710, 1260},  //
                         Case{400, 1400, 400, 710},    // too narrow: the width decides
                         Case{1, 1, 1, 1}}) {
        const auto [w, h] = fitWindowToDesktop(c.usableW, c.usableH);
        EXPECT_EQ(w, c.w) << c.usableW << "x" << c.usableH;
        EXPECT_EQ(h, c.h) << c.usableW << "x" << c.usableH;
        EXPECT_LE(w, c.usableW);
    }
}

}  // namespace
}  // namespace engine
