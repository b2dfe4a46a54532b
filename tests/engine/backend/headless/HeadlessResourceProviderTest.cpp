/*
 * Checks that a resource provider answers size questions from files: picture sizes from image
 * files, text widths and line heights from a font file. Both tests build their paths through one
 * helper, and a question without an answer is expected to give nullopt, not a zero.
 */
#include "engine/backend/headless/HeadlessResourceProvider.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace engine {
namespace {

std::string source(const std::string& path) {
    // With the variable unset, paths resolve against the working directory, so the run must then
    // start at the root of the source tree.
    const char* dir = std::getenv("VELOMIND_SOURCE_DIR");
    return std::string(dir != nullptr ? dir : ".") + "/" + path;
}

TEST(HeadlessResourceProviderTest, DecodesPictureSizes) {
    HeadlessResourceProvider provider;
    EXPECT_EQ(provider.pictureSize(source("tests/engine/ui/fixtures/picture_40x20.png")),
              Size(40, 20));
    EXPECT_EQ(provider.pictureSize(source("tests/engine/ui/fixtures/tiny.png")), Size(64, 64));
    EXPECT_EQ(provider.pictureSize(source("tests/engine/ui/fixtures/tiny.fnt")), std::nullopt);
    EXPECT_EQ(provider.pictureSize(source("tests/engine/ui/fixtures/missing.png")), std::nullopt);
}

TEST(HeadlessResourceProviderTest, MeasuresTextWithTheFontFileOrTheDefault) {
    const std::string dejavu = source("resources/fonts/DejaVuSans.ttf");
    HeadlessResourceProvider provider(dejavu);
    const auto w = provider.textWidth(dejavu, 20, "W");
    const auto ww = provider.textWidth(dejavu, 20, "WW");
    ASSERT_TRUE(w && ww);
    EXPECT_GT(*w, 5.0f);
    // Two letters may differ from twice one letter by up to 1, so widths need not add up exactly.
    EXPECT_NEAR(*ww, 2 * *w, 1.0f);
    EXPECT_NEAR(*provider.textWidth(dejavu, 40, "WW"), 2 * *ww, 2.0f);  // grows with the size
    // Empty text still has an answer, 0; a missing font or a size of 0 has none.
    EXPECT_EQ(provider.textWidth(dejavu, 20, ""), 0.0f);
    EXPECT_EQ(provider.textWidth("", 20, "W"), w);  // empty path: the default font
    const auto line = provider.lineHeight(dejavu, 20);
    ASSERT_TRUE(line);
    EXPECT_GE(*line, 20.0f);
    EXPECT_LT(*line, 30.0f);
    EXPECT_EQ(provider.textWidth(source("resources/fonts/missing.ttf"), 20, "W"), std::nullopt);
    EXPECT_EQ(provider.lineHeight(dejavu, 0), std::nullopt);
    EXPECT_EQ(HeadlessResourceProvider().textWidth("", 20, "W"), std::nullopt);  // no default
}

}  // namespace
}  // namespace engine
