// What each widget kind puts in its draw list: the renderer draws these commands and knows no
// kind, so colours, blending, skipped parts and picture stand-ins are decided here.
#include "engine/core/DrawList.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/FileUtils.h"
#include "engine/ui/BitmapText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/ProgressTimer.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTest.h"
#include "tests/support/VirtualTime.h"

namespace engine::test {
namespace {

using Type = DrawCommand::Type;
using IfMissing = DrawCommand::IfMissing;

// White at full opacity changes nothing, so under this tint the expected colours are the widget's
// own.
constexpr DrawTint kPlain{Color3B::WHITE, 255};

// Fixture whose tests draw one node at a time into a shared list and read the commands back. No
// renderer takes part, so the checks are on commands and not on pixels.
class DrawListTest : public UiTest {
  protected:
    // Clears the list first, so the commands are those of this node alone. The result refers to
    // the fixture's list and not to a copy: a later call replaces what an earlier reference shows,
    // so finish reading one drawing before starting the next.
    const std::vector<DrawCommand>& drawn(const Node* node, DrawTint tint = kPlain) {
        list.clear();
        node->draw(list, tint);
        return list.commands();
    }
    // Commands carry the resolved path of a picture, not the name the widget was given, so
    // expectations have to resolve the name the same way.
    static std::string path(const char* file) {
        return FileUtils::getInstance()->fullPathForFilename(file);
    }

    // Also read directly after a call to drawn(), for vertices() or when the returned reference
    // was not kept.
    DrawList list;
};

TEST_F(DrawListTest, PlainNodesAndWidgetsShowNothingOfTheirOwn) {
    EXPECT_TRUE(drawn(Node::create()).empty());
    EXPECT_TRUE(drawn(Widget::create()).empty());
    EXPECT_TRUE(drawn(Panel::create()).empty());  // no background switched on
}

// The colour drawn is the background colour times the tint, channel by channel, and its alpha is
// the background opacity times the tint's opacity. Blending may be Opaque only when both opacities
// are 255.
TEST_F(DrawListTest, PanelBackgroundTintedFadedAndOpaqueOnlyWhenItIs) {
    struct Case {
        std::uint8_t backgroundOpacity;
        DrawTint tint;
        Color4B expected;  // alpha 0: nothing drawn
        DrawBlend blend;
    };
    // With both opacities at 128 the alpha is 128 * 128 / 255 = 64. A tint with green 0 turns
    // (200, 100, 50) into (200, 0, 50) and stays opaque, since only alpha decides the blend.
    const Case cases[] = {
        {255, kPlain, {200, 100, 50, 255}, DrawBlend::Opaque},
        {255, {{255, 0, 255}, 255}, {200, 0, 50, 255}, DrawBlend::Opaque},
        {128, kPlain, {200, 100, 50, 128}, DrawBlend::Alpha},
        {255, {Color3B::WHITE, 128}, {200, 100, 50, 128}, DrawBlend::Alpha},
        {128, {Color3B::WHITE, 128}, {200, 100, 50, 64}, DrawBlend::Alpha},
        {0, kPlain, {200, 100, 50, 0}, DrawBlend::Alpha},
        {255, {Color3B::WHITE, 0}, {200, 100, 50, 0}, DrawBlend::Alpha},
    };
    Panel* panel = Panel::create();
    panel->setContentSize({30, 20});
    panel->setBackGroundColorType(Panel::BackGroundColorType::SOLID);
    panel->setBackGroundColor({200, 100, 50});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.backgroundOpacity) << " at " << int(c.tint.opacity));
        // The one panel serves all cases, so each case sets its own opacity before drawing.
        panel->setBackGroundColorOpacity(c.backgroundOpacity);
        const auto& commands = drawn(panel, c.tint);
        // A fully transparent background leaves no command at all, so there is no first command to
        // look at and the loop moves on.
        if (c.expected.a == 0) {
            EXPECT_TRUE(commands.empty());
            continue;
        }
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].type, Type::Quad);
        EXPECT_EQ(commands[0].picture, nullptr);
        // The rectangle is in the node's own space: it starts at the origin and spans the content
        // size.
        EXPECT_EQ(commands[0].rect, Rect(0, 0, 30, 20));
        EXPECT_EQ(commands[0].color, c.expected);
        EXPECT_EQ(commands[0].blend, c.blend);
    }
}

// The panel can't know here whether the picture will be readable, so it emits both outcomes: nine
// pieces that are skipped without the picture, and one solid quad that is drawn only instead of
// it.
TEST_F(DrawListTest, PanelPictureIsNineSlicedWithItsColourStandingInForAnUnreadablePicture) {
    Panel* panel = Panel::create();
    panel->setBackGroundColorType(Panel::BackGroundColorType::SOLID);
    panel->setBackGroundColor({10, 20, 30});
    panel->setBackGroundImage("picture_40x20.png");
    // With insets of 5 on each side, the middle piece of this 100 x 60 panel covers 90 x 50 while
    // the corners stay 5 x 5.
    panel->setBackGroundImageCapInsets({5, 5, 5, 5});
    panel->setContentSize({100, 60});
    const auto& commands = drawn(panel);
    ASSERT_EQ(commands.size(), 10u);  // nine pieces, then the stand-in
    const std::string picture = path("picture_40x20.png");
    // The expected pieces come from the panel itself, so this checks that they reach the list
    // unchanged and in order, not the slicing arithmetic.
    const NineSlice pieces = panel->backGroundSlices();
    ASSERT_EQ(pieces.count, 9);
    for (int i = 0; i < 9; ++i) {
        const SliceQuad& piece = pieces.quads[static_cast<size_t>(i)];
        EXPECT_EQ(*commands[i].picture, picture);
        EXPECT_EQ(commands[i].ifMissing, IfMissing::Skip);
        EXPECT_EQ(commands[i].rect, piece.rect);
        EXPECT_EQ(commands[i].uv, piece.uv);
        // The background colour tints the picture as well, and the pieces blend with Alpha even
        // though this colour is fully opaque.
        EXPECT_EQ(commands[i].color, Color4B(10, 20, 30, 255));
        EXPECT_EQ(commands[i].blend, DrawBlend::Alpha);
    }
    const DrawCommand& standIn = commands[9];
    EXPECT_EQ(*standIn.picture, picture);
    EXPECT_EQ(standIn.ifMissing, IfMissing::SolidInstead);
    EXPECT_EQ(standIn.rect, Rect(0, 0, 100, 60));
    EXPECT_EQ(standIn.blend, DrawBlend::Opaque);
}

TEST_F(DrawListTest, PicturesOfImagesSpritesAndButtonsInTheirTint) {
    const DrawTint tint{{255, 128, 0}, 200};
    const Color4B expected{255, 128, 0, 200};
    Image* image = Image::create("picture_40x20.png");
    // Twice the picture's 40 x 20, so a quad of the picture's own size would fail the check below.
    image->setContentSize({80, 40});
    const auto& stretched = drawn(image, tint);
    ASSERT_EQ(stretched.size(), 1u);  // no insets: stretched whole
    EXPECT_EQ(stretched[0].rect, Rect(0, 0, 80, 40));
    EXPECT_EQ(stretched[0].uv, DrawList::kWholePicture);
    EXPECT_EQ(stretched[0].color, expected);

    Sprite* sprite = Sprite::create("picture_40x20.png");
    const auto& plain = drawn(sprite, tint);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(*plain[0].picture, path("picture_40x20.png"));
    EXPECT_EQ(plain[0].rect, Rect(0, 0, 40, 20));
    EXPECT_EQ(plain[0].color, expected);

    // The picture of the button's state: a disabled button shows its disabled picture.
    Button* button = Button::create("picture_40x20.png", {}, "tiny.png");
    // The size check draws the button, and the next line reads the same drawing from the fixture's
    // list.
    ASSERT_EQ(drawn(button).size(), 1u);
    EXPECT_EQ(*list.commands()[0].picture, path("picture_40x20.png"));
    button->setEnabled(false);
    ASSERT_EQ(drawn(button).size(), 1u);
    EXPECT_EQ(*list.commands()[0].picture, path("tiny.png"));

    // Fully transparent or without a picture: nothing.
    for (const Node* node : {static_cast<const Node*>(image), static_cast<const Node*>(sprite),
                             static_cast<const Node*>(button)}) {
        EXPECT_TRUE(drawn(node, {Color3B::WHITE, 0}).empty()) << node->kindName();
    }
    // A name that resolves to no file and a sprite created without one both end with no command,
    // rather than one for the renderer to skip.
    EXPECT_TRUE(drawn(Image::create("missing.png")).empty());
    EXPECT_TRUE(drawn(Sprite::create()).empty());
}

// Empty lines stay in lines() but get no command, so the indices part ways: the second command
// belongs to the third line.
TEST_F(DrawListTest, SystemFontLabelIsOneRunPerLineInItsTintedTextColour) {
    Text* label = Text::create("one\n\ntwo", "missing-font", 20);
    label->setTextColor({200, 200, 100, 128});
    // The text colour is multiplied by the tint: (200, 200, 100, 128) under (255, 0, 255) at 128
    // gives (200, 0, 100), with alpha 128 * 128 / 255 = 64.
    const auto& commands = drawn(label, {{255, 0, 255}, 128});
    ASSERT_EQ(label->lines().size(), 3u);
    ASSERT_EQ(commands.size(), 2u);  // the empty line draws nothing
    EXPECT_EQ(*commands[0].text, "one");
    EXPECT_EQ(*commands[1].text, "two");
    for (const DrawCommand& c : commands) {
        EXPECT_EQ(c.type, Type::Text);
        EXPECT_TRUE(c.font->empty());  // the renderer's default font
        EXPECT_FLOAT_EQ(c.fontSize, 20.0f);
        EXPECT_EQ(c.color, Color4B(200, 0, 100, 64));
    }
    EXPECT_EQ(commands[0].rect, label->lines()[0].rect);
    EXPECT_EQ(commands[1].rect, label->lines()[2].rect);
    // The colour drawn is the colour the label reports.
    label->setColor({255, 0, 255});
    label->setOpacity(128);
    // The tint passed in is the displayed colour and opacity, which already include the label's
    // own. Applying them again while drawing would make the two sides differ.
    EXPECT_EQ(drawn(label, {label->getDisplayedColor(), label->getDisplayedOpacity()})[0].color,
              label->getDisplayedTextColor());
    label->setTextColor({0, 0, 0, 0});
    EXPECT_TRUE(drawn(label).empty());
}

TEST_F(DrawListTest, BitmapGlyphsAreQuadsOfTheirPageInPagePixels) {
    BitmapText* label = BitmapText::create("ab", "tiny.fnt");
    const auto& commands = drawn(label, {{0, 255, 0}, 255});
    ASSERT_EQ(commands.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(*commands[i].picture, label->pageFiles()[0]);
        // The glyph's texture rectangle is passed on in page pixels, and this flag is what tells
        // the renderer so.
        EXPECT_TRUE(commands[i].uvInTexels);
        EXPECT_EQ(commands[i].rect, label->glyphQuads()[i].rect);
        EXPECT_EQ(commands[i].uv, label->glyphQuads()[i].textureRect);
        EXPECT_EQ(commands[i].color, Color4B(0, 255, 0, 255));
    }
    EXPECT_TRUE(drawn(label, {Color3B::WHITE, 0}).empty());
}

TEST_F(DrawListTest, RadialTimerIsOneFanInTheTintOfItsPicture) {
    Sprite* sprite = Sprite::create("tiny.png");
    sprite->setColor({255, 0, 0});
    ProgressTimer* timer = ProgressTimer::create(sprite);
    EXPECT_TRUE(drawn(timer).empty());  // 0 %
    timer->setPercentage(30);
    // The sprite's own colour counts too: red is 128 * 255 / 255 = 128, while the sprite's zero
    // green and blue wipe out the tint's 255.
    const auto& commands = drawn(timer, {{128, 255, 255}, 100});
    ASSERT_EQ(commands.size(), 1u);
    const DrawCommand& fan = commands[0];
    EXPECT_EQ(fan.type, Type::Fan);
    EXPECT_EQ(*fan.picture, sprite->getTexturePath());
    EXPECT_EQ(fan.rect, Rect(0, 0, 64, 64));
    EXPECT_EQ(fan.color, Color4B(128, 0, 0, 100));
    // The loop below indexes both vertex lists by this count, so a mismatch must stop the test.
    ASSERT_EQ(fan.vertexCount, timer->fanVertices().size());
    for (std::uint32_t i = 0; i < fan.vertexCount; ++i) {
        // Fan vertices live in one array of the list, and a command names only its first vertex
        // and their number. Indexing must therefore start at firstVertex.
        const DrawVertex& v = list.vertices()[fan.firstVertex + i];
        EXPECT_EQ(v.position, timer->fanVertices()[i].position);
        EXPECT_EQ(v.texCoord, timer->fanVertices()[i].texCoord);
    }
    EXPECT_TRUE(drawn(timer, {Color3B::WHITE, 0}).empty());
}

TEST_F(DrawListTest, ParticlesAreTurnedSquaresAddedUpWhenAdditiveAndSolidWithoutAPicture) {
    ParticleConfig config;
    config.maxParticles = 3;
    config.emissionRate = 1000;
    config.life = 10;
    config.startSize = 8;
    config.startSpin = 90;
    // Equal start and end values, here and for the colour, keep each particle the same whatever
    // its age.
    config.endSpin = 90;
    config.startColor = Color4F(1, 0.5f, 0, 1);
    config.endColor = config.startColor;
    config.additive = true;
    Scene* scene = runScene();
    ParticleSystem* sparks = ParticleSystem::createWithConfig(config);
    ASSERT_NE(sparks, nullptr);
    scene->addChild(sparks);
    // In 0.1 s a rate of 1000 per second would give 100 particles, but maxParticles stops at 3,
    // and a life of 10 s keeps them all alive.
    advance(0.1f);
    ASSERT_EQ(sparks->particles().size(), 3u);
    const auto& commands = drawn(sparks, {Color3B::WHITE, 128});
    ASSERT_EQ(commands.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const DrawCommand& c = commands[i];
        const auto& p = sparks->particles()[i];
        EXPECT_EQ(c.picture, nullptr);  // no picture: plain squares
        EXPECT_EQ(c.ifMissing, IfMissing::Solid);
        EXPECT_EQ(c.blend, DrawBlend::Additive);
        // The square is centred on the particle, so size 8 runs from -4 to 4; the transform then
        // turns it and moves it to the particle's position.
        EXPECT_EQ(c.rect, Rect(-4, -4, 8, 8));
        // Green 0.5 becomes 0.5 * 255 = 127.5, rounded to 128, and the tint's opacity supplies the
        // alpha.
        EXPECT_EQ(c.color, Color4B(255, 128, 0, 128));
        ASSERT_TRUE(c.hasTransform);
        // A quarter turn clockwise: the square's +x points down the node's y.
        EXPECT_NEAR(c.transform.apply({1, 0}).x, p.position.x, 1e-5f);
        EXPECT_NEAR(c.transform.apply({1, 0}).y, p.position.y - 1, 1e-5f);
    }
    EXPECT_TRUE(drawn(sparks, {Color3B::WHITE, 0}).empty());
}

}  // namespace
}  // namespace engine::test
