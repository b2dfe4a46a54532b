// Headless advertising: records every request and shows nothing. Tests set the zone statuses
// and whether a video runs, and send the video notifications to the registered listener.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/platform/Ads.h"

namespace engine::headless {

class RecordingAds : public Ads {
  public:
    enum class Op {
        Init,
        InitInterstitial,
        PreloadInterstitial,
        ShowInterstitial,
        ShowZone,
        ZoneStatus,
        CancelVideo
    };
    struct Call {
        Op op;
        InterstitialNetwork network = InterstitialNetwork::First;  // interstitial calls
        std::string name;    // location, zone, or the store id for Init
        bool debug = false;  // Init
    };

    const std::vector<Call>& calls() const { return calls_; }
    void clear() { calls_.clear(); }
    // What init was given, kept in memory for tests to compare; never printed.
    const std::string& appKey() const { return appKey_; }
    const std::string& appSecret() const { return appSecret_; }

    void setZoneStatus(const std::string& zone, int status) { statuses_[zone] = status; }
    void setVideoRunning(bool running) { videoRunning_ = running; }
    // From then on a zone asked for starts running at once, as a service with a video ready.
    void setVideoStartsWhenShown(bool starts) { videoStartsWhenShown_ = starts; }

    // Deliver a notification to the listener, if one is set.
    void sendStarted(const std::string& zone);
    void sendAvailability(const std::string& zone, bool available);
    void sendReward(const std::string& zone, const std::string& currencyName, int amount,
                    bool success = true);
    void sendFinished(const std::string& zone);

    void init(const std::string& appKey, const std::string& appSecret, const std::string& storeId,
              bool debug) override;
    void initInterstitial(InterstitialNetwork network) override;
    void preloadInterstitial(InterstitialNetwork network, const std::string& location) override;
    void showInterstitial(InterstitialNetwork network, const std::string& location) override;
    void showZone(const std::string& zone) override;
    int zoneStatus(const std::string& zone) override;
    bool isVideoRunning() const override { return videoRunning_; }
    void cancelVideo() override;

  private:
    std::vector<Call> calls_;
    std::map<std::string, int> statuses_;
    std::string appKey_;
    std::string appSecret_;
    bool videoRunning_ = false;
    bool videoStartsWhenShown_ = false;
};

}  // namespace engine::headless
