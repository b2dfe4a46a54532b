/*
 * Checks the application object as the place where platform events, surface attributes and engine
 * services meet. Constructing an application registers it as the instance and destroying it clears
 * that, while the surface attributes are static and outlive it. The service calls are static too
 * and work with no application alive. Both tests change shared state and put it back before they
 * end.
 */
#include "engine/platform/Application.h"

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/platform/UrlOpener.h"

namespace engine {
namespace {

class TestApp : public Application {
  public:
    bool applicationDidFinishLaunching() override {
        calls.push_back("launched");
        return true;
    }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    void initGLContextAttrs() override {
        GLContextAttrs attrs;
        attrs.redBits = attrs.greenBits = attrs.blueBits = 5;
        attrs.alphaBits = 0;
        attrs.depthBits = 16;
        attrs.stencilBits = 0;
        setGLContextAttrs(attrs);
    }
    std::vector<std::string> calls;
};

TEST(ApplicationTest, RegistersItselfAndKeepsTheSurfaceAttributesItAsksFor) {
    EXPECT_EQ(Application::getInstance(), nullptr);
    GLContextAttrs defaults = Application::getGLContextAttrs();
    EXPECT_EQ(defaults.redBits, 8);
    EXPECT_EQ(defaults.alphaBits, 8);
    EXPECT_EQ(defaults.depthBits, 24);
    EXPECT_EQ(defaults.stencilBits, 8);
    {
        TestApp app;
        EXPECT_EQ(Application::getInstance(), &app);
        // The override takes effect only through the static setter it calls; greenBits of 5
        // instead of 8 shows that it did.
        Application::getInstance()->initGLContextAttrs();
        GLContextAttrs attrs = Application::getGLContextAttrs();
        EXPECT_EQ(attrs.greenBits, 5);
        EXPECT_EQ(attrs.depthBits, 16);
        EXPECT_TRUE(Application::getInstance()->applicationDidFinishLaunching());
        Application::getInstance()->applicationDidEnterBackground();
        Application::getInstance()->applicationWillEnterForeground();
        EXPECT_EQ(app.calls, (std::vector<std::string>{"launched", "background", "foreground"}));
        // The attributes outlive app, so the reduced ones would otherwise stay set for later
        // tests.
        Application::setGLContextAttrs(defaults);
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
}

TEST(ApplicationTest, ServicesReachLanguageUrlOpenerAndTheFrameLoop) {
    ASSERT_TRUE(setLanguageOverride("es"));
    EXPECT_EQ(Application::getCurrentLanguage(), LanguageType::SPANISH);
    clearLanguageOverride();

    struct Opener : UrlOpener {
        std::string* last;
        explicit Opener(std::string* out) : last(out) {}
        bool openURL(const std::string& url) override {
            *last = url;
            return true;
        }
    };
    std::string last;
    setUrlOpener(std::make_unique<Opener>(&last));
    EXPECT_TRUE(Application::openURL("https://example.org/?q=1"));
    // The opener returns true for whatever reaches it, so this false and the unchanged last show
    // that it was not called.
    EXPECT_FALSE(Application::openURL("--help"));
    EXPECT_EQ(last, "https://example.org/?q=1");
    // Drops the opener while last, which it points to, still exists.
    setUrlOpener(nullptr);

    // A director already ended would fail the next check; the reset at the end clears the state
    // that quit() leaves.
    Director::resetInstance();
    EXPECT_FALSE(Director::getInstance()->hasEnded());
    Application::quit();
    EXPECT_TRUE(Director::getInstance()->hasEnded());
    Director::resetInstance();
}

}  // namespace
}  // namespace engine
