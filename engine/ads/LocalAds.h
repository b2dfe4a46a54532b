// The desktop advertising services: everything local, nothing fetched. An interstitial is an
// in-game overlay the player closes with a tap; a rewarded "video" is an overlay with a short
// countdown, after which it starts (started), plays for a few seconds, then pays the zone's
// reward (reward) and ends (finished). Zones, rewards and statuses come from a JSON file:
//
//   {"countdownSeconds": 3, "videoSeconds": 3,
//    "zones": {"energyVideo": {"currency": "Energy", "amount": 1, "available": true}, ...},
//    "zoneStatus": {"zoneID": 1}}
//
// zoneStatus(name) answers from "zoneStatus" (0 for a name not listed). The overlay lies on
// the running scene above everything else, covers it whole and swallows touches; its timeline
// runs on a node of its own off the stage, so it goes on when scenes change and runs on
// virtual time. It is drawn in the game's look when the game gives one (setLook): its fonts,
// its card and its colours; else in plain white on black with the system font.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/platform/Ads.h"

namespace engine::json {
struct ParseResult;
}

namespace engine {

class Node;
class Panel;

class LocalAds : public Ads {
  public:
    struct Zone {
        std::string currency;
        int amount = 0;
        bool available = true;
    };
    struct Config {
        float countdownSeconds = 3.0f;
        float videoSeconds = 3.0f;
        std::map<std::string, Zone, std::less<>> zones;
        std::map<std::string, int, std::less<>> statuses;
    };

    static constexpr const char* kDefaultConfigFile = "data/ads.json";
    static constexpr int kOverlayZOrder = 1000000;
    static constexpr const char* kOverlayName = "AdsOverlay";
    // The card's size in design units.
    static constexpr float kCardWidth = 576.0f;
    static constexpr float kCardHeight = 360.0f;

    struct Palette {
        Color3B ground = Color3B::BLACK;  // the whole screen behind the card
        Color3B card = Color3B::WHITE;    // the card; its words take the ground's colour
    };
    struct Look {
        std::string titleFont;    // bitmap .fnt of the title ("": the system font)
        std::string textFont;     // TTF of the line under it ("": the system font)
        std::string digitsFont;   // bitmap .fnt of the video's countdown ("": textFont)
        std::string cardPicture;  // nine-slice picture of the card ("": a plain rectangle)
        float cardInset = 0.0f;   // its cap insets, on every side
        // Asked each time an overlay opens, so it follows the game's theme.
        std::function<Palette()> palette;
        // The overlay's words by key ("advert", "tapToClose", "videoStartsIn", "video"); the
        // English ones when unset or when it gives an empty text.
        std::function<std::string(const std::string& key)> text;
    };

    // Reads a config file; nothing and one line in error (naming the file and the place)
    // when the file is bad, an empty config when it is missing.
    static std::optional<Config> readConfig(std::string_view file, std::string& error);
    // The same from text at hand; file names the text in the line.
    static std::optional<Config> parseConfig(std::string_view text, std::string_view file,
                                             std::string& error);

    // The config file is read by init(); a bad file prints its line and leaves no zones.
    explicit LocalAds(std::string configFile = kDefaultConfigFile);
    ~LocalAds() override;

    void init(const std::string& appKey, const std::string& appSecret, const std::string& storeId,
              bool debug) override;
    void initInterstitial(InterstitialNetwork network) override;
    void preloadInterstitial(InterstitialNetwork network, const std::string& location) override;
    void showInterstitial(InterstitialNetwork network, const std::string& location) override;
    void showZone(const std::string& zone) override;
    int zoneStatus(const std::string& zone) override;
    bool isVideoRunning() const override {
        return phase_ == Phase::Countdown || phase_ == Phase::Playing;
    }
    void cancelVideo() override;

    // Overlays opened from now on take this look.
    void setLook(Look look) { look_ = std::move(look); }
    const Look& getLook() const { return look_; }

    // Changes a zone's availability and tells the listener when it changed.
    void setZoneAvailable(const std::string& zone, bool available);
    const Config& config() const { return config_; }

    // The overlay on screen (an interstitial or a video), or nullptr.
    Panel* getOverlay() const { return overlay_.get(); }
    bool isInterstitialShowing() const { return phase_ == Phase::Interstitial; }

  private:
    static std::optional<Config> configFrom(const json::ParseResult& parsed, std::string_view file,
                                            std::string& error);
    enum class Phase { Idle, Interstitial, Countdown, Playing };

    void openOverlay(Phase phase, const char* titleKey, const std::string& counter);
    std::string words(const char* key) const;
    // A label of the look's font for the text: bitmap for a .fnt, else system-font.
    Node* label(const std::string& text, const std::string& font, float size, Color3B color,
                const char* name);
    static void setLabel(Node* label, const std::string& text);
    void closeOverlay();
    void tick(float dt);
    void keepOnStage();
    void finishVideo();

    std::string configFile_;
    Config config_;
    bool initialised_ = false;
    bool networkReady_[2] = {false, false};
    Phase phase_ = Phase::Idle;
    std::string zone_;
    float elapsed_ = 0.0f;
    RefPtr<Node> clock_;  // off-stage node that carries the overlay's timeline
    RefPtr<Panel> overlay_;
    Panel* card_ = nullptr;  // descendants of overlay_
    Node* title_ = nullptr;
    Node* counter_ = nullptr;
    Look look_;
    bool closeRequested_ = false;
};

}  // namespace engine
