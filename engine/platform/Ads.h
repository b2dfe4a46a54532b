// Advertising services: two interstitial networks and a rewarded-video service, behind one
// interface. The game only asks; what is shown, and when, is the implementation's. The
// application key and secret given to init are never logged or shown by any implementation.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Context.h"

namespace engine {

// Notifications of the rewarded-video service, delivered on the main thread.
class VideoListener {
  public:
    virtual ~VideoListener() = default;
    virtual void onStarted(const std::string& /*zone*/) {}
    // A zone became available or stopped being so.
    virtual void onAvailability(const std::string& /*zone*/, bool /*available*/) {}
    // The reward the zone is configured with; success says whether the service granted it.
    virtual void onReward(const std::string& /*zone*/, const std::string& /*currencyName*/,
                          int /*amount*/, bool /*success*/) {}
    virtual void onFinished(const std::string& /*zone*/) {}
};

enum class InterstitialNetwork { First, Second };

class Ads : public Service {
  public:
    static constexpr ServiceSlot kSlot = ServiceSlot::Ads;
    // A service that shows nothing and knows no zone.
    static std::unique_ptr<Service> makeDefault();

    virtual void init(const std::string& appKey, const std::string& appSecret,
                      const std::string& storeId, bool debug) = 0;

    virtual void initInterstitial(InterstitialNetwork network) = 0;
    virtual void preloadInterstitial(InterstitialNetwork network, const std::string& location) = 0;
    // Fire and forget: the caller neither waits for the ad nor learns its outcome.
    virtual void showInterstitial(InterstitialNetwork network, const std::string& location) = 0;

    virtual void showZone(const std::string& zone) = 0;
    // 0 for a zone the service does not know; other values are the service's.
    virtual int zoneStatus(const std::string& zone) = 0;
    virtual bool isVideoRunning() const = 0;
    // Stops a running video without reward or finished notification.
    virtual void cancelVideo() = 0;

    // The listener is not owned; remove it before it goes away.
    void setVideoListener(VideoListener* listener) { listener_ = listener; }
    void removeVideoListener() { listener_ = nullptr; }
    VideoListener* getVideoListener() const { return listener_; }

    // --no-ads: interstitials are not shown (videos, which the player asks for, still are).
    void setInterstitialsEnabled(bool enabled) { interstitialsEnabled_ = enabled; }
    bool areInterstitialsEnabled() const { return interstitialsEnabled_; }

  private:
    VideoListener* listener_ = nullptr;
    bool interstitialsEnabled_ = true;
};

// The current context's service; until a backend installs one, a service that shows nothing
// and knows no zone.
Ads& ads();
// Installs service in the current context; nullptr restores the service that shows nothing.
void setAds(std::unique_ptr<Ads> service);

}  // namespace engine
