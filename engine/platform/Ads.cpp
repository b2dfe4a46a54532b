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

std::unique_ptr<Ads>& installed() {
    static std::unique_ptr<Ads> service = std::make_unique<NoAds>();
    return service;
}

}  // namespace

Ads& ads() {
    return *installed();
}

void setAds(std::unique_ptr<Ads> service) {
    installed() = service ? std::move(service) : std::make_unique<NoAds>();
}

}  // namespace engine
