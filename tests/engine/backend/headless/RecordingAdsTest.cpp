/*
 * Checks two recorders that stand in for platform services: one for ads, one for opening URLs. The
 * ads recorder logs requests, answers queries from values the test has set, and passes
 * notifications to a listener while one is registered. The URL recorder is reached through the
 * global open-URL service, so its test installs it first and takes it out at the end.
 */
#include "engine/backend/headless/RecordingAds.h"

#include <gtest/gtest.h>

#include "engine/backend/headless/RecordingUrlOpener.h"

namespace engine::headless {
namespace {

// Turns each notification into one line of text, so a single vector comparison checks order,
// arguments and count together.
struct Log : VideoListener {
    std::vector<std::string> events;
    void onStarted(const std::string& zone) override { events.push_back("started " + zone); }
    void onAvailability(const std::string& zone, bool available) override {
        events.push_back("availability " + zone + " " + (available ? "1" : "0"));
    }
    void onReward(const std::string& zone, const std::string& currency, int amount,
                  bool success) override {
        // Success adds nothing to the line and failure adds a suffix: amount 2 gives "reward
        // energyVideo Energy 2" or "reward energyVideo Energy 2 failed".
        events.push_back("reward " + zone + " " + currency + " " + std::to_string(amount) +
                         (success ? "" : " failed"));
    }
    void onFinished(const std::string& zone) override { events.push_back("finished " + zone); }
};

TEST(RecordingAdsTest, RecordsRequestsAndAnswersFromWhatTheTestSet) {
    RecordingAds ads;
    ads.init("0123456789abcdef0123456789abcdef", "0123456789abcdef", "googleplay", false);
    ads.initInterstitial(InterstitialNetwork::First);
    ads.preloadInterstitial(InterstitialNetwork::First, "GameOver");
    ads.initInterstitial(InterstitialNetwork::Second);
    ads.preloadInterstitial(InterstitialNetwork::Second, "VLM_GameOver_static");
    ads.showInterstitial(InterstitialNetwork::Second, "VLM_GameOver_static");
    ads.showZone("energyVideo");
    // Setting an answer is not a request and leaves no entry in the log, while both zoneStatus
    // queries below do, even the one for a zone that was never set.
    ads.setZoneStatus("zoneID", 3);
    EXPECT_EQ(ads.zoneStatus("zoneID"), 3);
    EXPECT_EQ(ads.zoneStatus("unknown"), 0);
    ads.setVideoRunning(true);
    EXPECT_TRUE(ads.isVideoRunning());
    ads.cancelVideo();
    EXPECT_FALSE(ads.isVideoRunning());

    using Op = RecordingAds::Op;
    const std::vector<std::pair<Op, std::string>> expected = {
        {Op::Init, "googleplay"},
        {Op::InitInterstitial, ""},
        {Op::PreloadInterstitial, "GameOver"},
        {Op::InitInterstitial, ""},
        {Op::PreloadInterstitial, "VLM_GameOver_static"},
        {Op::ShowInterstitial, "VLM_GameOver_static"},
        {Op::ShowZone, "energyVideo"},
        {Op::ZoneStatus, "zoneID"},
        {Op::ZoneStatus, "unknown"},
        {Op::CancelVideo, ""},
    };
    ASSERT_EQ(ads.calls().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(ads.calls()[i].op, expected[i].first) << i;
        EXPECT_EQ(ads.calls()[i].name, expected[i].second) << i;
    }
    // The two InitInterstitial entries have the same op and an empty name, so the network is what
    // tells entry 3 from entry 1.
    EXPECT_EQ(ads.calls()[3].network, InterstitialNetwork::Second);
    EXPECT_EQ(ads.calls()[5].network, InterstitialNetwork::Second);
    EXPECT_EQ(ads.appKey(), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(ads.appSecret(), "0123456789abcdef");
}

TEST(RecordingAdsTest, NotificationsReachOnlyTheRegisteredListener) {
    RecordingAds ads;
    Log log;
    // This notification is dropped, not kept for later: the expected list holds a single
    // "started".
    ads.sendStarted("energyVideo");  // nobody listens yet
    ads.setVideoListener(&log);
    ads.sendStarted("energyVideo");
    ads.sendAvailability("rodudeVideo", true);
    ads.sendReward("energyVideo", "Energy", 2);
    ads.sendReward("energyVideo", "Energy", 2, false);
    ads.sendFinished("energyVideo");
    ads.removeVideoListener();
    ads.sendFinished("energyVideo");
    EXPECT_EQ(log.events, (std::vector<std::string>{
                              "started energyVideo", "availability rodudeVideo 1",
                              "reward energyVideo Energy 2", "reward energyVideo Energy 2 failed",
                              "finished energyVideo"}));
}

TEST(RecordingUrlOpenerTest, KeepsTheUrlsThroughTheOpenUrlService) {
    auto opener = std::make_unique<RecordingUrlOpener>();
    // The service takes ownership of the opener, so a plain pointer is kept to read the URLs after
    // the move.
    RecordingUrlOpener* recorder = opener.get();
    setUrlOpener(std::move(opener));
    EXPECT_TRUE(openURL("https://example.org/a"));
    // A refused URL returns false and is not recorded, which leaves two entries from three calls.
    EXPECT_FALSE(openURL("not a url"));
    EXPECT_TRUE(openURL("mailto:x@example.org"));
    EXPECT_EQ(recorder->urls(),
              (std::vector<std::string>{"https://example.org/a", "mailto:x@example.org"}));
    // The service outlives this test, so the opener is taken out again; recorder must not be used
    // past this point.
    setUrlOpener(nullptr);
}

}  // namespace
}  // namespace engine::headless
