/*
 * Appends each request to one ordered call log, so a test can check both what was asked and in
 * which order. Requests and notifications are separate paths: no request here calls the listener,
 * and the send methods neither log nor touch the video flag.
 */
#include "engine/backend/headless/RecordingAds.h"

namespace engine::headless {

void RecordingAds::init(const std::string& appKey, const std::string& appSecret,
                        const std::string& storeId, bool debug) {
    appKey_ = appKey;
    appSecret_ = appSecret;
    // Only the store id enters the log; key and secret stay in their own fields, where a second
    // init overwrites them.
    calls_.push_back({Op::Init, InterstitialNetwork::First, storeId, debug});
}

void RecordingAds::initInterstitial(InterstitialNetwork network) {
    calls_.push_back({Op::InitInterstitial, network, {}});
}

void RecordingAds::preloadInterstitial(InterstitialNetwork network, const std::string& location) {
    calls_.push_back({Op::PreloadInterstitial, network, location});
}

void RecordingAds::showInterstitial(InterstitialNetwork network, const std::string& location) {
    calls_.push_back({Op::ShowInterstitial, network, location});
}

void RecordingAds::showZone(const std::string& zone) {
    calls_.push_back({Op::ShowZone, InterstitialNetwork::First, zone});
    // Without this setting the flag keeps its earlier value, so showing a zone never clears it.
    if (videoStartsWhenShown_) {
        videoRunning_ = true;
    }
}

int RecordingAds::zoneStatus(const std::string& zone) {
    calls_.push_back({Op::ZoneStatus, InterstitialNetwork::First, zone});
    // The lookup uses find so that asking about an unset zone yields 0 without adding an entry.
    auto it = statuses_.find(zone);
    return it == statuses_.end() ? 0 : it->second;
}

void RecordingAds::cancelVideo() {
    calls_.push_back({Op::CancelVideo, InterstitialNetwork::First, {}});
    videoRunning_ = false;
}

void RecordingAds::sendStarted(const std::string& zone) {
    if (VideoListener* listener = getVideoListener()) {
        listener->onStarted(zone);
    }
}

void RecordingAds::sendAvailability(const std::string& zone, bool available) {
    if (VideoListener* listener = getVideoListener()) {
        listener->onAvailability(zone, available);
    }
}

void RecordingAds::sendReward(const std::string& zone, const std::string& currencyName, int amount,
                              bool success) {
    if (VideoListener* listener = getVideoListener()) {
        listener->onReward(zone, currencyName, amount, success);
    }
}

// The video still counts as running afterwards, until cancelVideo or setVideoRunning(false).
void RecordingAds::sendFinished(const std::string& zone) {
    if (VideoListener* listener = getVideoListener()) {
        listener->onFinished(zone);
    }
}

}  // namespace engine::headless
