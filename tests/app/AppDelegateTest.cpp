/*
 * Launches the application delegate on views of chosen sizes and checks what a launch leaves
 * behind: search paths, scale factors, advertising calls, first-run preferences, the first scene
 * and the colour theme. Nearly all of this lives in engine singletons and Utilities globals, so
 * the fixture swaps in recorders and an in-memory store, and puts back what it changed. Tests that
 * launch several times go through launchOn, which renews the director and the file lookup but not
 * the settings or the recorders. The check on static initialisers needs a process of its own and
 * does without the fixture.
 */
#include "app/AppDelegate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/Config.h"
#include "app/LanguageManager.h"
#include "engine/backend/headless/RecordingAds.h"
#include "engine/backend/headless/RecordingAudioPlayer.h"
#include "engine/backend/sdl/SdlResourceProvider.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/View.h"
#include "engine/platform/Ads.h"
#include "engine/platform/Audio.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Language.h"
#include "engine/platform/SettingsStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/ResourceProvider.h"
#include "progress/PlayerPrefs.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TempDir.h"
#include "tests/support/VirtualTime.h"
#include "ui/Utilities.h"

namespace {

using engine::headless::RecordingAds;
using engine::headless::RecordingAudioPlayer;

// The engine owns the recorders once they are installed; ads_ and audio_ only look at them and are
// valid until TearDown replaces them with null.
class AppDelegateTest : public engine::test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Opened before any launch, so a test begins without saved preferences and writes none to
        // disk.
        engine::SettingsStore::getInstance()->openInMemory();
        auto ads = std::make_unique<RecordingAds>();
        // The raw pointer is taken before the move, which leaves the unique_ptr empty.
        ads_ = ads.get();
        engine::setAds(std::move(ads));
        auto audio = std::make_unique<RecordingAudioPlayer>();
        audio_ = audio.get();
        engine::setAudioPlayer(std::move(audio));
        // A launch overwrites both globals, and they outlive the fixture; TearDown restores them
        // for the tests that follow.
        savedRatio_ = Utilities::designToRealScaleRatio;
        savedColors_ = Utilities::currentColors;
    }
    void TearDown() override {
        EngineTest::TearDown();
        Utilities::designToRealScaleRatio = savedRatio_;
        Utilities::currentColors = savedColors_;
        engine::setAds(nullptr);
        engine::setAudioPlayer(nullptr);
        engine::FileUtils::resetInstance();
        engine::SettingsStore::getInstance()->close();
    }

    // A fresh engine whose view has the given frame, then a launch.
    bool launchOn(float width, float height) {
        // Without these resets a second launch in the same test would start with the search paths
        // and scale factor of the first.
        engine::Director::resetInstance();
        engine::FileUtils::resetInstance();
        engine::Director::getInstance()->setView(engine::View::create(width, height));
        // The factory notes the scene it hands out, so a test can compare it with the running one.
        // After several launches firstScene_ is that of the latest.
        app_ = std::make_unique<AppDelegate>([this] {
            firstScene_ = engine::Scene::create();
            return firstScene_;
        });
        return app_->applicationDidFinishLaunching();
    }

    RecordingAds* ads_ = nullptr;
    RecordingAudioPlayer* audio_ = nullptr;
    std::unique_ptr<AppDelegate> app_;
    engine::Scene* firstScene_ = nullptr;
    float savedRatio_ = -1.0f;
    GUIColor savedColors_ = Utilities::currentColors;
};

// The expected search paths in order of priority, the chosen resolution folder first and the
// others after it as fallbacks. Four folders give 2 + 8 + 2 = 12 entries, and the order counts
// because the lists are compared element by element.
std::vector<std::string> pathsFor(const std::vector<std::string>& folders) {
    std::vector<std::string> paths = {"data", "audio"};
    for (const std::string& folder : folders) {
        paths.push_back("fonts/" + folder);
        paths.push_back("images/" + folder);
    }
    paths.push_back("fonts");
    paths.push_back("quorvoScenes/res");
    return paths;
}

TEST_F(AppDelegateTest, LaunchResolutionTable) {
    struct Case {
        float width;
        std::vector<std::string> folders;
        float factor;
    };
    const std::string w1536 = "Width_1536px", w768 = "Width_768px", w640 = "Width_640px",
                      w320 = "Width_320px";
    // The widths sit on both sides of the limits: 768 still takes the 768 set while 769 takes the
    // 1536 one, and 320 takes the smallest while 321 takes the 640 one. The factor is the set's
    // width over the design width of 640, as in 1536 / 640 = 2.4.
    const std::vector<Case> cases = {
        {1080, {w1536, w768, w640, w320}, 2.4f}, {769, {w1536, w768, w640, w320}, 2.4f},
        {768, {w768, w1536, w640, w320}, 1.2f},  {640, {w640, w768, w1536, w320}, 1.0f},
        {321, {w640, w768, w1536, w320}, 1.0f},  {320, {w320, w640, w768, w1536}, 0.5f},
    };
    for (const Case& c : cases) {
        // The height follows the width at 16:9, so only the width differs in kind between the
        // cases.
        ASSERT_TRUE(launchOn(c.width, c.width * 16.0f / 9.0f)) << c.width;
        EXPECT_EQ(engine::FileUtils::getInstance()->getSearchPaths(), pathsFor(c.folders))
            << c.width;
        EXPECT_FLOAT_EQ(engine::Director::getInstance()->getContentScaleFactor(), c.factor)
            << c.width;
    }
}

TEST_F(AppDelegateTest, FixedWidthDesignAndTheScreenRatio) {
    struct Case {
        float width, height, ratio;
        float low, high;  // what the ratio means: just above 1, about three quarters
    };
    // The width is fixed at 640, so the visible height is the frame's height times 640 over its
    // width, and the ratio is that height over 1136. For 1536 by 2048 this is 853.3 / 1136, about
    // 0.751; for 1080 by 1920 it is 1137.8 / 1136, about 1.002.
    const Case cases[] = {
        {1080, 1920, (1920.0f * 640.0f / 1080.0f) / 1136.0f, 1.0f, 1.01f},
        {1536, 2048, (2048.0f * 640.0f / 1536.0f) / 1136.0f, 0.74f, 0.76f},
        {640, 1136, 1.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(launchOn(c.width, c.height));
        engine::View* view = engine::Director::getInstance()->getView();
        EXPECT_EQ(view->getDesignResolutionSize(), engine::Size(640, 1136));
        EXPECT_FLOAT_EQ(view->getVisibleSize().width, 640.0f);
        EXPECT_FLOAT_EQ(Utilities::designToRealScaleRatio, c.ratio) << c.width;
        // The plain bounds hold the result to a known range even if the formula in the table and
        // the one in the launch shared a mistake.
        EXPECT_GE(Utilities::designToRealScaleRatio, c.low) << c.width;
        EXPECT_LE(Utilities::designToRealScaleRatio, c.high) << c.width;
    }
}

TEST_F(AppDelegateTest, LaunchSteps) {
    ASSERT_TRUE(launchOn(720, 1280));
    engine::Director* director = engine::Director::getInstance();

    const auto& calls = ads_->calls();
    // Fatal, because the lines below index up to calls[4]. The order is part of the check: the
    // service first, then each network initialised before its own preload.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].op, RecordingAds::Op::Init);
    EXPECT_EQ(calls[0].name, "googleplay");
    EXPECT_FALSE(calls[0].debug);
    EXPECT_EQ(ads_->appKey(), Config::adsAppKey);
    EXPECT_EQ(ads_->appSecret(), Config::adsAppSecret);
    using Net = engine::InterstitialNetwork;
    EXPECT_EQ(calls[1].op, RecordingAds::Op::InitInterstitial);
    EXPECT_EQ(calls[1].network, Net::First);
    EXPECT_EQ(calls[2].op, RecordingAds::Op::PreloadInterstitial);
    EXPECT_EQ(calls[2].network, Net::First);
    EXPECT_EQ(calls[2].name, "GameOver");
    EXPECT_EQ(calls[3].op, RecordingAds::Op::InitInterstitial);
    EXPECT_EQ(calls[3].network, Net::Second);
    EXPECT_EQ(calls[4].op, RecordingAds::Op::PreloadInterstitial);
    EXPECT_EQ(calls[4].network, Net::Second);
    EXPECT_EQ(calls[4].name, "VLM_GameOver_static");

    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60.0);

    // The first run happened.
    PlayerPrefs prefs;
    // Read through a new PlayerPrefs, so the values come from the store the launch wrote to and
    // not from an object it kept.
    EXPECT_EQ(prefs.getEnergy(), 5);
    EXPECT_EQ(prefs.getPurchasedEnergy(), 15);
    EXPECT_TRUE(prefs.getSound());

    // And the first scene is shown.
    engine::test::tickFrames(1);
    EXPECT_EQ(director->getRunningScene(), firstScene_);

    // launchOn does not call this step, so the test does, and reads the attributes back through
    // the static getter.
    app_->initGLContextAttrs();
    const engine::GLContextAttrs attrs = engine::Application::getGLContextAttrs();
    EXPECT_EQ(attrs.redBits, 8);
    EXPECT_EQ(attrs.alphaBits, 8);
    EXPECT_EQ(attrs.depthBits, 24);
    EXPECT_EQ(attrs.stencilBits, 8);
}

// The quick game needs no levels, so the game starts, but an empty adventure says why.
TEST_F(AppDelegateTest, AMissingOrBrokenWorldFileGivesOneLineAtLaunch) {
    testing::internal::CaptureStderr();
    ASSERT_TRUE(launchOn(640, 1136));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // the shipped file is sound

    struct Case {
        const char* text;  // nullptr: no file
        const char* line;
    };
    // The second text is 12 characters long, so the parser runs out of input at column 13. The
    // last one parses, but holds no world.
    const Case cases[] = {
        {nullptr,
         "velomind: worldData.json: not found along the resource search paths (the "
         "adventure has no levels)\n"},
        {"{\"mundos\": [", "velomind: worldData.json: line 1, column 13: "},
        {"{\"mundos\": []}", "velomind: worldData.json: member \"mundos\": no worlds"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so no file of the previous case is found; with a null text
        // it stays empty.
        engine::test::TempDir dir;
        if (c.text != nullptr) {
            dir.write("data/worldData.json", c.text);
        }
        // launchOn would reset FileUtils and lose the resource root, so the steps are spelled out
        // here and the root is set after the reset.
        engine::Director::resetInstance();
        engine::Director::getInstance()->setView(engine::View::create(640, 1136));
        engine::FileUtils::resetInstance();
        engine::FileUtils::getInstance()->setResourceRoot(dir.str());
        AppDelegate app([] { return engine::Scene::create(); });
        testing::internal::CaptureStderr();
        // A bad world file costs the adventure only; the launch itself still succeeds.
        EXPECT_TRUE(app.applicationDidFinishLaunching());
        const std::string err = testing::internal::GetCapturedStderr();
        // Only the start of the message is compared, which leaves the parser free in its wording
        // after the position. Counting line ends then shows that nothing else was printed.
        EXPECT_EQ(err.rfind(c.line, 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

// The factory returns null: the launch must report failure and leave the director without a scene.
TEST_F(AppDelegateTest, WithoutAFirstSceneTheLaunchFails) {
    engine::Director::getInstance()->getView()->setFrameSize(640, 1136);
    AppDelegate app([] { return static_cast<engine::Scene*>(nullptr); });
    EXPECT_FALSE(app.applicationDidFinishLaunching());
    EXPECT_EQ(engine::Director::getInstance()->getSceneCount(), 0u);
}

// A seed replays the first theme: the launch takes the seed's first draw, and only that one,
// so the first mini-game comes from the draws after it.
TEST_F(AppDelegateTest, TheFirstThemeIsTheSeedsFirstDraw) {
    // What one seed must lead to: the theme from its first draw, and the number the generator
    // gives right after it.
    struct Drawn {
        std::uint32_t seed;
        GUIColor theme;
        int next;
    };
    std::vector<Drawn> expected;
    for (const std::uint32_t seed : {1u, 7u, 11u, 12345u}) {
        // The same two steps the launch is expected to take, done here by hand to get the
        // reference values.
        engine::seedRandom(seed);
        const GUIColor theme = Utilities::getRandomGUIColors();
        expected.push_back({seed, theme, engine::random(0, 1 << 30)});
    }
    // The seeds must not all agree, or a launch ignoring the seed would pass.
    ASSERT_TRUE(std::any_of(expected.begin(), expected.end(),
                            [&](const Drawn& d) { return !(d.theme == expected.front().theme); }));

    for (const Drawn& d : expected) {
        // A theme left over from before the launch must not survive it.
        const auto& table = Utilities::validGUIColorCombinations;
        // Entry 13 stands in as the leftover, or entry 12 when 13 is the theme expected, so an
        // untouched theme cannot pass for a drawn one.
        Utilities::currentColors = d.theme == table[13] ? table[12] : table[13];
        engine::seedRandom(d.seed);
        ASSERT_TRUE(launchOn(640, 1136)) << d.seed;
        EXPECT_EQ(Utilities::currentColors, d.theme) << "seed " << d.seed;
        // A launch that drew once more, or not at all, would leave the generator elsewhere in its
        // sequence and give another number.
        EXPECT_EQ(engine::random(0, 1 << 30), d.next) << "seed " << d.seed;
    }
}

// Going to the background pauses music and animation whatever the sound setting. Coming back
// restarts the animation in both cases, but the music only with the sound on; with it off the
// music stays paused.
TEST_F(AppDelegateTest, BackgroundAndForeground) {
    for (const bool sound : {true, false}) {
        ASSERT_TRUE(launchOn(640, 1136));
        // Set after the launch and through a temporary object, so the delegate has to see the
        // change by way of the stored preference.
        PlayerPrefs().sound(sound);
        audio_->playBackgroundMusic("music.wav", true);
        engine::Director* director = engine::Director::getInstance();

        app_->applicationDidEnterBackground();
        EXPECT_TRUE(audio_->isBackgroundMusicPaused()) << sound;
        EXPECT_FALSE(director->isAnimating()) << sound;

        app_->applicationWillEnterForeground();
        EXPECT_TRUE(director->isAnimating()) << sound;
        EXPECT_EQ(audio_->isBackgroundMusicPlaying(), sound);
        EXPECT_EQ(audio_->isBackgroundMusicPaused(), !sound);
    }
}

// Run in a freshly started copy of this program (the threadsafe style re-executes it), so the
// state checked is what the static initialisers of every linked unit left behind.
TEST(AppDelegateDeathTest, NothingDrawsBeforeMainSeedsTheEngine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code carries both facts: 1 for a generator that was seeded or drawn from, 2 for a
    // changed theme, 3 for both, and only 0 passes. A generator equals a default-built one only
    // while its state is untouched.
    EXPECT_EXIT(
        {
            const bool engineUntouched = engine::randomEngine() == std::mt19937{};
            const bool initialTheme =
                Utilities::currentColors ==
                Utilities::validGUIColorCombinations[Utilities::kInitialCombination];
            // _Exit: the child reports only these two facts, not its exit-time checks.
            std::_Exit((engineUntouched ? 0 : 1) + (initialTheme ? 0 : 2));
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace

// The resolution sets hold each picture at 0.5, 1, 1.2 and 2.4 times its design size; with
// the chosen set's factor a picture measures its design size on every frame.
TEST_F(AppDelegateTest, PicturesMeasureTheirDesignSizeOnEveryFrame) {
    // Measuring needs real picture files, so the SDL provider takes over for this test and the one
    // it replaced is put back at the end.
    auto previous = engine::setResourceProvider(std::make_unique<engine::SdlResourceProvider>());
    for (float width : {300.0f, 540.0f, 640.0f, 720.0f, 768.0f, 1080.0f, 1536.0f}) {
        ASSERT_TRUE(launchOn(width, width * 16.0f / 9.0f)) << width;
        engine::Image* image = engine::Image::create("gallery_sprite.png");
        // Half a unit is allowed because pixels are whole: 32 at 1.2 would be 38.4 pixels, and a
        // picture of 38 measures 38 / 1.2, about 31.7.
        EXPECT_NEAR(image->getContentSize().width, 32.0f, 0.5f) << width;
        EXPECT_NEAR(image->getContentSize().height, 32.0f, 0.5f) << width;
    }
    engine::setResourceProvider(std::move(previous));
}
