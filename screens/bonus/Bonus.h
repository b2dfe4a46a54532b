// The surprise box: break it by tapping it 21 times before its 5-second dial runs out, and
// it gives one energy, a few Rodude or a wisdom phrase; a box left whole gives nothing.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Widget.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ProgressTimer.h"
#include "ui/Screen.h"

class Bonus : public Screen {
  public:
    // What an opened box holds. A phrase carries its key, "2" to "12".
    enum class Prize { Energy, Rodude, Phrase };

    // The box from the game's bonus bar; any other origin is the shop's.
    static constexpr std::string_view kFromGame = "noStore";

    Bonus();

    // Hides Screen::init (the factory calls it on a Bonus): the building steps, then the
    // countdown and the box music start, as soon as the box exists.
    bool init();

    // Set by the opener after creation, before the screen enters the stage.
    void setBoxOrigin(std::string origin) { boxOrigin_ = std::move(origin); }
    const std::string& getBoxOrigin() const { return boxOrigin_; }

    // Draws a prize on the shared random engine with the odds of that origin; every draw is
    // left in prizeDraw, so after a phrase it holds the phrase's number.
    static Prize drawPrize(std::string_view origin, int& prizeDraw);

    int getTapsLeft() const { return tapsLeft_; }
    // Taps still needed to break the box: one more than the shakes left.
    int getTapsToBreak() const { return tapsLeft_ + 1; }

    void onEnter() override;
    void onExit() override;

  protected:
    void setGUIPointers() override;
    void addGUIElements() override;
    void localizeGUI() override;
    void adjustGUI() override;
    void addListeners() override;
    void onBack() override;

  private:
    void countdown(float seconds);
    void timeOut();
    void boxButton(engine::Widget::TouchEventType type);
    void openBox();
    void showResult(Prize prize);
    // A box from the shop is no longer owed once it opens or its time runs out.
    void usePaidBox();
    void enablePanels(bool withConfetti);
    void disablePanels();
    void addImage(std::string_view kind);
    // How close the box is to breaking, with a beat on each tap.
    void showTapsToBreak();
    void atrasButton();
    static void pop();

    engine::Panel* box_ = nullptr;  // "Panel_3", the tap target
    engine::Panel* boxPicture_ = nullptr;
    engine::Panel* timerHolder_ = nullptr;
    engine::Panel* prizePanel_ = nullptr;
    engine::Panel* prizePicture_ = nullptr;
    engine::Panel* blocker_ = nullptr;
    engine::Panel* back_ = nullptr;
    engine::BitmapText* backCaption_ = nullptr;
    engine::BitmapText* title_ = nullptr;
    engine::BitmapText* destroyCaption_ = nullptr;
    engine::BitmapText* bonusCaption_ = nullptr;
    engine::Panel* tapsPanel_ = nullptr;
    engine::BitmapText* tapsCaption_ = nullptr;
    engine::Text* result_ = nullptr;
    engine::Text* phrase_ = nullptr;
    engine::ProgressTimer* timer_ = nullptr;  // held by the tree

    float countdownSeconds_ = 5.0f;
    int tapsLeft_ = 20;
    int pendingShakes_ = 0;
    int prizeDraw_ = 0;
    std::string boxOrigin_;
};
