/*
 * Sells energy and surprise boxes for neurons and gives energy or neurons for watching a video.
 * Tapping an offer fills one shared popup and remembers the choice in selectedOffer, which the yes
 * button then turns into a purchase. The videos run on two flags: showAd asks for a zone and sets
 * videoPending, the service answers through the on... callbacks, and hideAd ends the wait. A
 * bought box sets boxOnItsWay, which holds the back key until the box screen has come and gone.
 * The popups, the loading panel and the box share one blocker, so whatever closes one of them must
 * do so before the next raises the blocker again.
 */
#include "screens/shop/Store.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "app/LanguageManager.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/platform/Audio.h"
#include "progress/Energy.h"
#include "progress/Exchange.h"
#include "screens/Navigation.h"
#include "ui/MusicFade.h"
#include "ui/Utilities.h"

namespace {

constexpr const char* kTutorialKey = "StoreScene";
// The zone status query takes this fixed name, whatever zone is asked for.
constexpr const char* kStatusZone = "zoneID";
constexpr const char* kEnergyZone = "energyVideo";
constexpr const char* kRodudeZone = "rodudeVideo";
// onReward compares these names exactly with what the service sends. Another name credits nothing,
// because ownedOf then gives 0 both before and after.
constexpr const char* kRodudeCurrency = "Rodude";
constexpr const char* kEnergyCurrency = "Energy";

// selectedOffer holds one of these. A new offer needs a row in kOfferLooks and a branch in both
// priceOf and yesButton: the first two fall back to plain energy for an unknown offer, while
// yesButton buys nothing.
constexpr const char* kEnergyOffer = "Energy";
constexpr const char* kEnergyX3Offer = "EnergyX3";
constexpr const char* kBoxOffer = "Box";

constexpr std::uint8_t kCancelPressedOpacity = 200;
constexpr std::uint8_t kCancelOpacity = 80;

// Music fades (volumes above 1 are the audio player's to take).
constexpr float kVideoStartFadeSeconds = 0.2f;
constexpr float kVideoEndFadeSeconds = 1.0f;
constexpr float kVideoEndVolume = 1.4f;
constexpr float kBoxFadeSeconds = 1.0f;
constexpr float kBoxDelaySeconds = 1.0f;

// The loading panel's timeline.
constexpr float kLoadingDelay = 1.0f;
// The delays add up within one sequence: the panel comes at 1 s, the message at 1 + 3 = 4 s, the
// blocker starts to fade at 4 + 4 = 8 s and is switched off at 8.5 s.
constexpr float kMessageDelay = 3.0f;
constexpr float kBlockerDelay = 4.0f;
// Must not be shorter than kBlockerFadeOut, or the blocker is hidden before its fade has ended.
constexpr float kBlockerFadeDelay = 0.5f;
constexpr float kPanelFadeIn = 0.5f;
constexpr float kMessageFadeIn = 1.0f;
constexpr float kBlockerFadeOut = 0.5f;
// A steady spin for as long as anyone waits.
constexpr float kSpinSeconds = 1000.0f;
// 360000 degrees in 1000 seconds is one full turn a second.
constexpr float kSpinDegrees = 360000.0f;

// The tutorial hands the list back to the player.
constexpr float kScrollBackDelay = 0.25f;
constexpr float kScrollBackSeconds = 2.0f;
constexpr float kScrollBackEaseRate = 5.0f;

constexpr float kPictureMargin = 20.0f;

// The reward card: in, held long enough to read, out.
constexpr float kRewardIn = 0.25f;
constexpr float kRewardHold = 1.75f;
constexpr float kRewardOut = 0.5f;
constexpr float kRewardPictureMargin = 10.0f;

// What the popup shows of each offer; the margin is per cent of the description's box.
struct OfferLook {
    const char* offer;
    const char* descriptionKey;
    const char* picture;
    float descriptionMargin;
};
constexpr OfferLook kOfferLooks[] = {
    {kEnergyOffer, "EnergyDescription", "icono_pila.png", 10.0f},
    {kEnergyX3Offer, "EnergyDescriptionX3", "icono_pila_x3_500.png", 10.0f},
    {kBoxOffer, "BoxDescription", "icono_caja_sorpresa_aristas_250.png", 1.0f},
};

// An offer that is not in the table gets the first row, so the reference returned is valid for any
// text, the empty one included.
const OfferLook& lookOf(const std::string& offer) {
    for (const OfferLook& look : kOfferLooks) {
        if (offer == look.offer) {
            return look;
        }
    }
    return kOfferLooks[0];
}

std::string amountText(int amount) {
    return "x " + Utilities::to_string(amount);
}

std::string text(const char* key) {
    return LanguageManager::getString(key);
}

// Popup texts read centred, each line on its own.
void centreLines(engine::BitmapText* label) {
    label->setAlignment(engine::TextHAlignment::CENTER, label->getVerticalAlignment());
}

void setVisibleAndEnabled(engine::Widget* widget, bool on) {
    widget->setVisible(on);
    widget->setEnabled(on);
}

engine::FiniteTimeAction* call(std::function<void()> function) {
    return engine::CallFunc::create(std::move(function));
}

// Opacity is set to 0 first so that the fade runs its full course, whatever value an earlier,
// interrupted fade has left on the node.
void fadeInFromZero(engine::Node* node, float seconds) {
    node->setVisible(true);
    node->setOpacity(0);
    node->runAction(engine::FadeTo::create(seconds, 255));
}

}  // namespace

Store::Store() : Screen("TiendaInApp.csb", LayoutLoad::AtCreation) {}

Store::~Store() {
    // Gives up the listener's place only while this object still holds it; a screen that has
    // registered itself since then keeps its registration.
    if (engine::ads().getVideoListener() == this) {
        engine::ads().removeVideoListener();
    }
}

// adjustGUI writes these prices into the labels, so they have to be set before it runs.
bool Store::setUpState() {
    energyPrice = 5;
    boxPrice = 2;
    energyX3Price = 10;
    selectedOffer.clear();
    return true;
}

// The later steps use these handles without testing them for null, so this must run before
// localizeGUI, adjustGUI and addListeners.
void Store::setGUIPointers() {
    scrollView = require<engine::ScrollView>("ScrollView");
    energyOffer = require<engine::Panel>("Panel_Contenedor_Energia");
    energyX3Offer = require<engine::Panel>("Panel_Contenedor_PlasX3");
    boxOffer = require<engine::Panel>("Panel_Contenedor_Caja");
    freeEnergyOffer = require<engine::Panel>("Panel_Contenedor_PowerUp2");
    freeNeuronsOffer = require<engine::Panel>("Panel_Contenedor_PowerUp3");
    storeTitle = require<engine::BitmapText>("Text_Store");
    youHave = require<engine::BitmapText>("Text_Tienes");
    neuronsOwned = require<engine::BitmapText>("Text_Tienes_Neuronas");
    energyOwned = require<engine::BitmapText>("Text_Tienes_Energia");
    energyCaption = require<engine::BitmapText>("Text_Energia");
    energyPriceText = require<engine::BitmapText>("Text_Precio_Energia");
    energyX3Caption = require<engine::BitmapText>("Text_PowerUp1");
    energyX3PriceText = require<engine::BitmapText>("Text_Precio_PowerUp1");
    boxCaption = require<engine::BitmapText>("Text_Caja_Sorpresa");
    boxPriceText = require<engine::BitmapText>("Text_Precio_Caja");
    freeEnergyCaption = require<engine::BitmapText>("Text_PowerUp2");
    freeEnergyVideo = require<engine::BitmapText>("Text_Precio_PowerUp2");
    freeNeuronsCaption = require<engine::BitmapText>("Text_PowerUp3");
    freeNeuronsVideo = require<engine::BitmapText>("Text_Precio_PowerUp3");
    yourCoins = require<engine::BitmapText>("Text_YourCoins");
    yourEnergy = require<engine::BitmapText>("Text_YourEnergy");
    backPanel = require<engine::Panel>("Panel_Atras");
    backText = require<engine::BitmapText>("Text_Atras");
    help = require<engine::Panel>("Panel_Help");
    tutorialPanel = require<engine::Panel>("Panel_Tutorial");
    tutorialPage = require<engine::Panel>("Panel_Tutorial_Pagina");
    tutorialText = require<engine::BitmapText>("Text_Tutorial");
    blocker = require<engine::Panel>("Panel_Bloqueo");
    popup = require<engine::Panel>("Panel_Popup");
    item = require<engine::Image>("Image_Item");
    description = require<engine::BitmapText>("Text_Description");
    moreDetails = require<engine::BitmapText>("Text_MoreDetails");
    popupPrice = require<engine::BitmapText>("Text_Precio_Popup");
    yes = require<engine::Widget>("Btn_Si");
    yesText = require<engine::BitmapText>("Text_Si");
    no = require<engine::Widget>("Btn_No");
    noText = require<engine::BitmapText>("Text_No");
    notEnoughPopup = require<engine::Panel>("Panel_NotEnoughRodude");
    notEnoughText = require<engine::BitmapText>("Text_NotEnoughRodude");
    yourRodude = require<engine::BitmapText>("Text_YourRodude");
    yourRodudeNum = require<engine::BitmapText>("Text_YourRodudeNum");
    notEnoughYes = require<engine::Widget>("Btn_Si_2");
    notEnoughYesText = require<engine::BitmapText>("Text_Si_2");
    notEnoughNo = require<engine::Widget>("Btn_No_2");
    notEnoughNoText = require<engine::BitmapText>("Text_No_2");
    noAdsPanel = require<engine::Panel>("Panel_NoAds");
    loading = require<engine::Image>("Image_Loading");
    noAdsText = require<engine::BitmapText>("Text_NoAds");
    noAdsText2 = require<engine::BitmapText>("Text_NoAds_2");
    noAdsButtonPanel = require<engine::Panel>("Button_NoAds");
    noAdsButtonText = require<engine::BitmapText>("Text_Button_NoAds");
    rewardPanel = require<engine::Panel>("Panel_Reward");
    rewardPicture = require<engine::Image>("Image_Reward");
    rewardText = require<engine::BitmapText>("Text_Reward");
}

void Store::localizeGUI() {
    storeTitle->setString(text("Store"));
    youHave->setString(text("YouHave") + ":");
    energyCaption->setString(text("Energy"));
    energyX3Caption->setString(text("Energy") + " x3");
    boxCaption->setString(text("Box"));
    freeEnergyCaption->setString(text("FreeEnergy"));
    freeEnergyVideo->setString(text("WatchVideo"));
    freeNeuronsCaption->setString(text("FreeRodude"));
    freeNeuronsVideo->setString(text("WatchVideo"));
    yourCoins->setString(text("YourCoins"));
    yourEnergy->setString(text("YourEnergy"));
    backText->setString(text("Back"));
    moreDetails->setString(text("MoreDetails"));
    yesText->setString(text("Buy"));
    noText->setString(text("Back"));
    notEnoughText->setString(text("NotEnoughRodude"));
    yourRodude->setString(text("YourCoins"));
    notEnoughYesText->setString(text("Yes"));
    notEnoughNoText->setString(text("No"));
    noAdsText->setString(text("NoAds"));
    noAdsText2->setString(text("NoAds2"));
    noAdsButtonText->setString(text("Cancel"));
    tutorialText->setString(text("TutorialStore"));
}

void Store::adjustGUI() {
    // The adaptation grows the list's content with the view: keep the layout's height.
    const float designHeight = scrollView->getInnerContainerSize().height;
    Screen::adjustGUI();
    fitOffersToHeight(designHeight);

    // Amounts and prices grow to the right of where they start; the captions above the
    // amounts line up with them.
    for (engine::BitmapText* label :
         {yourCoins, yourEnergy, neuronsOwned, energyOwned, boxPriceText, energyPriceText,
          popupPrice, youHave, energyX3PriceText}) {
        label->setAnchorPoint({0.0f, 0.5f});
    }
    energyOwned->setString(amountText(Energy::totalEnergy(prefs_)));
    neuronsOwned->setString(amountText(prefs_.getNeurons()));
    boxPriceText->setString(amountText(boxPrice));
    energyPriceText->setString(amountText(energyPrice));
    energyX3PriceText->setString(amountText(energyX3Price));

    for (engine::BitmapText* label : {tutorialText, notEnoughText, noAdsText, noAdsText2}) {
        centreLines(label);
    }

    hideNode(tutorialPanel);
    hideNode(tutorialPage);
    hideNode(rewardPanel);
    setVisibleAndEnabled(noAdsPanel, false);

    // Each popup is opened and closed once, which leaves both popups and the blocker hidden and
    // disabled whatever the layout says.
    enableDescription();
    disableDescription();
    enableNotEnoughRodudePopup();
    disableNotEnoughRodudePopup();
}

// Scales the cards from the layout's height to the view's: a design height of 400 in a view of 600
// gives 1.5, so a card at x 100 moves to 150 and grows by half. The factor multiplies the scale
// and place a card already has, so a second call would enlarge the cards again.
void Store::fitOffersToHeight(float designHeight) {
    engine::Panel* inner = scrollView->getInnerContainer();
    const float width = inner->getContentSize().width;
    const float height = scrollView->getContentSize().height;
    if (designHeight <= 0.0f) {
        return;
    }
    const float scale = height / designHeight;
    const std::vector<engine::Node*>& offers = inner->getChildren();
    // front() and back() below must not be called on an empty list.
    if (offers.empty()) {
        return;
    }
    for (engine::Node* offer : offers) {
        offer->setScale(offer->getScaleX() * scale, offer->getScaleY() * scale);
        offer->setPosition(offer->getPositionX() * scale, offer->getPositionY() * scale);
    }
    // Room before the first card and after the last, so that each can be centred.
    const float middle = scrollView->getContentSize().width * 0.5f;
    // The first child is taken as the leftmost card and the last as the rightmost, so the order of
    // children in the layout matters. With a view 800 wide the middle is 400; a first card centred
    // at 150 moves every card right by 250.
    const float shift = middle - offers.front()->getBoundingBox().midX();
    for (engine::Node* offer : offers) {
        offer->setPositionX(offer->getPositionX() + shift);
    }
    // Half a view beyond the centre of the last card, so it can reach the middle: a last centre at
    // 1900 in an 800 wide view gives a content width of 2300, unless the scaled layout width is
    // larger.
    const float end = offers.back()->getBoundingBox().midX() + middle;
    scrollView->setInnerContainerSize({std::max(end, width * scale), height});
    scrollView->setSnapToChildren(true);
}

void Store::addListeners() {
    bindButton(backPanel, [this] { atrasButton(); }, {Sound::Back, /*keepPressed*/ true});
    bindButton(boxOffer, [this] { boxButton(); });
    bindButton(energyOffer, [this] { energyButton(); });
    bindButton(energyX3Offer, [this] { energyX3Button(); });
    // Bound without a sound: when the neurons do not suffice, showNotEnough plays the back sound,
    // and a button sound would fall on top of it.
    bindButton(yes, Sound::None, [this] { yesButton(); });
    bindButton(no, Sound::None, [this] { noButton(); });
    bindButton(notEnoughYes, Sound::None, [this] { notEnoughRodudeYesButton(); });
    bindButton(notEnoughNo, Sound::Back, [this] { notEnoughRodudeNoButton(); });
    tutorialPanel->addTouchEventListener(
        [this](engine::Ref*, engine::Widget::TouchEventType type) { tapButton(type); });
    bindButton(help, [this] { helpButton(); });
    bindButton(freeEnergyOffer, [this] { freeEnergyButton(); });
    bindButton(freeNeuronsOffer, [this] { freeNeuronsButton(); });
    noAdsButtonPanel->addTouchEventListener(
        [this](engine::Ref*, engine::Widget::TouchEventType type) { noAdsButton(type); });
    rewardPanel->addTouchEventListener([this](engine::Ref*, engine::Widget::TouchEventType type) {
        if (type == engine::Widget::TouchEventType::ENDED) {
            hideReward();
        }
    });

    // The last building step: a first visit opens on the tutorial, with the list shifted so
    // that handing it back shows it scrolls.
    if (!prefs_.getBoolTutorialDone(kTutorialKey)) {
        tutorial();
        // The list is put one view width short of its far end: a view of 800 and content of 2000
        // give 1600 - 2000 = -400, where the end would be -1200. tapButton later scrolls it back
        // to 0.
        const engine::Vec2 at = scrollView->getInnerContainerPosition();
        scrollView->setInnerContainerPosition(
            {2.0f * scrollView->getContentSize().width - scrollView->getInnerContainerSize().width,
             at.y});
    }
}

// --- stage ----------------------------------------------------------------------------------

void Store::onEnter() {
    // Runs on the first showing and again when a screen above is closed, so it registers the
    // listener that onExit removed and reads both amounts afresh, as they may have changed
    // meanwhile.
    Screen::onEnter();
    engine::ads().setVideoListener(this);
    prefs_.setReturnPlace(true);
    refreshRodude();
    refreshEnergy();
    if (boxOnItsWay) {
        // Back from the box: the shop is the player's again.
        boxOnItsWay = false;
        // Called for the blocker that bringBox raised; the popup it hides as well is closed by
        // then.
        disableDescription();
    }
}

void Store::onEnterTransitionDidFinish() {
    Screen::onEnterTransitionDidFinish();
    if (prefs_.getSound()) {
        engine::audio().resumeBackgroundMusic();
    }
    // A box paid for and never opened (the game ended before it was) comes first, once per
    // visit: a box left unopened this visit waits for the next one.
    if (!owedBoxChecked) {
        owedBoxChecked = true;
        if (prefs_.getPurchasedBoxes() > 0 && !boxOnItsWay) {
            bringBox();
        }
    }
}

void Store::onExit() {
    if (engine::ads().getVideoListener() == this) {
        engine::ads().removeVideoListener();
    }
    Screen::onExit();
}

void Store::onBack() {
    // Leaving now would cut off the sequence on the root that ends in boxOpened, so the key does
    // nothing until the box screen has been opened or has failed to open.
    if (boxOnItsWay) {
        return;
    }
    back();
}

void Store::atrasButton() {
    back();
}

// --- offers ---------------------------------------------------------------------------------

void Store::energyButton() {
    openOffer(kEnergyOffer);
}

void Store::energyX3Button() {
    openOffer(kEnergyX3Offer);
}

void Store::boxButton() {
    openOffer(kBoxOffer);
}

void Store::openOffer(const std::string& offer) {
    selectedOffer = offer;
    enableDescription();

    const OfferLook& look = lookOf(offer);
    // Back to full size before the new text is fitted, so the scale found for the previous offer's
    // text does not carry over.
    description->setScale(1.0f);
    description->setString(text(look.descriptionKey));
    Utilities::stretchNodeToFitParent(description, look.descriptionMargin, false);
    centreLines(description);

    item->loadTexture(look.picture);
    // A new picture comes at its own size: fit it into its frame as the layout's was.
    item->setScale(1.0f);
    Utilities::stretchNodeToFitParent(item, kPictureMargin, false);

    popupPrice->setString(amountText(priceOf(offer)));
}

int Store::priceOf(const std::string& offer) const {
    return offer == kBoxOffer ? boxPrice : offer == kEnergyX3Offer ? energyX3Price : energyPrice;
}

// The popup closes first because disableDescription also takes the blocker away. showNotEnough and
// bringBox raise it again afterwards; in the other order the shop would be left open to touches
// behind them.
void Store::yesButton() {
    disableDescription();
    if (selectedOffer == kBoxOffer) {
        buyBox();
    } else if (selectedOffer == kEnergyOffer) {
        buy(energyPrice, 1);
    } else if (selectedOffer == kEnergyX3Offer) {
        // Asks for three units for 10 neurons, where three single purchases cost 15.
        buy(energyX3Price, 3);
    }
}

void Store::buy(int price, int energy) {
    // Having exactly the price is enough: 5 neurons buy one energy at 5 and leave 0. Payment and
    // goods are both changed before the single commit.
    if (prefs_.getNeurons() < price) {
        showNotEnough();
    } else {
        Exchange exchange(prefs_);
        prefs_.addOrSubstractNeurons(-price);
        prefs_.addPurchasedEnergy(energy);
        exchange.commit();
    }
    refreshRodude();
    refreshEnergy();
}

void Store::buyBox() {
    if (prefs_.getNeurons() < boxPrice) {
        showNotEnough();
    } else {
        // The box is owed from the moment it is paid: a kill before it is opened keeps it.
        Exchange exchange(prefs_);
        prefs_.addOrSubstractNeurons(-boxPrice);
        prefs_.addPurchasedBoxes(1);
        exchange.commit();
        bringBox();
    }
    // Only the neurons are refreshed, since buying a box changes no energy by itself.
    refreshRodude();
    if (prefs_.getSound()) {
        engine::audio().resumeBackgroundMusic();
    }
}

// Takes no payment, so it serves both a box just bought and one still owed from an earlier visit.
// The flag it sets is cleared by onEnter on the way back, or by boxOpened when no screen came.
void Store::bringBox() {
    // The shop stays blocked until the box covers it.
    boxOnItsWay = true;
    showBlocker();
    getRoot()->runAction(engine::Sequence::create(MusicFade::create(kBoxFadeSeconds, 0.0f, false),
                                                  engine::DelayTime::create(kBoxDelaySeconds),
                                                  call([this] { boxOpened(); })));
}

void Store::boxOpened() {
    engine::Director* director = engine::Director::getInstance();
    // The number of scenes tells whether openBonus pushed one. If it grew, boxOnItsWay stays set,
    // and onEnter clears it when the player returns.
    const std::size_t before = director->getSceneCount();
    Navigation::openBonus(Navigation::BoxOrigin::Store);
    if (director->getSceneCount() == before) {
        // No box screen could be built: do not leave the player locked out of the shop.
        boxOnItsWay = false;
        disableDescription();
    }
}

void Store::showNotEnough() {
    backSound();
    enableNotEnoughRodudePopup();
}

void Store::noButton() {
    disableDescription();
}

// Offers a video for neurons and does not resume the purchase: after the reward the player has to
// choose the offer again. The popup closes first, as closing it also removes the blocker that
// showAd needs.
void Store::notEnoughRodudeYesButton() {
    disableNotEnoughRodudePopup();
    showAd(kRodudeZone);
}

void Store::notEnoughRodudeNoButton() {
    disableNotEnoughRodudePopup();
}

void Store::freeEnergyButton() {
    showAd(kEnergyZone);
}

void Store::freeNeuronsButton() {
    showAd(kRodudeZone);
}

// --- popups ---------------------------------------------------------------------------------

void Store::showBlocker() {
    // A fade left over from the loading panel must not thin the next popup's blocker.
    blocker->stopAllActions();
    showNode(blocker);
}

void Store::enableDescription() {
    showBlocker();
    setVisibleAndEnabled(popup, true);
}

// Also lifts the blocker shared by all popups, so a caller that wants the shop blocked must raise
// it after this call. Other methods use it just for that effect.
void Store::disableDescription() {
    setVisibleAndEnabled(blocker, false);
    setVisibleAndEnabled(popup, false);
}

void Store::enableNotEnoughRodudePopup() {
    // This label is written nowhere else, so it is brought up to date each time the popup opens.
    yourRodudeNum->setString(amountText(prefs_.getNeurons()));
    showBlocker();
    setVisibleAndEnabled(notEnoughPopup, true);
}

void Store::disableNotEnoughRodudePopup() {
    disableDescription();
    setVisibleAndEnabled(notEnoughPopup, false);
}

// --- tutorial and help ----------------------------------------------------------------------

void Store::tutorial() {
    Screen::tutorial(tutorialPanel, tutorialPage, "");
}

void Store::tapButton(engine::Widget::TouchEventType type) {
    if (!Screen::tapButton(type, tutorialPanel, tutorialPage)) {
        return;
    }
    prefs_.setBoolTutorialDone(kTutorialKey, true);
    engine::Panel* inner = scrollView->getInnerContainer();
    // An earlier scroll of the list must not compete with the one started below.
    inner->stopAllActions();
    // No drag fights the list while it scrolls back.
    scrollView->setTouchEnabled(false);
    // Touch comes back only in the last step, 2.25 seconds later. Code that stops the inner
    // container's actions before then has to enable touch itself.
    inner->runAction(engine::Sequence::create(
        engine::DelayTime::create(kScrollBackDelay),
        engine::EaseInOut::create(
            engine::MoveTo::create(kScrollBackSeconds, {0.0f, inner->getPositionY()}),
            kScrollBackEaseRate),
        call([this] { scrollView->setTouchEnabled(true); })));
}

void Store::helpButton() {
    // The tutorial counts as unseen again until it is tapped through, so a player who leaves
    // before that meets it at the next opening of the shop.
    prefs_.setBoolTutorialDone(kTutorialKey, false);
    tutorial();
}

// --- rewarded videos ------------------------------------------------------------------------

void Store::showAd(const std::string& zone) {
    engine::Ads& ads = engine::ads();
    ads.showZone(zone);
    // Kept for onAvailability, which asks for this same zone again once a video is ready.
    pendingZone = zone;
    // Set only after showZone. Should the start be reported from inside that call, onStarted may
    // find the flag still false and merely fade the music; the isVideoRunning test below then does
    // the covering.
    videoPending = true;
    const int status = ads.zoneStatus(kStatusZone);

    showBlocker();
    setVisibleAndEnabled(noAdsPanel, false);
    setVisibleAndEnabled(noAdsButtonPanel, false);
    loading->setVisible(false);
    for (engine::Node* message : {noAdsText, noAdsText2}) {
        message->setVisible(false);
        // The whole timeline runs on noAdsText, so stopping its actions cancels whatever an
        // earlier request had still to show.
        message->stopAllActions();
    }

    if (ads.isVideoRunning()) {
        videoCovers();
        return;
    }

    auto panelIn = call([this] {
        noAdsPanel->setEnabled(true);
        fadeInFromZero(noAdsPanel, kPanelFadeIn);
        noAdsButtonPanel->setEnabled(true);
        fadeInFromZero(noAdsButtonPanel, kPanelFadeIn);
        fadeInFromZero(loading, kPanelFadeIn);
        loading->runAction(engine::RotateBy::create(kSpinSeconds, kSpinDegrees));
        noAdsText->setOpacity(0);
        noAdsText2->setOpacity(0);
    });
    // Status 0 shows noAdsText and keeps waiting behind the blocker; any other value shows
    // noAdsText2 and later frees the shop. Both cases are timed by a sequence on noAdsText, even
    // when the other label is the one that appears.
    engine::BitmapText* message = status == 0 ? noAdsText : noAdsText2;
    auto messageIn = call([message] { fadeInFromZero(message, kMessageFadeIn); });
    if (status == 0) {
        noAdsText->runAction(
            engine::Sequence::create(engine::DelayTime::create(kLoadingDelay), panelIn,
                                     engine::DelayTime::create(kMessageDelay), messageIn));
        return;
    }
    // Nothing to wait for: the blocker goes, the message stays until the player cancels.
    noAdsText->runAction(engine::Sequence::create(
        engine::DelayTime::create(kLoadingDelay), panelIn, engine::DelayTime::create(kMessageDelay),
        messageIn, engine::DelayTime::create(kBlockerDelay),
        call([this] { blocker->runAction(engine::FadeTo::create(kBlockerFadeOut, 0)); }),
        engine::DelayTime::create(kBlockerFadeDelay),
        call([this] { setVisibleAndEnabled(blocker, false); })));
}

// Clears the loading panel away but leaves videoPending set: the wait ends in hideAd, called when
// the video finishes or the player cancels. More than one callback may lead here for the same
// video, and a repeat leaves the same state.
void Store::videoCovers() {
    for (engine::Node* message : {noAdsText, noAdsText2}) {
        message->stopAllActions();
        message->setVisible(false);
    }
    noAdsPanel->stopAllActions();
    setVisibleAndEnabled(noAdsPanel, false);
    setVisibleAndEnabled(noAdsButtonPanel, false);
    loading->stopAllActions();
    loading->setVisible(false);
    // The shop stays blocked behind the video, whatever the timeline had done to the blocker.
    showBlocker();
}

void Store::hideAd() {
    // From here on onAvailability starts nothing, and stopping noAdsText below keeps the rest of
    // the timeline from bringing the panel back.
    videoPending = false;
    setVisibleAndEnabled(blocker, false);
    setVisibleAndEnabled(noAdsPanel, false);
    setVisibleAndEnabled(noAdsButtonPanel, false);
    loading->setVisible(false);
    loading->stopAllActions();
    noAdsText->setOpacity(0);
    noAdsText->setVisible(false);
    noAdsText->stopAllActions();
}

void Store::noAdsButton(engine::Widget::TouchEventType type) {
    using Type = engine::Widget::TouchEventType;
    switch (type) {
        case Type::BEGAN:
            noAdsButtonPanel->setBackGroundColorOpacity(kCancelPressedOpacity);
            return;
        case Type::MOVED:
            return;
        case Type::CANCELED:
            noAdsButtonPanel->setBackGroundColorOpacity(kCancelOpacity);
            return;
        case Type::ENDED:
            break;
    }
    noAdsButtonPanel->setBackGroundColorOpacity(kCancelOpacity);
    // Comes before cancelVideo so that videoPending is already false if the service reports a
    // video while cancelling.
    hideAd();
    engine::ads().cancelVideo();
    getRoot()->runAction(MusicFade::create(kVideoEndFadeSeconds, kVideoEndVolume, false));
    // hideAd stops the actions of noAdsText but not those of the second message or the panel,
    // whose fades may still be running.
    noAdsText2->stopAllActions();
    noAdsText->stopAllActions();
    noAdsPanel->stopAllActions();
}

void Store::onStarted(const std::string& /*zone*/) {
    getRoot()->runAction(MusicFade::create(kVideoStartFadeSeconds, 0.0f, false));
    if (videoPending) {
        videoCovers();
    }
}

void Store::onAvailability(const std::string& /*zone*/, bool available) {
    engine::Ads& ads = engine::ads();
    // Only a request still waiting is retried, and not over a running video. If showZone again
    // starts nothing, the loading panel stays and the next report tries once more.
    if (available && videoPending && !ads.isVideoRunning()) {
        ads.showZone(pendingZone);
        if (ads.isVideoRunning()) {
            videoCovers();
        }
    }
}

void Store::onReward(const std::string& /*zone*/, const std::string& currencyName, int amount,
                     bool /*success*/) {
    // The amounts are the service's settings; one that takes away is no reward.
    if (amount <= 0) {
        return;
    }
    Exchange exchange(prefs_);
    // Read before crediting so that the difference gives the real gain: if 97 are owned and a
    // reward of 5 ends at 99, credited is 2, and the card says 2.
    const int before = ownedOf(currencyName);
    if (currencyName == kRodudeCurrency) {
        prefs_.addOrSubstractNeurons(amount);
    } else if (currencyName == kEnergyCurrency) {
        prefs_.addPurchasedEnergy(amount);
    }
    // What the caps let in, not what the service meant to give.
    const int credited = ownedOf(currencyName) - before;
    exchange.commit();
    refreshRodude();
    refreshEnergy();
    showReward(currencyName, credited);
}

// Reads the same counter that onReward adds to, which for energy is the purchased part and not the
// total shown in the label.
int Store::ownedOf(const std::string& currencyName) const {
    return currencyName == kRodudeCurrency   ? prefs_.getNeurons()
           : currencyName == kEnergyCurrency ? prefs_.getPurchasedEnergy()
                                             : 0;
}

void Store::showReward(const std::string& currencyName, int amount) {
    if (amount <= 0) {
        return;  // nothing was credited
    }
    // An unknown currency has a credit of 0 and has returned above, so whatever is not neurons
    // here is energy.
    const bool rodude = currencyName == kRodudeCurrency;
    Utilities::setFittedText(
        rewardText, "+" + Utilities::to_string(amount) + " " + text(rodude ? "Neurons" : "Energy"));
    rewardPicture->loadTexture(rodude ? "icono_moneda_250.png" : "icono_pila.png");
    rewardPicture->setScale(1.0f);
    Utilities::stretchNodeToFitParent(rewardPicture, kRewardPictureMargin, false);
    // A second reward may arrive while the first card is up; without this, the old sequence would
    // fade and hide the new card too early.
    rewardPanel->stopAllActions();
    setVisibleAndEnabled(rewardPanel, true);
    rewardPanel->setOpacity(0);
    rewardPanel->runAction(engine::Sequence::create(
        engine::FadeTo::create(kRewardIn, 255), engine::DelayTime::create(kRewardHold),
        engine::FadeTo::create(kRewardOut, 0), call([this] { hideReward(); })));
}

// Reached from a tap on the card or from the end of its own sequence. Stopping the actions keeps a
// tapped card's remaining steps from running on.
void Store::hideReward() {
    rewardPanel->stopAllActions();
    hideNode(rewardPanel);
}

// Credits nothing, since that is onReward's part. The two may come in either order, because hideAd
// does not touch the reward card.
void Store::onFinished(const std::string& /*zone*/) {
    getRoot()->runAction(MusicFade::create(kVideoEndFadeSeconds, kVideoEndVolume, false));
    hideAd();
}

// --- labels ---------------------------------------------------------------------------------

void Store::refreshRodude() {
    neuronsOwned->setString(amountText(prefs_.getNeurons()));
}

void Store::refreshEnergy() {
    // Shows the total energy, while buy and onReward add only to the purchased part.
    energyOwned->setString(amountText(Energy::totalEnergy(prefs_)));
}
