/*
 * Provides an advertising service that does nothing, and access to whichever service the current
 * context holds. Game code can therefore call ads() the same way with or without a backend.
 */
#include "engine/platform/Ads.h"

namespace engine {
namespace {

class NoAds final : public Ads {
  public:
    void init(const std::string&, const std::string&, const std::string&, bool) override {}
    void initInterstitial(InterstitialNetwork) override {}
    void preloadInterstitial(InterstitialNetwork, const std::string&) override {}
    void showInterstitial(InterstitialNetwork, const std::string&) override {}
    void showZone(const std::string&) override {}
    int zoneStatus(const std::string&) override { return 0; }
    bool isVideoRunning() const override { return false; }
    void cancelVideo() override {}
};

}  // namespace

std::unique_ptr<Service> Ads::makeDefault() {
    return std::make_unique<NoAds>();
}

Ads& ads() {
    return Context::current().get<Ads>();
}

void setAds(std::unique_ptr<Ads> service) {
    // Ownership passes in with the by-value parameter, so the caller keeps no claim on the
    // service.
    Context::current().exchange<Ads>(std::move(service));
}

}  // namespace engine
