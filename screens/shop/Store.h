// The shop: Rodude buy energy and surprise boxes, rewarded videos give free energy or Rodude.
// Pushed over whatever screen needs it; leaving always returns to the screen beneath.
#pragma once

#include <string>

#include "engine/platform/Ads.h"
#include "ui/Screen.h"

class Store : public Screen, public engine::VideoListener {
  public:
    Store();
    ~Store() override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // --- the rewarded-video service's notifications (only while on the stage) --------------
    void onStarted(const std::string& zone) override;
    void onAvailability(const std::string& zone, bool available) override;
    void onReward(const std::string& zone, const std::string& currencyName, int amount,
                  bool success) override;
    void onFinished(const std::string& zone) override;

    // The rewarded-video flow: ask for a video of zone and show the loading panel behind it.
    void showAd(const std::string& zone);
    void hideAd();

    const std::string& getSelectedOffer() const { return selectedOffer; }
    bool isVideoPending() const { return videoPending; }

  protected:
    bool setUpState() override;
    void setGUIPointers() override;
    void localizeGUI() override;
    void adjustGUI() override;
    void addListeners() override;
    void onBack() override;

  private:
    // The handlers bound in addListeners, run when a touch ends on their button.
    void atrasButton();
    void boxButton();
    void energyButton();
    void energyX3Button();
    void yesButton();
    void noButton();
    void notEnoughRodudeYesButton();
    void notEnoughRodudeNoButton();
    void tapButton(engine::Widget::TouchEventType type);
    void helpButton();
    void freeEnergyButton();
    void freeNeuronsButton();
    void noAdsButton(engine::Widget::TouchEventType type);

    void openOffer(const std::string& offer);
    int priceOf(const std::string& offer) const;
    // Pays price for that much purchased energy; short of Rodude, spends nothing and says so.
    void buy(int price, int energy);
    void buyBox();
    // The music fade and the wait, then the surprise box over the shop.
    void bringBox();
    void showNotEnough();
    void boxOpened();

    void enableDescription();
    void disableDescription();
    void enableNotEnoughRodudePopup();
    void disableNotEnoughRodudePopup();
    void tutorial();
    void showBlocker();

    void refreshRodude();
    void refreshEnergy();
    // The offers keep their proportions: the list, designHeight tall in the layout, is
    // scaled as a whole to the height the screen gives it, with room at both ends so that
    // every card can come to rest in the middle.
    void fitOffersToHeight(float designHeight);
    // A video is on screen: it covers the shop, so the loading panel goes.
    void videoCovers();
    // What a video gave, said on a card that closes by itself or on a tap.
    void showReward(const std::string& currencyName, int amount);
    // The amount of a reward currency the player holds (0 for another name).
    int ownedOf(const std::string& currencyName) const;
    void hideReward();

    int energyPrice = 0;
    int boxPrice = 0;
    int energyX3Price = 0;
    std::string selectedOffer;
    std::string pendingZone;
    bool videoPending = false;
    // From paying for a box until the box screen covers the shop: nothing else may happen in
    // between, or the box paid for would never open.
    bool boxOnItsWay = false;
    // Whether this visit has looked for a box paid for and not opened.
    bool owedBoxChecked = false;

    // Handles into the layout, held by the tree.
    engine::ScrollView* scrollView = nullptr;
    engine::Panel* energyOffer = nullptr;
    engine::Panel* energyX3Offer = nullptr;
    engine::Panel* boxOffer = nullptr;
    engine::Panel* freeEnergyOffer = nullptr;
    engine::Panel* freeNeuronsOffer = nullptr;
    engine::BitmapText* storeTitle = nullptr;
    engine::BitmapText* youHave = nullptr;
    engine::BitmapText* neuronsOwned = nullptr;
    engine::BitmapText* energyOwned = nullptr;
    engine::BitmapText* energyCaption = nullptr;
    engine::BitmapText* energyPriceText = nullptr;
    engine::BitmapText* energyX3Caption = nullptr;
    engine::BitmapText* energyX3PriceText = nullptr;
    engine::BitmapText* boxCaption = nullptr;
    engine::BitmapText* boxPriceText = nullptr;
    engine::BitmapText* freeEnergyCaption = nullptr;
    engine::BitmapText* freeEnergyVideo = nullptr;
    engine::BitmapText* freeNeuronsCaption = nullptr;
    engine::BitmapText* freeNeuronsVideo = nullptr;
    engine::BitmapText* yourCoins = nullptr;
    engine::BitmapText* yourEnergy = nullptr;
    engine::Panel* backPanel = nullptr;
    engine::BitmapText* backText = nullptr;
    engine::Panel* help = nullptr;
    engine::Panel* tutorialPanel = nullptr;
    engine::Panel* tutorialPage = nullptr;
    engine::BitmapText* tutorialText = nullptr;
    engine::Panel* blocker = nullptr;
    engine::Panel* popup = nullptr;
    engine::Image* item = nullptr;
    engine::BitmapText* description = nullptr;
    engine::BitmapText* moreDetails = nullptr;
    engine::BitmapText* popupPrice = nullptr;
    engine::Widget* yes = nullptr;
    engine::BitmapText* yesText = nullptr;
    engine::Widget* no = nullptr;
    engine::BitmapText* noText = nullptr;
    engine::Panel* notEnoughPopup = nullptr;
    engine::BitmapText* notEnoughText = nullptr;
    engine::BitmapText* yourRodude = nullptr;
    engine::BitmapText* yourRodudeNum = nullptr;
    engine::Widget* notEnoughYes = nullptr;
    engine::BitmapText* notEnoughYesText = nullptr;
    engine::Widget* notEnoughNo = nullptr;
    engine::BitmapText* notEnoughNoText = nullptr;
    engine::Panel* noAdsPanel = nullptr;
    engine::Image* loading = nullptr;
    engine::BitmapText* noAdsText = nullptr;
    engine::BitmapText* noAdsText2 = nullptr;
    engine::Panel* noAdsButtonPanel = nullptr;
    engine::BitmapText* noAdsButtonText = nullptr;
    engine::Panel* rewardPanel = nullptr;
    engine::Image* rewardPicture = nullptr;
    engine::BitmapText* rewardText = nullptr;
};
