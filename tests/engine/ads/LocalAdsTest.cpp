/*
 * Runs LocalAds on a live scene with virtual time and checks both what stands on the screen and
 * what the listener hears. The fixture registers a Log as the video listener; tests then open a
 * video or an interstitial, move on with advance() or tap(), and read the overlay's named children
 * and the recorded events. A video passes through a countdown, a start, a reward and a finish,
 * while an interstitial waits for a tap. Videos need init first, and an interstitial network needs
 * its own init as well.
 */
#include "engine/ads/LocalAds.h"

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Transition.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/BitmapText.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ResourceProvider.h"
#include "engine/ui/Text.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TempDir.h"
#include "tests/support/VirtualTime.h"

namespace engine {
namespace {

// One step of virtual time, for places where a change needs a frame to take effect, such as an
// overlay closing after a tap.
constexpr float kFrame = test::kTickSeconds;
using test::advance;

// Every notification with the virtual time it arrived at.
struct Log : VideoListener {
    float now = 0.0f;
    // Events are kept as text in order of arrival, so comparing one vector checks their kind,
    // arguments and sequence together.
    std::vector<std::string> events;
    void onStarted(const std::string& zone) override { events.push_back("started " + zone); }
    void onAvailability(const std::string& zone, bool available) override {
        events.push_back("availability " + zone + (available ? " yes" : " no"));
    }
    // Success adds nothing to the text and failure adds a suffix, so an expected "reward
    // energyVideo Energy 1" also proves that the reward succeeded.
    void onReward(const std::string& zone, const std::string& currency, int amount,
                  bool success) override {
        events.push_back("reward " + zone + " " + currency + " " + std::to_string(amount) +
                         (success ? "" : " failed"));
    }
    void onFinished(const std::string& zone) override { events.push_back("finished " + zone); }
};

class LocalAdsTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The instance is reset before and after each test, because one test points the resource
        // root at a temporary folder.
        FileUtils::resetInstance();
        scene = runScene();
        ads.setVideoListener(&log);
    }
    void TearDown() override {
        // The listener goes first, so cancelling cannot write to the log during teardown. It also
        // has to go before the fixture is destroyed: log is declared after ads and therefore dies
        // before it.
        ads.removeVideoListener();
        ads.cancelVideo();
        EngineTest::TearDown();
        FileUtils::resetInstance();
    }

    // Null has two meanings here: no overlay at all, or an overlay that hangs on no scene. A test
    // that must tell them apart checks getOverlay() first.
    Node* overlayParent() const {
        return ads.getOverlay() != nullptr ? ads.getOverlay()->getParent() : nullptr;
    }
    // Parts are named after the overlay with a suffix, such as "_Counter". An overlay must be
    // open, since the pointer is used unchecked.
    Node* part(const char* suffix) const {
        return ads.getOverlay()->getChildByName(std::string(LocalAds::kOverlayName) + suffix);
    }
    // One part may be either kind of label: with a look set, "_Counter" is a Text on an
    // interstitial and a BitmapText on a video. A missing part fails both casts and gives
    // "(none)", so a comparison fails without a crash.
    std::string textOf(const char* suffix) const {
        if (auto* text = dynamic_cast<Text*>(part(suffix))) {
            return text->getString();
        }
        if (auto* bitmap = dynamic_cast<BitmapText*>(part(suffix))) {
            return bitmap->getString();
        }
        return "(none)";
    }
    std::string counterText() const { return textOf("_Counter"); }
    // Press and release use the same touch id and get a frame each, so they arrive as one finger's
    // tap rather than as two touches.
    void tap(Vec2 point) {
        director()->queueTouch(TouchPhase::Began, 1, point);
        test::tickFrames(1);
        director()->queueTouch(TouchPhase::Ended, 1, point);
        test::tickFrames(1);
    }

    Scene* scene = nullptr;
    LocalAds ads;
    Log log;
};

TEST_F(LocalAdsTest, ShippedConfigGivesEnergyAndRodudeRewards) {
    std::string error;
    std::optional<LocalAds::Config> config =
        LocalAds::readConfig(LocalAds::kDefaultConfigFile, error);
    ASSERT_TRUE(config.has_value()) << error;
    ASSERT_EQ(config->zones.size(), 2u);
    EXPECT_EQ(config->zones.at("energyVideo").currency, "Energy");
    EXPECT_EQ(config->zones.at("energyVideo").amount, 1);
    EXPECT_EQ(config->zones.at("rodudeVideo").currency, "Rodude");
    EXPECT_EQ(config->zones.at("rodudeVideo").amount, 5);
    EXPECT_TRUE(config->zones.at("rodudeVideo").available);
    EXPECT_EQ(config->statuses.at("zoneID"), 1);
    // Only the sign is checked here, but the timings in the video tests below count on about three
    // seconds for each of the two.
    EXPECT_GT(config->countdownSeconds, 0.0f);
    EXPECT_GT(config->videoSeconds, 0.0f);
}

TEST_F(LocalAdsTest, BadConfigFilesGiveOneLineNamingThePlace) {
    test::TempDir dir;
    // The names given to readConfig below are then found in the temporary folder.
    FileUtils::getInstance()->setResourceRoot(dir.str());
    struct Case {
        const char* text;
        // The start of the message, not all of it; the wording after it is left free.
        const char* expected;
    };
    // In the first row the text breaks off after ten characters, so the missing value is reported
    // at column 11. The durations are refused at both ends, below zero and at 1e9.
    const Case cases[] = {
        {"{\"zones\": ", "ads.json: line 1, column 11: "},
        {"[]", "ads.json: expected an object at the top, found array"},
        {R"({"countdownSeconds": "3"})", "ads.json: countdownSeconds: expected a number"},
        {R"({"videoSeconds": -1})", "ads.json: videoSeconds: expected a number"},
        {R"({"videoSeconds": 1e9})", "ads.json: videoSeconds: expected a number"},
        {R"({"zones": []})", "ads.json: zones: expected an object, found array"},
        {R"({"zones": {"z": 3}})", "ads.json: zones.z: expected an object, found number"},
        {R"({"zones": {"z": {"amount": 1}}})", "ads.json: zones.z.currency: expected"},
        {R"({"zones": {"z": {"currency": "", "amount": 1}}})", "ads.json: zones.z.currency: "},
        {R"({"zones": {"z": {"currency": "Energy", "amount": 1.5}}})",
         "ads.json: zones.z.amount: expected a whole number"},
        {R"({"zones": {"z": {"currency": "Energy", "amount": -2}}})", "ads.json: zones.z.amount: "},
        {R"({"zones": {"z": {"currency": "Energy", "amount": 1, "available": 1}}})",
         "ads.json: zones.z.available: expected true or false"},
        {R"({"zoneStatus": {"zoneID": "1"}})", "ads.json: zoneStatus.zoneID: expected a whole"},
        {R"({"zoneStatus": 1})", "ads.json: zoneStatus: expected an object, found number"},
        // A zone's name goes into the line escaped: no terminal escape or newline from a file.
        {"{\"zones\": {\"z\\u001b]0;x\\u0007\\n\": 3}}",
         "ads.json: zones.z\\x1b]0;x\\x07\\x0a: expected an object"},
    };
    for (const Case& c : cases) {
        dir.write("ads.json", c.text);
        // A fresh string for each row, so a message left by the row before cannot pass for this
        // one.
        std::string error;
        EXPECT_FALSE(LocalAds::readConfig("ads.json", error).has_value()) << c.text;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }

    // A missing file is an empty config, without a word.
    std::string error;
    std::optional<LocalAds::Config> none = LocalAds::readConfig("absent.json", error);
    // A missing file still gives a config, whereas each broken file above gave none.
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->zones.empty());
    EXPECT_EQ(error, "");

    // init prints the line once and runs with no zones.
    dir.write("ads.json", R"({"zones": {"energyVideo": {"currency": "Energy"}}})");
    LocalAds bad("ads.json");
    testing::internal::CaptureStderr();
    bad.init("key", "secret", "googleplay", false);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "ads.json: zones.energyVideo.amount: expected a whole number, 0 or more\n");
    // The zone is named in the refused file, yet it must not be playable: one bad entry leaves the
    // whole config unused.
    bad.showZone("energyVideo");
    EXPECT_FALSE(bad.isVideoRunning());
}

TEST_F(LocalAdsTest, RewardedVideoCountsDownThenStartsRewardsAndFinishes) {
    testing::internal::CaptureStderr();
    ads.init("0123456789abcdef0123456789abcdef", "fedcba9876543210", "googleplay", false);
    // The key and secret are never printed.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // init reports the zones that are available, so tests interested only in later events clear
    // the log after it.
    EXPECT_EQ(log.events, (std::vector<std::string>{"availability energyVideo yes",
                                                    "availability rodudeVideo yes"}));
    log.events.clear();

    // Both zones run on the same LocalAds, so the second pass also shows that a finished video
    // leaves nothing behind that blocks the next.
    for (const auto& [zone, reward] :
         {std::pair<std::string, std::string>{"energyVideo", "reward energyVideo Energy 1"},
          {"rodudeVideo", "reward rodudeVideo Rodude 5"}}) {
        SCOPED_TRACE(zone);
        log.events.clear();
        ads.showZone(zone);
        EXPECT_TRUE(ads.isVideoRunning());
        ASSERT_NE(ads.getOverlay(), nullptr);
        EXPECT_EQ(overlayParent(), scene);
        EXPECT_EQ(ads.getOverlay()->getLocalZOrder(), LocalAds::kOverlayZOrder);
        EXPECT_EQ(ads.getOverlay()->getContentSize().width, 640.0f);
        EXPECT_EQ(counterText(), "3");

        // The counter shows the remaining seconds rounded up: after 1.5 s of 3 there are 1.5 left,
        // shown as 2, and after 2.9 s there is 0.1 left, shown as 1.
        advance(1.5f);
        EXPECT_EQ(counterText(), "2");
        advance(1.4f);
        EXPECT_EQ(counterText(), "1");
        EXPECT_TRUE(log.events.empty());
        advance(0.2f);  // the countdown is over: the video starts
        EXPECT_EQ(log.events, std::vector<std::string>{"started " + zone});
        EXPECT_TRUE(ads.isVideoRunning());
        // This call must be ignored: a restart would bring back the countdown and upset the event
        // times checked next.
        ads.showZone("energyVideo");  // one video at a time
        // The video began about 0.1 s ago, so this reaches roughly 2.7 s of its 3 and nothing new
        // may arrive. The next 0.4 s passes the end.
        advance(2.6f);
        EXPECT_EQ(log.events.size(), 1u);
        advance(0.4f);
        // The reward comes before the finish, so a listener already knows the result when the
        // video ends.
        EXPECT_EQ(log.events,
                  (std::vector<std::string>{"started " + zone, reward, "finished " + zone}));
        EXPECT_FALSE(ads.isVideoRunning());
        // Two separate things are checked: ads no longer points to the overlay, and the scene no
        // longer holds the node.
        EXPECT_EQ(ads.getOverlay(), nullptr);
        EXPECT_EQ(scene->getChildByName(LocalAds::kOverlayName), nullptr);
    }
}

TEST_F(LocalAdsTest, UnknownOrUnavailableZonesShowNothingAndStatusesComeFromTheFile) {
    ads.showZone("energyVideo");  // before init
    EXPECT_FALSE(ads.isVideoRunning());
    ads.init("k", "s", "googleplay", false);
    log.events.clear();
    ads.showZone("noSuchZone");
    EXPECT_FALSE(ads.isVideoRunning());
    ads.setZoneAvailable("energyVideo", false);
    ads.setZoneAvailable("energyVideo", false);  // no change, no notification
    ads.showZone("energyVideo");
    EXPECT_FALSE(ads.isVideoRunning());
    EXPECT_EQ(ads.getOverlay(), nullptr);
    ads.setZoneAvailable("energyVideo", true);
    // Exactly two entries: neither the repeated call nor the refused showZone calls added one.
    EXPECT_EQ(log.events, (std::vector<std::string>{"availability energyVideo no",
                                                    "availability energyVideo yes"}));
    // Statuses are a list of their own in the config. A name without an entry gives 0, even when
    // it is a rewarded zone such as energyVideo.
    EXPECT_EQ(ads.zoneStatus("zoneID"), 1);
    EXPECT_EQ(ads.zoneStatus("energyVideo"), 0);
    EXPECT_EQ(ads.zoneStatus("other"), 0);
}

TEST_F(LocalAdsTest, CancelStopsTheVideoWithoutRewardOrFinish) {
    ads.init("k", "s", "googleplay", false);
    // With a countdown of 3 s, 1.0 falls inside it and 4.0 is one second into the video.
    for (float cancelAt : {1.0f, 4.0f}) {  // during the countdown, then while it plays
        log.events.clear();
        ads.showZone("energyVideo");
        advance(cancelAt);
        ads.cancelVideo();
        EXPECT_FALSE(ads.isVideoRunning());
        EXPECT_EQ(ads.getOverlay(), nullptr);
        // Longer than a whole countdown and video together, so a timer that survived the cancel
        // would show up in the log.
        advance(10.0f);
        // Cancelling at 4.0 leaves just the "started" event from before it; cancelling at 1.0
        // leaves none.
        EXPECT_EQ(log.events.size(), cancelAt > 3.0f ? 1u : 0u);
    }
    // Without a listener the video still runs to its end.
    ads.removeVideoListener();
    ads.showZone("rodudeVideo");
    // Countdown and video take about 6 s together, so 7 s is past the end.
    advance(7.0f);
    EXPECT_FALSE(ads.isVideoRunning());
}

TEST_F(LocalAdsTest, InterstitialNeedsItsNetworkSwallowsTouchesAndClosesOnATap) {
    int touchesBelow = 0;
    // A panel as large as the stage lies under the advert and counts the taps that get through to
    // it.
    Panel* below = Panel::create();
    below->setContentSize(Size{640, 1136});
    below->addTouchEventListener([&](Ref*, Widget::TouchEventType type) {
        touchesBelow += type == Widget::TouchEventType::ENDED ? 1 : 0;
    });
    scene->addChild(below);

    ads.init("k", "s", "googleplay", false);
    ads.showInterstitial(InterstitialNetwork::Second, "VLM_GameOver_static");
    EXPECT_EQ(ads.getOverlay(), nullptr);  // that network was not initialised
    ads.initInterstitial(InterstitialNetwork::Second);
    ads.preloadInterstitial(InterstitialNetwork::Second, "VLM_GameOver_static");
    ads.showInterstitial(InterstitialNetwork::Second, "VLM_GameOver_static");
    ASSERT_NE(ads.getOverlay(), nullptr);
    EXPECT_TRUE(ads.isInterstitialShowing());
    EXPECT_FALSE(ads.isVideoRunning());
    EXPECT_EQ(overlayParent(), scene);
    ads.showZone("energyVideo");  // not over an interstitial
    EXPECT_FALSE(ads.isVideoRunning());

    advance(30.0f);  // it stays until the player closes it
    ASSERT_NE(ads.getOverlay(), nullptr);
    // The middle of the 640 by 1136 stage, which both the overlay and the panel below cover.
    tap(Vec2{320, 568});
    advance(kFrame);
    EXPECT_EQ(ads.getOverlay(), nullptr);
    EXPECT_EQ(touchesBelow, 0);
    // The same tap now reaches the panel, which proves that the zero before came from the overlay
    // swallowing the touch and not from a deaf panel.
    tap(Vec2{320, 568});
    EXPECT_EQ(touchesBelow, 1);

    // --no-ads
    ads.setInterstitialsEnabled(false);
    ads.showInterstitial(InterstitialNetwork::Second, "VLM_GameOver_static");
    EXPECT_EQ(ads.getOverlay(), nullptr);
}

TEST_F(LocalAdsTest, OverlayFollowsTheSceneOnStageAndWaitsForTransitions) {
    ads.init("k", "s", "googleplay", false);
    ads.initInterstitial(InterstitialNetwork::First);
    Scene* next = Scene::create();
    // The cross-fade is itself the scene on stage for half a second, and then gives way to next.
    Director::getInstance()->pushScene(TransitionCrossFade::create(0.5f, next));
    advance(kFrame);
    ASSERT_TRUE(Director::getInstance()->isInTransition());
    ads.showInterstitial(InterstitialNetwork::First, "GameOver");
    // The request is not lost during the transition: the overlay exists already and only waits for
    // a scene to hang on.
    ASSERT_NE(ads.getOverlay(), nullptr);
    EXPECT_EQ(overlayParent(), nullptr);  // not on the transition, which is about to go
    // 0.6 s is longer than the 0.5 s fade, so next is on stage by now.
    advance(0.6f);
    EXPECT_EQ(overlayParent(), next);

    tap(Vec2{320, 568});
    advance(kFrame);
    EXPECT_EQ(ads.getOverlay(), nullptr);

    log.events.clear();
    ads.showZone("energyVideo");
    EXPECT_EQ(overlayParent(), next);
    // The scene holding the overlay is popped during the countdown. The overlay has to move to the
    // scene beneath rather than go away with its parent.
    Director::getInstance()->popScene();  // the video goes on over the scene beneath
    advance(kFrame * 2);
    EXPECT_EQ(overlayParent(), scene);
    // Together with the two frames above this passes the 6 s a video takes, so the move neither
    // stopped nor restarted it. The three events are the start, the reward and the finish.
    advance(6.0f);
    EXPECT_EQ(log.events.size(), 3u);
    EXPECT_EQ(scene->getChildByName(LocalAds::kOverlayName), nullptr);
}

// Every system-font character half its pixel size wide, so words measure.
class HalfEmMetrics final : public ResourceProvider {
  public:
    std::optional<Size> pictureSize(const std::string&) override { return std::nullopt; }
    std::optional<float> textWidth(const std::string&, int pixelSize,
                                   std::string_view line) override {
        // Counts bytes, which equals characters for the ASCII words used here: 120 letters at
        // pixel size 20 measure 1200.
        return static_cast<float>(line.size()) * pixelSize * 0.5f;
    }
    std::optional<float> lineHeight(const std::string&, int pixelSize) override {
        return pixelSize * 1.25f;
    }
};

// An advert covers the whole screen: nothing of the game shows through it. Given the game's
// look it takes its colours (asked as it opens), fonts, card and words; words too long for
// the card shrink to fit it.
TEST_F(LocalAdsTest, OverlaysCoverTheScreenInTheLookTheGameGives) {
    // The provider is shared by the whole engine, so the former one is kept and put back at the
    // end; otherwise later tests would measure text with these numbers.
    std::unique_ptr<ResourceProvider> previous =
        setResourceProvider(std::make_unique<HalfEmMetrics>());
    ads.init("k", "s", "googleplay", false);
    ads.initInterstitial(InterstitialNetwork::First);
    // Full alpha is what keeps the game from showing through, and size and origin are compared
    // with the visible area. A failed ASSERT in here leaves only the lambda, not the test.
    const auto expectCovering = [this](Color3B ground) {
        Panel* overlay = ads.getOverlay();
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->getBackGroundColorType(), Panel::BackGroundColorType::SOLID);
        EXPECT_EQ(overlay->getDisplayedBackGroundColor(),
                  Color4B(ground.r, ground.g, ground.b, 255));
        EXPECT_EQ(overlay->getContentSize(), director()->getVisibleSize());
        EXPECT_EQ(overlay->getPosition(), director()->getVisibleOrigin());
    };
    ads.showInterstitial(InterstitialNetwork::First, "GameOver");
    // No look has been set yet, so this is the plain form: black ground and English words.
    expectCovering(Color3B::BLACK);
    EXPECT_EQ(textOf("_Title"), "Advert");
    EXPECT_EQ(textOf("_Counter"), "Tap to close");
    tap(Vec2{320, 568});
    advance(kFrame);

    LocalAds::Palette theme{Color3B(10, 20, 30), Color3B(200, 100, 50)};
    LocalAds::Look look;
    look.titleFont = "title.fnt";
    look.textFont = "body.ttf";
    look.digitsFont = "digits.fnt";
    look.cardPicture = "card.png";
    look.cardInset = 32.0f;
    // theme is captured by reference, so changing it later reaches the adverts without another
    // setLook. tapWords below works the same way.
    look.palette = [&theme] { return theme; };
    std::string tapWords;
    look.text = [&tapWords](const std::string& key) {
        // tapWords starts empty, which tries the fallback to the English words, and is filled
        // later to try the shrinking.
        return key == "advert" ? std::string("Anuncio") : key == "tapToClose" ? tapWords : "";
    };
    ads.setLook(look);
    ads.showInterstitial(InterstitialNetwork::First, "GameOver");
    expectCovering(theme.ground);
    auto* card = dynamic_cast<Panel*>(part("_Card"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->getBackGroundImage().file, "card.png");
    EXPECT_EQ(card->getBackGroundImageCapInsets().left, 32.0f);
    EXPECT_EQ(card->getBackGroundColor(), theme.card);
    auto* title = dynamic_cast<BitmapText*>(part("_Title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getFntFile(), "title.fnt");
    EXPECT_EQ(title->getString(), "Anuncio");
    // The ground colour doubles as the ink on the card, for the title here and for the words
    // below.
    EXPECT_EQ(title->getColor(), theme.ground);
    auto* words = dynamic_cast<Text*>(part("_Counter"));
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->getFontName(), "body.ttf");
    EXPECT_EQ(words->getString(), "Tap to close") << "an empty text keeps the English one";
    EXPECT_EQ(words->getTextColor(), Color4B(10, 20, 30, 255));
    tap(Vec2{320, 568});
    advance(kFrame);

    // A theme changed meanwhile, and words wider than the card.
    theme = LocalAds::Palette{Color3B(1, 2, 3), Color3B(4, 5, 6)};
    tapWords = std::string(120, 'W');
    ads.showInterstitial(InterstitialNetwork::First, "GameOver");
    expectCovering(theme.ground);
    // The content size ignores scaling while the bounding box includes it. The first check
    // therefore proves the words really are too wide, and the second that they were scaled down to
    // fit.
    const Node* wide = part("_Counter");
    EXPECT_EQ(textOf("_Counter"), tapWords);
    ASSERT_GT(wide->getContentSize().width, LocalAds::kCardWidth) << "the words are measured";
    EXPECT_LE(wide->getBoundingBox().size.width, LocalAds::kCardWidth);
    // Fitting in width is not enough if the words sit off to one side, so the left edge is
    // compared too. Both parts are children of the overlay, so their boxes share one coordinate
    // space.
    EXPECT_GE(wide->getBoundingBox().minX(), part("_Card")->getBoundingBox().minX());
    tap(Vec2{320, 568});
    advance(kFrame);

    ads.showZone("energyVideo");
    expectCovering(theme.ground);
    // On a video the counter is set in the look's digits font, not in the text font that the
    // interstitial's words use.
    auto* counter = dynamic_cast<BitmapText*>(part("_Counter"));
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->getFntFile(), "digits.fnt");
    EXPECT_EQ(counter->getString(), "3");
    // Closes the video while the test's metrics are still in place, before the former provider
    // returns.
    ads.cancelVideo();
    setResourceProvider(std::move(previous));
}

}  // namespace
}  // namespace engine
