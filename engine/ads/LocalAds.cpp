/*
 * Shows adverts drawn by the engine itself: a card that a tap closes, or a timed video that ends
 * by paying its zone's reward to the listener. init reads the zones and durations from a JSON file
 * and has to run before showZone, while an interstitial needs its network marked ready first. Both
 * kinds share one overlay, and phase_ lets a new one open only while it is Idle. From then on a
 * scheduled tick does the work: it closes on request, keeps the overlay on the current scene,
 * moves countdown to playing and ends the video. Listeners are called in the middle of these steps
 * and may cancel or start adverts, so state is settled before or checked after each call.
 */
#include "engine/ads/LocalAds.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/platform/Json.h"
#include "engine/ui/BitmapText.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

// The limit for each duration on its own, so countdown and video together may last 120 seconds.
// The error text in readSeconds repeats the number and has to change with it.
constexpr float kMaxSeconds = 60.0f;
constexpr const char* kClockKey = "localAds";
// Text takes these as font sizes; a bitmap font is scaled until its line height equals them.
constexpr float kTitleSize = 48.0f;
constexpr float kTextSize = 32.0f;
constexpr float kCounterSize = 96.0f;
// The words' room inside the card.
constexpr float kCardPadding = 32.0f;

// Asks for at least one character before the extension, so "digits.fnt" passes and a bare ".fnt"
// does not. The comparison is case-sensitive.
bool isBitmapFont(const std::string& font) {
    return font.size() > 4 && font.compare(font.size() - 4, 4, ".fnt") == 0;
}

// The last resort when the game supplies no words. A key not listed falls through to "Video",
// which is how the "video" key itself is answered.
const char* englishWords(const std::string& key) {
    if (key == "advert") {
        return "Advert";
    }
    if (key == "tapToClose") {
        return "Tap to close";
    }
    if (key == "videoStartsIn") {
        return "Video starts in";
    }
    return "Video";
}

// An absent key counts as success and leaves `out` untouched, so the default in Config stands.
// Both ends of the range are accepted; 0 makes that stage end on the first tick that reaches it.
bool readSeconds(const rapidjson::Value& root, const char* key, float& out, std::string& error,
                 std::string_view file) {
    const rapidjson::Value* value = json::member(root, key);
    if (value == nullptr) {
        return true;
    }
    std::optional<double> seconds = json::asNumber(*value);
    if (!seconds || *seconds < 0 || *seconds > kMaxSeconds) {
        error = std::string(file) + ": " + key + ": expected a number of seconds from 0 to 60";
        return false;
    }
    out = static_cast<float>(*seconds);
    return true;
}

// Writes to `zone` only after every field has passed, so a failure leaves it as it was. `place` is
// the path put before the message, as in "file: zones.name.amount: expected...".
bool readZone(const rapidjson::Value& value, const std::string& place, LocalAds::Zone& zone,
              std::string& error) {
    if (!value.IsObject()) {
        error = place + ": expected an object, found " + json::typeName(value);
        return false;
    }
    std::optional<std::string_view> currency = json::getString(value, "currency");
    if (!currency || currency->empty()) {
        error = place + ".currency: expected a currency name";
        return false;
    }
    std::optional<int> amount = json::getInt(value, "amount");
    if (!amount || *amount < 0) {
        error = place + ".amount: expected a whole number, 0 or more";
        return false;
    }
    const rapidjson::Value* available = json::member(value, "available");
    if (available != nullptr && !available->IsBool()) {
        error = place + ".available: expected true or false";
        return false;
    }
    zone.currency = std::string(*currency);
    zone.amount = *amount;
    // A zone that says nothing about availability is available.
    zone.available = available == nullptr || available->GetBool();
    return true;
}

}  // namespace

// A missing file is a normal case and gives the default configuration; a file that is there but
// cannot be parsed gives nullopt and a message.
std::optional<LocalAds::Config> LocalAds::readConfig(std::string_view file, std::string& error) {
    json::ParseResult parsed = json::parseFile(file);
    if (parsed.status == json::ParseResult::Status::Missing) {
        return Config{};
    }
    return configFrom(parsed, file, error);
}

std::optional<LocalAds::Config> LocalAds::parseConfig(std::string_view text, std::string_view file,
                                                      std::string& error) {
    return configFrom(json::parse(text, file), file, error);
}

// The common end of readConfig and parseConfig. It stops at the first problem and returns nullopt,
// so a half-read configuration never reaches the caller.
std::optional<LocalAds::Config> LocalAds::configFrom(const json::ParseResult& parsed,
                                                     std::string_view file, std::string& error) {
    Config config;
    if (!parsed.ok()) {
        error = parsed.error;
        return std::nullopt;
    }
    const rapidjson::Value& root = parsed.document;
    if (!root.IsObject()) {
        error =
            std::string(file) + ": expected an object at the top, found " + json::typeName(root);
        return std::nullopt;
    }
    if (!readSeconds(root, "countdownSeconds", config.countdownSeconds, error, file) ||
        !readSeconds(root, "videoSeconds", config.videoSeconds, error, file)) {
        return std::nullopt;
    }
    if (const rapidjson::Value* zones = json::member(root, "zones")) {
        if (!zones->IsObject()) {
            error =
                std::string(file) + ": zones: expected an object, found " + json::typeName(*zones);
            return std::nullopt;
        }
        for (const auto& entry : zones->GetObject()) {
            // Built with its length, so a name containing a zero character is not cut short.
            std::string name(entry.name.GetString(), entry.name.GetStringLength());
            Zone zone;
            if (!readZone(entry.value, std::string(file) + ": zones." + json::printable(name), zone,
                          error)) {
                return std::nullopt;
            }
            // emplace keeps the first entry if a name occurs twice.
            config.zones.emplace(std::move(name), std::move(zone));
        }
    }
    // Statuses are read apart from the zones: a name may have a status without being a zone, and
    // the reverse.
    if (const rapidjson::Value* statuses = json::member(root, "zoneStatus")) {
        if (!statuses->IsObject()) {
            error = std::string(file) + ": zoneStatus: expected an object, found " +
                    json::typeName(*statuses);
            return std::nullopt;
        }
        for (const auto& entry : statuses->GetObject()) {
            std::string name(entry.name.GetString(), entry.name.GetStringLength());
            std::optional<int> status = json::asInt(entry.value);
            if (!status) {
                error = std::string(file) + ": zoneStatus." + json::printable(name) +
                        ": expected a whole number";
                return std::nullopt;
            }
            config.statuses.emplace(std::move(name), *status);
        }
    }
    return config;
}

LocalAds::LocalAds(std::string configFile) : configFile_(std::move(configFile)) {}

LocalAds::~LocalAds() {
    // At exit the Director may be gone already; the nodes then go with the references.
    if (Director::peekInstance() != nullptr) {
        // The clock's callback and the touch listener hold a pointer to this object, so they have
        // to go before it does.
        closeOverlay();
    }
}

// The key and secret identify the application to a network; nothing local needs them.
void LocalAds::init(const std::string&, const std::string&, const std::string&, bool) {
    std::string error;
    std::optional<Config> config = readConfig(configFile_, error);
    if (!config) {
        std::fprintf(stderr, "%s\n", error.c_str());
        config.emplace();  // no zones
    }
    config_ = std::move(*config);
    // Set before the listener hears of any zone, so a showZone called from onAvailability is not
    // turned away.
    initialised_ = true;
    for (const auto& [name, zone] : config_.zones) {
        // Fetched again for each zone, because the listener may remove itself during a call.
        if (VideoListener* listener = getVideoListener()) {
            listener->onAvailability(name, zone.available);
        }
    }
}

void LocalAds::initInterstitial(InterstitialNetwork network) {
    networkReady_[static_cast<int>(network)] = true;
}

// Local interstitials need no loading.
void LocalAds::preloadInterstitial(InterstitialNetwork, const std::string&) {}

// Ignored without a message when interstitials are off, the network was not initialised or another
// advert is up.
void LocalAds::showInterstitial(InterstitialNetwork network, const std::string&) {
    if (!areInterstitialsEnabled() || !networkReady_[static_cast<int>(network)] ||
        phase_ != Phase::Idle) {
        return;
    }
    openOverlay(Phase::Interstitial, "advert", words("tapToClose"));
    overlay_->addTouchEventListener([this](Ref*, Widget::TouchEventType type) {
        // Closed at the next tick, not from inside the touch dispatch.
        if (type == Widget::TouchEventType::ENDED) {
            closeRequested_ = true;
        }
    });
}

// Does nothing for an unknown or unavailable zone, before init, or while another advert is up. The
// name is kept in zone_ for the listener calls that come later from tick.
void LocalAds::showZone(const std::string& zone) {
    auto it = config_.zones.find(zone);
    if (!initialised_ || phase_ != Phase::Idle || it == config_.zones.end() ||
        !it->second.available) {
        return;
    }
    zone_ = zone;
    elapsed_ = 0.0f;
    // Rounded up, as in tick: a countdown of 2.5 seconds opens showing 3.
    openOverlay(Phase::Countdown, "videoStartsIn",
                std::to_string(static_cast<int>(std::ceil(config_.countdownSeconds))));
}

// A zone without a configured status reports 0.
int LocalAds::zoneStatus(const std::string& zone) {
    auto it = config_.statuses.find(zone);
    return it == config_.statuses.end() ? 0 : it->second;
}

// Ends the video with neither onReward nor onFinished; those come only from finishVideo.
void LocalAds::cancelVideo() {
    if (isVideoRunning()) {
        closeOverlay();
    }
}

// Tells the listener only of a real change. A video already under way goes on, since tick does not
// look at availability again.
void LocalAds::setZoneAvailable(const std::string& zone, bool available) {
    auto it = config_.zones.find(zone);
    if (it == config_.zones.end() || it->second.available == available) {
        return;
    }
    it->second.available = available;
    if (VideoListener* listener = getVideoListener()) {
        listener->onAvailability(zone, available);
    }
}

// Falls back to English both when no text callback is set and when it returns an empty string.
std::string LocalAds::words(const char* key) const {
    std::string text = look_.text ? look_.text(key) : std::string();
    return text.empty() ? englishWords(key) : text;
}

// Needs overlay_ to exist, as the new node becomes its child. It does not fit the words to the
// card; setLabel does that.
Node* LocalAds::label(const std::string& text, const std::string& font, float size, Color3B color,
                      const char* name) {
    Node* made = nullptr;
    if (isBitmapFont(font)) {
        BitmapText* bitmap = BitmapText::create(text, font);
        const float line = bitmap->getLineHeight();
        // With size 96 and a line height of 64 the scale is 1.5. A font that reports no height
        // keeps scale 1, which avoids dividing by zero.
        bitmap->setScale(line > 0.0f ? size / line : 1.0f);
        bitmap->setColor(color);
        made = bitmap;
    } else {
        Text* plain = Text::create(text, font, size);
        plain->setTextHorizontalAlignment(TextHAlignment::CENTER);
        plain->setTextColor(Color4B(color.r, color.g, color.b, 255));
        made = plain;
    }
    made->setName(std::string(kOverlayName) + name);
    made->setAnchorPoint(Vec2{0.5f, 0.5f});
    overlay_->addChild(made);
    return made;
}

void LocalAds::setLabel(Node* label, const std::string& text) {
    if (auto* bitmap = dynamic_cast<BitmapText*>(label)) {
        bitmap->setString(text);
    } else if (auto* plain = dynamic_cast<Text*>(label)) {
        plain->setString(text);
    }
    // However long the words, they stay on the card.
    const float room = kCardWidth - 2 * kCardPadding;
    // The width as drawn, scale included. Words 500 wide at scale 1 in a room of 400 get scale
    // 0.8; words that fit keep their scale.
    const float width = label->getContentSize().width * std::abs(label->getScaleX());
    if (width > room) {
        label->setScale(label->getScaleX() * room / width);
    }
}

// Callers check for Phase::Idle first, since the members are overwritten here. The card and both
// labels must exist before keepOnStage, which positions them.
void LocalAds::openOverlay(Phase phase, const char* titleKey, const std::string& counter) {
    phase_ = phase;
    closeRequested_ = false;
    const Palette colours = look_.palette ? look_.palette() : Palette{};
    // An advert covers the screen whole: nothing of the game shows through it.
    overlay_ = Panel::create();
    overlay_->setName(kOverlayName);
    overlay_->setBackGroundColorType(Panel::BackGroundColorType::SOLID);
    overlay_->setBackGroundColor(colours.ground);
    overlay_->setBackGroundColorOpacity(255);
    overlay_->setAnchorPoint(Vec2{0.0f, 0.0f});
    overlay_->setTouchEnabled(true);  // swallows every touch while it is up
    card_ = Panel::create();
    card_->setName(std::string(kOverlayName) + "_Card");
    card_->setContentSize({kCardWidth, kCardHeight});
    card_->setAnchorPoint(Vec2{0.5f, 0.5f});
    card_->setBackGroundColorType(Panel::BackGroundColorType::SOLID);
    card_->setBackGroundColor(colours.card);
    if (!look_.cardPicture.empty()) {
        // Tinted by the card's colour like the game's cards.
        card_->setBackGroundImage(look_.cardPicture);
        const float inset = look_.cardInset;
        card_->setBackGroundImageCapInsets({inset, inset, inset, inset});
    }
    overlay_->addChild(card_);
    title_ = label(words(titleKey), look_.titleFont, kTitleSize, colours.ground, "_Title");
    // The two video phases show a large number, in the digits font if there is one; an
    // interstitial shows a sentence in the text font at the smaller size.
    const bool isCount = phase != Phase::Interstitial;
    const std::string& counterFont =
        isCount && !look_.digitsFont.empty() ? look_.digitsFont : look_.textFont;
    counter_ =
        label(counter, counterFont, isCount ? kCounterSize : kTextSize, colours.ground, "_Counter");
    // The labels already hold these words; setting them again is what shrinks long ones to the
    // card.
    setLabel(title_, words(titleKey));
    setLabel(counter_, counter);
    clock_ = Node::create();
    // An interval of 0 means a call every frame. The clock is a node of its own, not a child of
    // the overlay, so moving the overlay between scenes does not touch its schedule.
    clock_->schedule([this](float dt) { tick(dt); }, kClockKey, 0.0f, kRepeatForever, 0.0f);
    keepOnStage();
}

// May be called with nothing open. The card and labels belong to the overlay, so their pointers
// are cleared along with it.
void LocalAds::closeOverlay() {
    if (overlay_) {
        overlay_->removeFromParent();
    }
    if (clock_) {
        clock_->unscheduleAllCallbacks();
    }
    overlay_ = nullptr;
    clock_ = nullptr;
    card_ = nullptr;
    title_ = counter_ = nullptr;
    phase_ = Phase::Idle;
    closeRequested_ = false;
}

// The overlay follows the scene on stage; while a transition runs it waits for its end.
void LocalAds::keepOnStage() {
    Director* director = Director::getInstance();
    Scene* running = director->getRunningScene();
    if (running == nullptr || director->isInTransition() || overlay_->getParent() == running) {
        return;
    }
    if (overlay_->getParent() != nullptr) {
        // Removed without cleanup because the same overlay goes straight onto the next scene.
        overlay_->removeFromParentAndCleanup(false);
    }
    Size size = director->getVisibleSize();
    overlay_->setContentSize(size);
    overlay_->setPosition(director->getVisibleOrigin());
    // Measured inside the overlay, which already sits at the visible origin, so the origin is not
    // added again. For a card 400 high, the title would be 88 above the middle and the counter 48
    // below.
    const Vec2 middle{size.width / 2, size.height / 2};
    card_->setPosition(middle);
    title_->setPosition(middle + Vec2{0.0f, kCardHeight * 0.22f});
    counter_->setPosition(middle - Vec2{0.0f, kCardHeight * 0.12f});
    running->addChild(overlay_.get(), kOverlayZOrder);
}

// A close request is handled first, so nothing below touches an overlay about to go. Time also
// counts while the overlay waits for a transition to end.
void LocalAds::tick(float dt) {
    if (closeRequested_) {
        closeOverlay();
        return;
    }
    keepOnStage();
    if (!isVideoRunning()) {
        return;
    }
    elapsed_ += dt;
    // elapsed_ runs on from the countdown into the video. With 3 and 5 seconds, playing starts at
    // 3 and ends at 8; at 3.2 the counter shows 5, from 4.8 rounded up.
    if (phase_ == Phase::Countdown && elapsed_ >= config_.countdownSeconds) {
        phase_ = Phase::Playing;
        setLabel(title_, words("video"));
        if (VideoListener* listener = getVideoListener()) {
            listener->onStarted(zone_);
        }
        // After a cancel the labels are null, and after a cancel followed by a new showZone the
        // phase is Countdown; in both cases the rest of this tick no longer applies.
        if (phase_ != Phase::Playing) {
            return;  // the listener cancelled it
        }
    }
    float end = phase_ == Phase::Countdown ? config_.countdownSeconds
                                           : config_.countdownSeconds + config_.videoSeconds;
    if (phase_ == Phase::Playing && elapsed_ >= end) {
        finishVideo();
        return;
    }
    // elapsed_ is still below `end` here, so the number shown is at least 1.
    setLabel(counter_, std::to_string(static_cast<int>(std::ceil(end - elapsed_))));
}

// Takes copies of the zone's data and closes before telling the listener: the phase is then Idle,
// so onReward can open another video, which overwrites zone_, while onFinished still names the one
// that ended.
void LocalAds::finishVideo() {
    std::string zone = zone_;
    const Zone& settings = config_.zones.at(zone);
    std::string currency = settings.currency;
    int amount = settings.amount;
    closeOverlay();
    // The listener may start another video or remove itself in between.
    if (VideoListener* listener = getVideoListener()) {
        listener->onReward(zone, currency, amount, true);
    }
    if (VideoListener* listener = getVideoListener()) {
        listener->onFinished(zone);
    }
}

}  // namespace engine
