/*
 * Checks that Image and Sprite size themselves alike from a picture, as pixels divided by the
 * director's content scale factor, and fall back to a zero size when there is no picture to
 * measure.
 */
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include "engine/backend/sdl/SdlResourceProvider.h"
#include "engine/platform/FileUtils.h"
#include "tests/engine/ui/UiTest.h"

namespace engine::test {
namespace {

class ImageTest : public UiTest {};

TEST_F(ImageTest, TakesThePictureSizeInDesignUnits) {
    struct Case {
        const char* file;
        float scaleFactor;
        Size size;
        bool found;
    };
    const Case cases[] = {
        {"picture_40x20.png", 1.0f, {40, 20}, true},
        {"picture_40x20.png", 2.0f, {20, 10}, true},
        {"missing.png", 1.0f, {0, 0}, false},
        {"../fixtures/picture_40x20.png", 1.0f, {0, 0}, false},  // names never leave the root
        {"", 1.0f, {0, 0}, false},
    };
    for (const Case& c : cases) {
        // Set before the nodes are created, because they take their size on creation: 40 x 20
        // pixels at factor 2 give 20 x 10.
        director()->setContentScaleFactor(c.scaleFactor);
        Image* image = Image::create(c.file);
        Sprite* sprite = Sprite::create(c.file);
        EXPECT_EQ(image->getContentSize(), c.size) << c.file << " at " << c.scaleFactor;
        EXPECT_EQ(sprite->getContentSize(), c.size) << c.file << " at " << c.scaleFactor;
        // The requested name is kept even when nothing is found; only the resolved path is then
        // empty.
        EXPECT_EQ(image->getTextureFile(), c.file);
        EXPECT_EQ(image->getTexturePath().empty(), !c.found) << c.file;
        EXPECT_EQ(sprite->getTexturePath(), image->getTexturePath());
    }
    // Keeps the checks below independent of the last case in the table.
    director()->setContentScaleFactor(1.0f);
    Image* image = Image::create();
    image->loadTexture("tiny.png");
    EXPECT_EQ(image->getContentSize(), Size(64, 64));
    EXPECT_EQ(image->getTexturePath(), FileUtils::getInstance()->fullPathForFilename("tiny.png"));
    EXPECT_EQ(image->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

TEST_F(ImageTest, MeasuresTheRealPictureWithTheHeadlessProvider) {
    // Replaces the fixture's provider, so the sizes now come from SDL reading the files.
    setResourceProvider(std::make_unique<SdlResourceProvider>());
    director()->setContentScaleFactor(2.0f);
    EXPECT_EQ(Image::create("picture_40x20.png")->getContentSize(), Size(20, 10));
    EXPECT_EQ(Sprite::create("tiny.png")->getContentSize(), Size(32, 32));
    // The file exists but holds no image, so it measures as zero, like a missing one.
    EXPECT_EQ(Image::create("tiny.fnt")->getContentSize(), Size(0, 0));  // not a picture
}

}  // namespace
}  // namespace engine::test
