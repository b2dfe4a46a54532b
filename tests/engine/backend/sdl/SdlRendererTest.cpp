// The renderer with SDL's software rasteriser into a surface, checked at probe points.
#include "engine/backend/sdl/SdlRenderer.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "engine/backend/sdl/SdlResourceProvider.h"
#include "engine/core/DrawList.h"
#include "engine/core/Transition.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/BitmapText.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/ProgressTimer.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "tests/support/EngineTest.h"
#include "tests/support/VirtualTime.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r, g, b;
};

// Opaque white pictures for exact probes, written once per test run.
void writePicture(const fs::path& path, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
    IMG_SavePNG(s, path.string().c_str());
    SDL_FreeSurface(s);
}

// A white disc of radius 12 with a hard edge on a transparent 32 x 32 picture.
void writeDisc(const fs::path& path) {
    SDL_Surface* disc = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool in = std::hypot(x + 0.5f - 16.0f, y + 0.5f - 16.0f) < 12.0f;
            static_cast<Uint32*>(disc->pixels)[y * disc->pitch / 4 + x] =
                SDL_MapRGBA(disc->format, 255, 255, 255, in ? 255 : 0);
        }
    }
    IMG_SavePNG(disc, path.string().c_str());
    SDL_FreeSurface(disc);
}

class SdlRendererTest : public test::EngineTest {
  protected:
    static constexpr int kW = 640;
    static constexpr int kH = 1136;

    void SetUp() override {
        EngineTest::SetUp();
        dir_ = fs::temp_directory_path() / ("vm-render-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        writePicture(dir_ / "white64.png", 64, 64);
        writePicture(dir_ / "white100x50.png", 100, 50);
        FileUtils* files = FileUtils::getInstance();
        files->addSearchPath(dir_.string());
        files->addSearchPath("fonts/Width_640px");
        files->addSearchPath("images/Width_640px");
        previousProvider_ = setResourceProvider(
            std::make_unique<SdlResourceProvider>(SdlRenderer::defaultFontPath()));

        surface_ = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(sdl_, nullptr) << SDL_GetError();
        renderer_ = std::make_unique<SdlRenderer>(sdl_);
        ScreenMapping mapping;
        mapping.setFrame({kW, kH});
        mapping.setView({640, 1136}, 1, 1);
        mapping.setOutput({kW, kH}, {kW, kH});
        renderer_->setMapping(mapping);
        scene_ = runScene();
    }

    void TearDown() override {
        renderer_.reset();
        SDL_DestroyRenderer(sdl_);
        SDL_FreeSurface(surface_);
        EngineTest::TearDown();
        setResourceProvider(std::move(previousProvider_));
        FileUtils::resetInstance();
        fs::remove_all(dir_);
    }

    // Draws the running scene; SDL refusing any batch would be printed, so nothing may be.
    void draw() {
        testing::internal::CaptureStderr();
        renderer_->render(director()->getRunningScene());
        SDL_RenderFlush(sdl_);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }

    // The pixel at a design point (y up).
    Rgb at(float x, float y) const {
        const int px = static_cast<int>(x);
        const int py = kH - 1 - static_cast<int>(y);
        const auto* row =
            static_cast<const Uint8*>(surface_->pixels) + std::ptrdiff_t{py} * surface_->pitch;
        const Uint32 v = reinterpret_cast<const Uint32*>(row)[px];
        Uint8 r, g, b;
        SDL_GetRGB(v, surface_->format, &r, &g, &b);
        return {r, g, b};
    }

    // Of 32 rays from `centre` across a rim of radius `rim`, how many meet a pixel shaded
    // between the white inside and the black outside (a filtered edge).
    int shadedRays(Vec2 centre, float rim) const {
        int shaded = 0;
        for (int ray = 0; ray < 32; ++ray) {
            const float angle = ray * 2.0f * static_cast<float>(M_PI) / 32.0f;
            int between = 0;
            for (float r = rim - 12; r < rim + 12; r += 0.5f) {
                const int v = at(centre.x + r * std::cos(angle), centre.y + r * std::sin(angle)).r;
                between += v > 40 && v < 215;
            }
            shaded += between > 0;
        }
        return shaded;
    }

    static void expectNear(Rgb actual, Rgb expected, int tolerance, const std::string& where) {
        EXPECT_NEAR(actual.r, expected.r, tolerance) << where;
        EXPECT_NEAR(actual.g, expected.g, tolerance) << where;
        EXPECT_NEAR(actual.b, expected.b, tolerance) << where;
    }

    Panel* panel(Node* parent, Rect r, Color3B color) {
        Panel* p = Panel::create();
        p->setBackGroundColorType(Panel::BackGroundColorType::SOLID);
        p->setBackGroundColor(color);
        p->setAnchorPoint({0, 0});
        p->setContentSize(r.size);
        p->setPosition(r.origin);
        parent->addChild(p);
        return p;
    }

    fs::path dir_;
    std::unique_ptr<ResourceProvider> previousProvider_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    Scene* scene_ = nullptr;
};

constexpr Rgb kBlack{0, 0, 0};

TEST_F(SdlRendererTest, PanelBackgroundTintedByItsColourAndNothingOutsideIt) {
    Panel* p = panel(scene_, {100, 100, 200, 100}, {40, 120, 200});
    draw();
    expectNear(at(200, 150), {40, 120, 200}, 0, "inside");
    expectNear(at(101, 101), {40, 120, 200}, 0, "bottom-left corner");
    expectNear(at(95, 150), kBlack, 0, "left of it");
    expectNear(at(200, 205), kBlack, 0, "above it");
    // The node colour tints the background (the theme colour of a tagged panel).
    p->setBackGroundColor(Color3B::WHITE);
    p->setColor({246, 166, 35});
    draw();
    expectNear(at(200, 150), {246, 166, 35}, 0, "tinted by the node colour");
}

// The theme's rounded picture (200 x 200, corners of radius 30) with insets 32: at any size
// every corner is the same quarter circle of radius 30, the edges straight and the inside
// filled in the background colour. Stretched whole, the corners of a wide panel would be
// wide ellipses and those of a tall one tall ones.
TEST_F(SdlRendererTest, NineSlicedCornersStayRoundAtEverySize) {
    constexpr Rgb kTheme{73, 164, 226};
    constexpr float kRadius = 30.0f;
    struct Case {
        const char* what;
        Rect rect;
        bool image;
    };
    const Case cases[] = {
        {"back button panel", {40, 900, 112, 96}, false},
        {"full-width card", {32, 300, 576, 400}, false},
        {"tall image", {400, 750, 104, 320}, true},
    };
    for (const Case& c : cases) {
        Node* node = nullptr;
        if (c.image) {
            Image* image = Image::create("panel_redondeado.png");
            image->setCapInsets({32, 32, 32, 32});
            image->setAnchorPoint({0, 0});
            image->setColor({kTheme.r, kTheme.g, kTheme.b});
            node = image;
        } else {
            Panel* card = Panel::create();
            card->setBackGroundColorType(Panel::BackGroundColorType::SOLID);
            card->setBackGroundImage("panel_redondeado.png");
            card->setBackGroundImageCapInsets({32, 32, 32, 32});
            card->setBackGroundColor({kTheme.r, kTheme.g, kTheme.b});
            node = card;
        }
        node->setContentSize(c.rect.size);
        node->setPosition(c.rect.origin);
        scene_->addChild(node);
    }
    draw();
    int firstOutside = 0;
    int firstInside = 0;
    for (const Case& c : cases) {
        const float w = c.rect.size.width;
        const float h = c.rect.size.height;
        // Where each corner's circle has its centre, in the node.
        const Vec2 centres[] = {{kRadius, kRadius},
                                {w - kRadius, kRadius},
                                {kRadius, h - kRadius},
                                {w - kRadius, h - kRadius}};
        int inside = 0;
        int outside = 0;
        for (const Vec2 centre : centres) {
            const float x0 = centre.x < w / 2 ? 0.0f : w - 32.0f;
            const float y0 = centre.y < h / 2 ? 0.0f : h - 32.0f;
            for (float y = y0; y < y0 + 32.0f; ++y) {
                for (float x = x0; x < x0 + 32.0f; ++x) {
                    // The distance from the centre, counted only beyond it on each axis: the
                    // rounded rectangle's inside is d < 30.
                    const float px = x + 0.5f;
                    const float py = y + 0.5f;
                    const float bx = centre.x < w / 2 ? centre.x - px : px - centre.x;
                    const float by = centre.y < h / 2 ? centre.y - py : py - centre.y;
                    const float d = std::hypot(std::max(0.0f, bx), std::max(0.0f, by));
                    if (std::fabs(d - kRadius) < 2.0f) {
                        continue;  // the anti-aliased rim
                    }
                    const Rgb want = d > kRadius ? kBlack : kTheme;
                    const Rgb got = at(c.rect.origin.x + x, c.rect.origin.y + y);
                    const bool match = std::abs(got.r - want.r) <= 3 &&
                                       std::abs(got.g - want.g) <= 3 &&
                                       std::abs(got.b - want.b) <= 3;
                    (d > kRadius ? outside : inside) += 1;
                    EXPECT_TRUE(match) << c.what << " at (" << x << ", " << y << "): got " << got.r
                                       << "," << got.g << "," << got.b;
                    if (!match) {
                        return;  // one pixel says enough
                    }
                }
            }
        }
        // The cut-off corners were probed, and they are the same at every size.
        EXPECT_GT(outside, 4 * 100) << c.what;
        EXPECT_GT(inside, 4 * 700) << c.what;
        if (&c != &cases[0]) {
            EXPECT_EQ(outside, firstOutside) << c.what;
            EXPECT_EQ(inside, firstInside) << c.what;
        }
        firstOutside = &c == &cases[0] ? outside : firstOutside;
        firstInside = &c == &cases[0] ? inside : firstInside;
        // Straight edges and a filled middle, one unit in from each side.
        expectNear(at(c.rect.midX(), c.rect.minY() + 1), kTheme, 3,
                   std::string(c.what) + " bottom");
        expectNear(at(c.rect.midX(), c.rect.maxY() - 1), kTheme, 3, std::string(c.what) + " top");
        expectNear(at(c.rect.minX() + 1, c.rect.midY()), kTheme, 3, std::string(c.what) + " left");
        expectNear(at(c.rect.maxX() - 1, c.rect.midY()), kTheme, 3, std::string(c.what) + " right");
        expectNear(at(c.rect.midX(), c.rect.midY()), kTheme, 3, std::string(c.what) + " middle");
        expectNear(at(c.rect.minX() - 2, c.rect.midY()), kBlack, 0,
                   std::string(c.what) + " beside");
    }
}

// The rows and columns of a nine-sliced panel meet at fractional pixels on most screens; the
// software renderer copies each upright piece as whole pixels, so they must meet exactly or a
// one-pixel seam of whatever lies beneath shows through.
TEST_F(SdlRendererTest, NineSlicedPiecesMeetWithoutSeams) {
    constexpr Rgb kTheme{73, 164, 226};
    const Rect rects[] = {{40.4f, 300.3f, 112.6f, 96.7f}, {200.7f, 500.45f, 301.3f, 150.55f}};
    for (const Rect& rect : rects) {
        Panel* card = Panel::create();
        card->setBackGroundColorType(Panel::BackGroundColorType::SOLID);
        card->setBackGroundImage("panel_redondeado.png");
        card->setBackGroundImageCapInsets({32, 32, 32, 32});
        card->setBackGroundColor({kTheme.r, kTheme.g, kTheme.b});
        card->setContentSize(rect.size);
        card->setPosition(rect.origin);
        scene_->addChild(card);
    }
    draw();
    for (const Rect& rect : rects) {
        for (float y = rect.minY() + 2; y < rect.maxY() - 2; ++y) {
            expectNear(at(rect.midX(), y), kTheme, 3, "column at y " + std::to_string(y));
        }
        for (float x = rect.minX() + 2; x < rect.maxX() - 2; ++x) {
            expectNear(at(x, rect.midY()), kTheme, 3, "row at x " + std::to_string(x));
        }
    }
}

TEST_F(SdlRendererTest, RadialTimerAtAQuarterCoversOnlyTheTopRightQuarter) {
    ProgressTimer* timer = ProgressTimer::create("white64.png");
    ASSERT_NE(timer, nullptr);
    timer->setAnchorPoint({0.5f, 0.5f});
    timer->setPosition({320, 568});
    timer->setScale(200.0f / 64.0f);
    timer->setColor({255, 0, 0});
    timer->setPercentage(25);
    scene_->addChild(timer);
    draw();
    expectNear(at(360, 608), {255, 0, 0}, 0, "top-right quarter");
    expectNear(at(410, 658), {255, 0, 0}, 0, "top-right corner region");
    expectNear(at(280, 608), kBlack, 0, "top-left quarter");
    expectNear(at(280, 528), kBlack, 0, "bottom-left quarter");
    expectNear(at(360, 528), kBlack, 0, "bottom-right quarter");
    timer->setPercentage(75);
    draw();
    expectNear(at(360, 528), {255, 0, 0}, 0, "75 %: bottom-right filled");
    expectNear(at(280, 528), {255, 0, 0}, 0, "75 %: bottom-left filled");
    expectNear(at(280, 608), kBlack, 0, "75 %: top-left still empty");
    timer->setPercentage(100);
    draw();
    expectNear(at(280, 608), {255, 0, 0}, 0, "100 %: all filled");
    // Every sweep of a 120-unit picture (the gallery's) is drawn: its fan's texture
    // coordinates stray a rounding step below 0 at some angles, which SDL refuses.
    ProgressTimer* picture = ProgressTimer::create("gallery_radial.png");
    ASSERT_NE(picture, nullptr);
    picture->setPosition({100, 100});
    scene_->addChild(picture);
    for (int tenths = 1; tenths <= 1000; ++tenths) {
        picture->setPercentage(tenths / 10.0f);
        draw();
    }
}

// A radial timer's fan samples the nearest texel: of a scaled picture that is stair-stepped
// unless it samples the picture already scaled (filtered) to its size on screen. The sweep is
// the same either way.
TEST_F(SdlRendererTest, RadialTimersAreFilteredWhenAsked) {
    writeDisc(dir_ / "disc.png");
    for (const bool filtered : {false, true}) {
        SCOPED_TRACE(filtered ? "filtered" : "nearest");
        renderer_->setFilterInSoftware(filtered);
        ProgressTimer* timer = ProgressTimer::create("disc.png");
        ASSERT_NE(timer, nullptr);
        timer->setPosition({320, 568});
        timer->setScale(6.0f);
        timer->setPercentage(100);
        scene_->addChild(timer);
        draw();
        const int shaded = shadedRays({320, 568}, 72);
        if (filtered) {
            EXPECT_EQ(shaded, 32);
        } else {
            EXPECT_LT(shaded, 4);
        }
        timer->setPercentage(25);
        draw();
        expectNear(at(320 + 30, 568 + 30), {255, 255, 255}, 0, "top-right quarter");
        expectNear(at(320 - 30, 568 + 30), kBlack, 0, "top-left quarter");
        expectNear(at(320 + 30, 568 - 30), kBlack, 0, "bottom-right quarter");
        timer->removeFromParent();
    }
}

// A filtered radial timer as large as the tablet's box dial: SDL's software triangles read far
// outside a texture once a triangle is large beside it (the box screen crashed at 1536 pixels
// wide), so every point of the sweep must show the picture and nothing else.
TEST_F(SdlRendererTest, ATabletSizedRadialTimerShowsOnlyItsPicture) {
    constexpr int kSide = 1600;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    {
        SdlRenderer renderer(sdl);
        ScreenMapping mapping;
        mapping.setFrame({kSide, kSide});
        mapping.setView({kSide, kSide}, 1, 1);
        mapping.setOutput({kSide, kSide}, {kSide, kSide});
        renderer.setMapping(mapping);
        renderer.setFilterInSoftware(true);
        ProgressTimer* timer = ProgressTimer::create("white64.png");
        ASSERT_NE(timer, nullptr);
        timer->setPosition({800.0f, 800.5f});
        timer->setScale(1100.0f / 64.0f);
        timer->setColor({255, 0, 0});
        timer->setPercentage(99);
        scene_->addChild(timer);
        testing::internal::CaptureStderr();
        renderer.render(director()->getRunningScene());
        SDL_RenderFlush(sdl);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        int wrong = 0;
        for (int y = 300; y < 1300; y += 7) {
            const auto* row = static_cast<const Uint8*>(surface->pixels) +
                              std::ptrdiff_t{kSide - 1 - y} * surface->pitch;
            for (int x = 300; x < 1300; x += 7) {
                // Away from the sweep's start (straight up from the centre) and its edge.
                const bool nearStart = x > 760 && x < 840 && y > 800;
                if (nearStart || x < 256 || x > 1344) {
                    continue;
                }
                Uint8 r, g, b;
                SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], surface->format, &r, &g, &b);
                wrong += !(r == 255 && g == 0 && b == 0);
            }
        }
        EXPECT_EQ(wrong, 0);
        timer->removeFromParent();
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}

// Batched as triangles or, filtered, copied one by one: the same place on screen.
TEST_F(SdlRendererTest, RotatedScaledSpriteCornersLandWhereTheTransformPutsThem) {
    for (const bool filtered : {false, true}) {
        SCOPED_TRACE(filtered ? "filtered" : "batched");
        renderer_->setFilterInSoftware(filtered);
        // A panel parent that is itself moved and scaled: every ancestor counts.
        Node* parent = Node::create();
        parent->setPosition({100, 200});
        parent->setScale(1.5f);
        scene_->addChild(parent);
        Sprite* sprite = Sprite::create("white100x50.png");
        ASSERT_EQ(sprite->getContentSize(), (Size{100, 50}));
        sprite->setPosition({150, 250});
        sprite->setScale(1.2f, 0.8f);
        sprite->setRotation(30);
        sprite->setColor({0, 255, 0});
        parent->addChild(sprite);
        draw();
        EXPECT_EQ(renderer_->getStats().copies, filtered ? 1 : 0);
        const Vec2 centre = sprite->convertToWorldSpace({50, 25});
        const Vec2 corners[] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
        for (const Vec2& c : corners) {
            const Vec2 w = sprite->convertToWorldSpace(c);
            const Vec2 inside = centre + (w - centre) * 0.9f;
            const Vec2 outside = centre + (w - centre) * 1.1f;
            const std::string where =
                "corner (" + std::to_string(c.x) + "," + std::to_string(c.y) + ")";
            expectNear(at(inside.x, inside.y), {0, 255, 0}, 0, where + " inside");
            expectNear(at(outside.x, outside.y), kBlack, 0, where + " outside");
        }
        // Clockwise: the local top-right corner goes right and down from the top.
        const Vec2 topRight = sprite->convertToWorldSpace({100, 50});
        const Vec2 topLeft = sprite->convertToWorldSpace({0, 50});
        EXPECT_GT(topLeft.y, topRight.y);
        parent->removeFromParent();
    }
}

// A picture whose shape is a hard-edged disc, scaled and turned: sampled at the nearest texel
// every pixel is the disc or the ground, while filtered (as a GPU renderer draws it) its rim
// shades from one to the other, all the way round. Upright and scaled, SDL filters it itself.
TEST_F(SdlRendererTest, TurnedPicturesAreFilteredWhenAskedAsUprightOnesAlwaysAre) {
    writeDisc(dir_ / "disc.png");
    struct Case {
        const char* what;
        bool filtered;
        float rotation;
        bool shaded;  // a rim of in-between shades all round
    };
    const Case cases[] = {
        {"turned, batched", false, 30, false},
        {"turned, filtered", true, 30, true},
        {"a quarter turn, filtered", true, 90, true},
        {"upright", false, 0, true},
    };
    for (const Case& c : cases) {
        renderer_->setFilterInSoftware(c.filtered);
        Sprite* sprite = Sprite::create("disc.png");
        sprite->setPosition({320, 568});
        sprite->setScale(6.0f);
        sprite->setRotation(c.rotation);
        scene_->addChild(sprite);
        draw();
        const int shaded = shadedRays({320, 568}, 72);
        if (c.shaded) {
            EXPECT_EQ(shaded, 32) << c.what;
        } else {
            EXPECT_LT(shaded, 4) << c.what;
        }
        expectNear(at(320, 568), {255, 255, 255}, 0, std::string(c.what) + " middle");
        expectNear(at(320 + 90, 568), kBlack, 0, std::string(c.what) + " beyond the rim");
        sprite->removeFromParent();
    }
}

// A copied picture keeps what a batched one has: the node's tint and opacity, a mirror, and
// the pictures after it in their own colours.
TEST_F(SdlRendererTest, FilteredTurnedPicturesKeepTintOpacityAndMirroring) {
    // The top half red on the left and blue on the right, the bottom half green: every mirror
    // and turn shows.
    SDL_Surface* parts = SDL_CreateRGBSurfaceWithFormat(0, 100, 50, 32, SDL_PIXELFORMAT_RGBA32);
    const SDL_Rect topLeft{0, 0, 50, 25};
    const SDL_Rect topRight{50, 0, 50, 25};
    const SDL_Rect bottom{0, 25, 100, 25};
    SDL_FillRect(parts, &topLeft, SDL_MapRGBA(parts->format, 255, 0, 0, 255));
    SDL_FillRect(parts, &topRight, SDL_MapRGBA(parts->format, 0, 0, 255, 255));
    SDL_FillRect(parts, &bottom, SDL_MapRGBA(parts->format, 0, 255, 0, 255));
    IMG_SavePNG(parts, (dir_ / "parts.png").string().c_str());
    SDL_FreeSurface(parts);
    renderer_->setFilterInSoftware(true);
    struct Case {
        const char* what;
        float scaleX, scaleY;
        Color3B tint;
        std::uint8_t opacity;
    };
    const Case cases[] = {
        {"plain", 1.5f, 1.5f, Color3B::WHITE, 255},
        {"mirrored left to right", -1.5f, 1.5f, Color3B::WHITE, 255},
        {"mirrored top to bottom", 1.5f, -1.5f, Color3B::WHITE, 255},
        {"tinted and half transparent", 1.5f, 1.5f, {128, 255, 255}, 128},
    };
    for (const Case& c : cases) {
        Sprite* sprite = Sprite::create("parts.png");
        sprite->setPosition({200, 400});
        sprite->setScale(c.scaleX, c.scaleY);
        sprite->setRotation(20);
        sprite->setColor(c.tint);
        sprite->setOpacity(c.opacity);
        scene_->addChild(sprite);
        // The same picture upright after it, untinted: drawn in its own colours.
        Sprite* after = Sprite::create("parts.png");
        after->setPosition({450, 800});
        scene_->addChild(after);
        draw();
        EXPECT_EQ(renderer_->getStats().copies, 1) << c.what;
        const float a = c.opacity / 255.0f;
        const Rgb red{static_cast<int>(c.tint.r * a), 0, 0};
        const Rgb blue{0, 0, static_cast<int>(c.tint.b * a)};
        const Rgb green{0, static_cast<int>(c.tint.g * a), 0};
        // Wherever the node's own parts land (local y up: the top half is y 25 to 50).
        const std::pair<Vec2, Rgb> parts[] = {
            {{25, 40}, red}, {{75, 40}, blue}, {{20, 10}, green}, {{80, 10}, green}};
        for (const auto& [local, colour] : parts) {
            const Vec2 w = sprite->convertToWorldSpace(local);
            expectNear(at(w.x, w.y), colour, 2,
                       std::string(c.what) + " at (" + std::to_string(local.x) + ", " +
                           std::to_string(local.y) + ")");
        }
        expectNear(at(425, 810), {255, 0, 0}, 0, std::string(c.what) + ": the upright one after");
        expectNear(at(475, 810), {0, 0, 255}, 0, std::string(c.what) + ": the upright one after");
        expectNear(at(450, 790), {0, 255, 0}, 0, std::string(c.what) + ": the upright one after");
        sprite->removeFromParent();
        after->removeFromParent();
    }
}

TEST_F(SdlRendererTest, ClippedScrollViewHidesWhatLiesOutsideIt) {
    ScrollView* view = ScrollView::create();
    view->setAnchorPoint({0, 0});
    view->setContentSize({200, 200});
    view->setPosition({200, 400});
    view->setInnerContainerSize({200, 600});
    scene_->addChild(view);
    // A tall child across the whole inner container: most of it lies above the view.
    Panel* content = panel(view, {0, 0, 200, 600}, {250, 200, 0});
    ASSERT_EQ(content->getParent(), view->getInnerContainer());
    draw();
    expectNear(at(300, 500), {250, 200, 0}, 0, "inside the view");
    expectNear(at(300, 650), kBlack, 0, "above the view, where the content lies");
    expectNear(at(300, 390), kBlack, 0, "below the view");
    // A non-clipping panel lets the same content show.
    Panel* open = panel(scene_, {450, 400, 100, 100}, {10, 10, 10});
    panel(open, {0, 0, 100, 300}, {0, 200, 250});
    draw();
    expectNear(at(500, 650), {0, 200, 250}, 0, "outside a panel that does not clip");
    open->setClippingEnabled(true);
    draw();
    expectNear(at(500, 650), kBlack, 0, "outside a clipping panel");
    expectNear(at(500, 450), {0, 200, 250}, 0, "inside a clipping panel");
}

TEST_F(SdlRendererTest, BitmapLabelGlyphsAreDrawnWhiteTintedToTheThemeColour) {
    BitmapText* label = BitmapText::create("88", "geosanslight_number_roman_164.fnt");
    ASSERT_FALSE(label->glyphQuads().empty()) << "the font should load from fonts/Width_640px";
    label->setAnchorPoint({0, 0});
    label->setPosition({100, 500});
    const Color3B theme{220, 40, 60};
    label->setColor(theme);
    scene_->addChild(label);
    draw();
    // Every drawn pixel of the label is a shade of the theme colour (white glyphs times the
    // tint over black): red dominant, never white; and enough of them to be glyphs.
    int lit = 0;
    int untinted = 0;
    const Size size = label->getContentSize();
    for (float y = 500; y < 500 + size.height; y += 2) {
        for (float x = 100; x < 100 + size.width; x += 2) {
            const Rgb p = at(x, y);
            if (p.r + p.g + p.b > 60) {
                ++lit;
                if (p.g > p.r * 0.4 || p.b > p.r * 0.45) {
                    ++untinted;
                }
            }
        }
    }
    EXPECT_GT(lit, 100);
    EXPECT_EQ(untinted, 0);
    int fullTint = 0;
    for (float y = 500; y < 500 + size.height; y += 1) {
        for (float x = 100; x < 100 + size.width; x += 1) {
            const Rgb p = at(x, y);
            fullTint += std::abs(p.r - theme.r) <= 2 && std::abs(p.g - theme.g) <= 2;
        }
    }
    EXPECT_GT(fullTint, 20) << "glyph interiors show the theme colour itself";
}

TEST_F(SdlRendererTest, HalfOpacityCascadesFromAPanelToItsImage) {
    Panel* holder = Panel::create();
    holder->setAnchorPoint({0, 0});
    holder->setContentSize({200, 200});
    holder->setPosition({100, 100});
    holder->setOpacity(128);
    scene_->addChild(holder);
    Image* image = Image::create("white64.png");
    image->setPosition({100, 100});
    holder->addChild(image);
    Sprite* plain = Sprite::create("white64.png");
    plain->setPosition({400, 200});
    Node* plainParent = Node::create();  // a plain node does not cascade
    plainParent->setOpacity(128);
    plainParent->addChild(plain);
    scene_->addChild(plainParent);
    draw();
    expectNear(at(200, 200), {128, 128, 128}, 2, "image under a half-transparent panel");
    expectNear(at(400, 200), {255, 255, 255}, 0, "sprite under a plain node");
}

TEST_F(SdlRendererTest, TiledFadeHalfWayShowsOutgoingTilesOnlyTowardsTheBottomLeft) {
    panel(scene_, {0, 0, 640, 1136}, {200, 0, 0});
    Scene* next = Scene::create();
    panel(next, {0, 0, 640, 1136}, {0, 0, 200});
    auto* fade = TransitionFadeTR::create(1.0f, next);
    director()->pushScene(fade);
    test::advance(0.5f);
    ASSERT_TRUE(director()->isInTransition());
    draw();
    const int cols = fade->getGridColumns();
    const int rows = fade->getGridRows();
    const float p = fade->getProgress();
    EXPECT_NEAR(p, 0.5f, 0.02f);
    int checked = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const float s = TransitionFadeTR::outTileOpacity(c, r, cols, rows, p);
            const float cx = (c + 0.5f) * 640.0f / cols;
            const float cy = (r + 0.5f) * 1136.0f / rows;
            const Rgb centre = at(cx, cy);
            if (s >= 0.5f) {
                expectNear(centre, {200, 0, 0}, 0,
                           "outgoing tile " + std::to_string(c) + "," + std::to_string(r));
                ++checked;
            } else if (s == 0.0f) {
                expectNear(centre, {0, 0, 200}, 0,
                           "gone tile " + std::to_string(c) + "," + std::to_string(r));
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, cols * rows / 2);
    // Half-way the top-right is the incoming scene and the bottom-left still the outgoing one.
    expectNear(at(630, 1126), {0, 0, 200}, 0, "top-right");
    expectNear(at(10, 10), {200, 0, 0}, 0, "bottom-left");
}

// Mid-way every pixel of the frame is the same pixel of one of the two screens' pictures: the
// outgoing one where its tile is still shown, the incoming one elsewhere. A tile moved,
// scaled or cut short would put pieces of text and boxes in other places.
TEST_F(SdlRendererTest, TiledFadeShowsWholeTilesOfTheTwoPictures) {
    // Two busy screens: bands of colour that differ from pixel column to column and row to
    // row, and a line of text across several tiles.
    const auto fill = [this](Node* scene, int seed) {
        for (int i = 0; i < 40; ++i) {
            panel(scene, {0, i * 28.4f, 640, 28.4f},
                  {static_cast<uint8_t>(seed + 6 * i), static_cast<uint8_t>(40 + seed), 90});
            panel(scene, {i * 16.0f, 0, 7, 1136},
                  {static_cast<uint8_t>(250 - 5 * i), 200, static_cast<uint8_t>(seed + 3 * i)});
        }
        Text* text = Text::create("Your score 658", "", 72);
        text->setAnchorPoint({0, 0});
        text->setPosition({40.0f + seed, 520});
        text->setTextColor(Color4B(255, 255, 255, 255));
        scene->addChild(text);
    };
    fill(scene_, 10);
    Scene* next = Scene::create();
    fill(next, 60);
    const auto picture = [this](Scene* scene) {
        renderer_->render(scene);
        SDL_RenderFlush(sdl_);
        std::vector<Rgb> pixels;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                pixels.push_back(at(static_cast<float>(x), static_cast<float>(kH - 1 - y)));
            }
        }
        return pixels;
    };
    const std::vector<Rgb> out = picture(scene_);
    const std::vector<Rgb> in = picture(next);

    auto* fade = TransitionFadeTR::create(1.0f, next);
    director()->pushScene(fade);
    for (const float step : {0.3f, 0.2f, 0.2f}) {
        test::advance(step);
        ASSERT_TRUE(director()->isInTransition());
        draw();
        const int cols = fade->getGridColumns();
        const int rows = fade->getGridRows();
        int outPixels = 0;
        int inPixels = 0;
        int wrong = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                // Tile edges fall on fractional design positions: the pixel on either side
                // belongs to whichever tile the rounding gives it.
                const float fx = (x + 0.5f) * cols / kW;
                const float fy = (kH - y - 0.5f) * rows / kH;
                if (std::fabs(fx - std::round(fx)) * kW / cols < 1.0f ||
                    std::fabs(fy - std::round(fy)) * kH / rows < 1.0f) {
                    continue;
                }
                const bool shown =
                    fade->getOutTileOpacity(static_cast<int>(fx), static_cast<int>(fy)) > 0.0f;
                const Rgb expected = (shown ? out : in)[std::size_t(y) * kW + x];
                const Rgb actual = at(static_cast<float>(x), static_cast<float>(kH - 1 - y));
                if (actual.r != expected.r || actual.g != expected.g || actual.b != expected.b) {
                    if (++wrong <= 5) {
                        ADD_FAILURE()
                            << "pixel " << x << "," << y << " at progress " << fade->getProgress()
                            << " is not the " << (shown ? "outgoing" : "incoming")
                            << " picture's: " << actual.r << " " << actual.g << " " << actual.b
                            << " vs " << expected.r << " " << expected.g << " " << expected.b;
                    }
                }
                (shown ? outPixels : inPixels) += 1;
            }
        }
        EXPECT_EQ(wrong, 0) << "at progress " << fade->getProgress();
        EXPECT_GT(outPixels, 0) << "at progress " << fade->getProgress();
        EXPECT_GT(inPixels, 0) << "at progress " << fade->getProgress();
    }
}

// The phone shape of 540 x 960 pixels: the view is the design width scaled by 540 / 640.
class SmallFrame {
  public:
    SmallFrame() {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl_ = SDL_CreateSoftwareRenderer(surface_);
        renderer_ = std::make_unique<SdlRenderer>(sdl_);
        const float scale = 540.0f / 640.0f;
        ScreenMapping mapping;
        mapping.setFrame({540, 960});
        mapping.setView({640, 960 / scale}, scale, scale);
        mapping.setOutput({540, 960}, {540, 960});
        renderer_->setMapping(mapping);
    }
    ~SmallFrame() {
        renderer_.reset();
        SDL_DestroyRenderer(sdl_);
        SDL_FreeSurface(surface_);
    }
    SmallFrame(const SmallFrame&) = delete;
    SmallFrame& operator=(const SmallFrame&) = delete;

    // Draws the running scene; nothing may be refused.
    void draw() {
        testing::internal::CaptureStderr();
        renderer_->render(Director::getInstance()->getRunningScene());
        SDL_RenderFlush(sdl_);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    // The pixel at (x, y) of the frame, y down.
    Rgb pixel(int x, int y) const {
        const Uint32 v = static_cast<const Uint32*>(surface_->pixels)[y * surface_->pitch / 4 + x];
        Uint8 r, g, b;
        SDL_GetRGB(v, surface_->format, &r, &g, &b);
        return {r, g, b};
    }
    // The frame pixels a node's box covers (rounded outwards), y down.
    SDL_Rect box(const Node* node) const {
        const Size size = node->getContentSize();
        const Vec2 a = renderer_->getMapping().designToPixel(node->convertToWorldSpace({0, 0}));
        const Vec2 b = renderer_->getMapping().designToPixel(
            node->convertToWorldSpace({size.width, size.height}));
        const int x0 = static_cast<int>(std::floor(std::min(a.x, b.x)));
        const int y0 = static_cast<int>(std::floor(std::min(a.y, b.y)));
        return {x0, y0, static_cast<int>(std::ceil(std::max(a.x, b.x))) - x0,
                static_cast<int>(std::ceil(std::max(a.y, b.y))) - y0};
    }

  private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
};

// Tiles of fractional pixel size (a 540-pixel frame in 7 columns): the last column's texture
// coordinates come out a rounding step above 1, which SDL refuses for the whole batch.
TEST_F(SdlRendererTest, TiledFadeDrawsEveryTileOnAFrameOfFractionalTiles) {
    SmallFrame frame;
    panel(scene_, {0, 0, 640, 1200}, {200, 0, 0});
    Scene* next = Scene::create();
    panel(next, {0, 0, 640, 1200}, {0, 0, 200});
    director()->pushScene(TransitionFadeTR::create(1.0f, next));
    test::tickFrames(2);  // just begun: every outgoing tile still whole
    frame.draw();
    for (const SDL_Point p : {SDL_Point{535, 5}, SDL_Point{535, 955}, SDL_Point{5, 955}}) {
        const Rgb c = frame.pixel(p.x, p.y);
        EXPECT_EQ(c.r, 200) << p.x << "," << p.y;
        EXPECT_EQ(c.b, 0) << p.x << "," << p.y;
    }
}

// Small labels put an underscore in the last texel row of their picture; at 540 x 960 the
// software renderer lost that row ("Panel_2 tapped" read "Panel 2 tapped"). Every size the
// screens use keeps it, in the system font and the caption font.
TEST_F(SdlRendererTest, UnderscoresOfSmallLabelsAreDrawnAtTheSmallPhoneShape) {
    SmallFrame frame;
    struct Case {
        const char* font;  // empty: the system font
        float size;
    };
    const Case cases[] = {
        {"", 16}, {"", 20}, {"", 22}, {"", 26}, {"caption_64.fnt", 26}, {"caption_64.fnt", 40}};
    float y = 60;
    std::vector<Node*> labels;
    for (const Case& c : cases) {
        Node* label = nullptr;
        if (*c.font == '\0') {
            Text* text = Text::create("__", "", c.size);
            text->setTextColor(Color4B(255, 255, 255, 255));
            label = text;
        } else {
            BitmapText* text = BitmapText::create("__", c.font);
            text->setScale(c.size / 64.0f);
            label = text;
        }
        label->setAnchorPoint({0, 0});
        label->setPosition({100.3f, y + 0.6f});
        scene_->addChild(label);
        labels.push_back(label);
        y += 90;
    }
    frame.draw();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const SDL_Rect box = frame.box(labels[i]);
        ASSERT_GT(box.w, 10) << i;
        // The underscores are one bar across most of the label's width.
        int widest = 0;
        for (int py = box.y; py < box.y + box.h + 2; ++py) {
            int lit = 0;
            for (int px = box.x; px < box.x + box.w; ++px) {
                lit += frame.pixel(px, py).r > 100;
            }
            widest = std::max(widest, lit);
        }
        EXPECT_GT(widest, box.w * 6 / 10)
            << (*cases[i].font ? cases[i].font : "system font") << " at " << cases[i].size;
    }
}

TEST_F(SdlRendererTest, CrossFadeBlendsTheOutgoingSceneOverTheIncoming) {
    panel(scene_, {0, 0, 640, 1136}, {200, 0, 0});
    Scene* next = Scene::create();
    panel(next, {0, 0, 640, 1136}, {0, 0, 200});
    auto* cross = TransitionCrossFade::create(1.0f, next);
    director()->pushScene(cross);
    test::advance(0.5f);
    draw();
    const float a = cross->getOutOpacity() / 255.0f;
    expectNear(at(320, 568), {static_cast<int>(200 * a), 0, static_cast<int>(200 * (1 - a))}, 3,
               "mix");
}

TEST_F(SdlRendererTest, SpritesOfOneTextureShareOneGeometryCall) {
    for (int i = 0; i < 50; ++i) {
        Sprite* s = Sprite::create("white64.png");
        s->setPosition({float(10 * i), float(20 * i)});
        s->setRotation(float(i * 7));
        scene_->addChild(s);
    }
    draw();
    EXPECT_EQ(renderer_->getStats().geometryCalls, 1);
    EXPECT_EQ(renderer_->getStats().triangles, 100);
    // A panel between two runs of sprites splits them: three calls in draw order.
    panel(scene_, {0, 0, 10, 10}, {1, 2, 3});
    Sprite* last = Sprite::create("white64.png");
    scene_->addChild(last);
    draw();
    EXPECT_EQ(renderer_->getStats().geometryCalls, 3);
}

TEST_F(SdlRendererTest, SystemFontLabelIsDrawnInItsTextColour) {
    Text* text = Text::create("Velomind", "", 48);
    text->setAnchorPoint({0, 0});
    text->setPosition({100, 700});
    text->setTextColor(Color4B(0, 255, 0, 255));
    scene_->addChild(text);
    draw();
    const Size size = text->getContentSize();
    ASSERT_GT(size.width, 100) << "measured with the bundled font";
    int green = 0;
    for (float y = 700; y < 700 + size.height; y += 1) {
        for (float x = 100; x < 100 + size.width; x += 1) {
            const Rgb p = at(x, y);
            EXPECT_EQ(p.r, 0);
            green += p.g > 200 && p.r == 0 && p.b == 0;
        }
    }
    EXPECT_GT(green, 200);
}

// When the system takes the render targets' contents or every texture (a device reset), the
// renderer lets its textures go and makes them again: the next frame is the same picture.
TEST_F(SdlRendererTest, AFrameAfterTheTexturesAreLostIsTheSameAsBefore) {
    writeDisc(dir_ / "disc.png");
    renderer_->setFilterInSoftware(true);
    Sprite* sprite = Sprite::create("white100x50.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition({160, 200});
    sprite->setColor({0, 0, 255});
    scene_->addChild(sprite);
    Text* text = Text::create("Velomind", "", 48);
    text->setPosition({320, 900});
    scene_->addChild(text);
    ProgressTimer* timer = ProgressTimer::create("disc.png");
    ASSERT_NE(timer, nullptr);
    timer->setPosition({320, 568});
    timer->setScale(3.0f);
    timer->setPercentage(60);
    scene_->addChild(timer);
    draw();
    const auto frame = [this] {
        const auto* bytes = static_cast<const Uint8*>(surface_->pixels);
        return std::vector<Uint8>(bytes, bytes + std::ptrdiff_t{surface_->pitch} * kH);
    };
    const std::vector<Uint8> before = frame();
    for (const SdlRenderer::Lost lost :
         {SdlRenderer::Lost::TargetContents, SdlRenderer::Lost::AllTextures}) {
        renderer_->lose(lost);
        draw();
        EXPECT_TRUE(frame() == before)
            << (lost == SdlRenderer::Lost::AllTextures ? "all" : "targets");
    }
}

// The default font is looked up once, not for every label in every frame (each lookup stats a
// file in every search path): a label keeps drawing after the search paths change.
TEST_F(SdlRendererTest, TheDefaultFontIsLookedUpOnceForEveryFrame) {
    Text* text = Text::create("Velomind", "", 48);
    text->setAnchorPoint({0, 0});
    text->setPosition({100, 700});
    scene_->addChild(text);
    const auto litPixels = [&] {
        int lit = 0;
        const Size size = text->getContentSize();
        for (float y = 700; y < 700 + size.height; y += 1) {
            for (float x = 100; x < 100 + size.width; x += 1) {
                lit += at(x, y).r > 200;
            }
        }
        return lit;
    };
    draw();
    const int first = litPixels();
    ASSERT_GT(first, 200);
    FileUtils::getInstance()->setSearchPaths({});
    FileUtils::getInstance()->setResourceRoot(dir_.string());
    ASSERT_EQ(SdlRenderer::defaultFontPath(), "");
    text->setString("Velomind!");  // a new texture, drawn with the font found before
    draw();
    EXPECT_GT(litPixels(), first);
}

TEST_F(SdlRendererTest, ParticlesAreDrawnAroundTheEmitter) {
    ParticleConfig config;
    config.maxParticles = 50;
    config.life = 2;
    config.speed = 40;
    config.angleVariance = 180;
    config.startSize = 12;
    config.startColor = Color4F(1, 1, 0, 1);
    config.endColor = Color4F(1, 1, 0, 1);
    ParticleSystem* particles = ParticleSystem::createWithConfig(config);
    ASSERT_NE(particles, nullptr);
    particles->setRandomSeed(3);
    particles->setPosition({320, 568});
    scene_->addChild(particles);
    test::advance(0.5f);
    ASSERT_FALSE(particles->particles().empty());
    draw();
    int yellow = 0;
    for (float y = 468; y < 668; y += 2) {
        for (float x = 220; x < 420; x += 2) {
            const Rgb p = at(x, y);
            yellow += p.r > 200 && p.g > 200 && p.b < 30;
        }
    }
    EXPECT_GT(yellow, 20);
}

// A node kind the renderer has never heard of: it is drawn from what its list says, in its
// tint. A picture that cannot be loaded leaves its quad out, draws it solid, or is stood in
// for, as each command asks.
class Swatches : public Node {
  public:
    void draw(DrawList& list, const DrawTint& tint) const override {
        const Color4B blue{0, 0, 255, 255};
        list.solid({0, 0, 40, 40}, Color4B{tint.color, tint.opacity});
        list.picture(white_, {50, 0, 40, 40}, Color4B{0, 255, 0, 255});
        list.solidInstead(white_, {100, 0, 40, 40}, blue, DrawBlend::Opaque);
        list.solidInstead(missing_, {150, 0, 40, 40}, blue, DrawBlend::Opaque);
        list.picture(missing_, {200, 0, 40, 40}, Color4B{255, 255, 255, 255});
        AffineTransform centre;
        centre.tx = 270;
        centre.ty = 20;
        list.transformedQuad(missing_, centre, {-20, -20, 40, 40}, Color4B{255, 255, 0, 255},
                             DrawBlend::Alpha);
    }

  private:
    std::string white_ = FileUtils::getInstance()->fullPathForFilename("white64.png");
    std::string missing_ = "/nowhere/missing.png";
};

TEST_F(SdlRendererTest, ANodeKindOfItsOwnIsDrawnFromItsDrawList) {
    auto* swatches = makeAutoreleased<Swatches>();
    swatches->setPosition({100, 300});
    swatches->setColor({255, 0, 0});
    scene_->addChild(swatches);
    draw();
    const struct {
        float x;
        Rgb expected;
        const char* what;
    } probes[] = {
        {120, {255, 0, 0}, "solid, in the node's colour"},
        {170, {0, 255, 0}, "picture"},
        {220, kBlack, "stand-in for a picture that is there"},
        {270, {0, 0, 255}, "stand-in for a missing picture"},
        {320, kBlack, "missing picture"},
        {370, {255, 255, 0}, "missing picture drawn solid"},
    };
    for (const auto& probe : probes) {
        expectNear(at(probe.x, 320), probe.expected, 0, probe.what);
    }
    expectNear(at(120, 350), kBlack, 0, "above the quads");
}

TEST_F(SdlRendererTest, LetterboxBarsStayClearAndContentIsCentred) {
    // The same frame shown in a drawable twice as wide: bars of 320 pixels left and right
    // at half... here the surface is the drawable, so shrink the frame into it instead.
    ScreenMapping mapping;
    mapping.setFrame({320, 1136});
    mapping.setView({640, 2272}, 0.5f, 0.5f);
    mapping.setOutput({kW, kH}, {kW, kH});
    renderer_->setMapping(mapping);
    panel(scene_, {0, 0, 640, 2272}, {90, 90, 90});
    draw();
    expectNear(at(100, 568), kBlack, 0, "left bar");
    expectNear(at(540, 568), kBlack, 0, "right bar");
    expectNear(at(320, 568), {90, 90, 90}, 0, "content");
}

}  // namespace
}  // namespace engine
