/*
 * Builds the player's own screen from the saved preferences and keeps its battery countdown
 * running while it is on stage. Handles are looked up first, since the caption, number and button
 * steps use them without a check. Numbers are written before the base class adapts the layout; the
 * countdown is then bound to the finished labels and started. Opening the shop stops that timer
 * and disables the store button, and the next entry brings both back.
 */
#include "screens/stuff/Stuff.h"

#include "app/LanguageManager.h"
#include "progress/Energy.h"
#include "screens/Navigation.h"
#include "ui/Utilities.h"

namespace {

constexpr std::uint8_t kOpaque = 255;

// Amounts read with a leading sign and a blank: 3 gives "x 3".
std::string amount(int value) {
    return "x " + Utilities::to_string<int>(value);
}

}  // namespace

void Stuff::onEnter() {
    Screen::onEnter();  // the layout anew, with every number read again
    // Undoes the disabling in storeButton. After a failed build there may be no store button to
    // enable, hence both checks.
    if (store_ != nullptr && !buildingFailed()) {
        store_->setEnabled(true);
    }
}

void Stuff::onExitTransitionDidStart() {
    // The handle is null until a layout has been built, so leaving before that changes nothing.
    if (info_ != nullptr) {
        info_->setBackGroundColorOpacity(kOpaque);
    }
    Screen::onExitTransitionDidStart();
}

void Stuff::setGUIPointers() {
    backLabel_ = require<engine::BitmapText>("Text_Atras");
    titleLabel_ = require<engine::BitmapText>("Text_Stuff");
    storeLabel_ = require<engine::BitmapText>("Text_Store");
    bestScoreCaption_ = require<engine::BitmapText>("Text_Marca1");
    bestScoreLabel_ = require<engine::BitmapText>("Text_Marca3");
    maxLevelLabel_ = require<engine::BitmapText>("Text_Marca2");
    podium_ = require<engine::Image>("podio");
    energyLabel_ = require<engine::BitmapText>("Texto_Tienes_Energia");
    neuronsLabel_ = require<engine::BitmapText>("Texto_Tienes_Neuronas");
    timeLabel_ = require<engine::BitmapText>("Texto_Tiempo");
    back_ = require<engine::Widget>("Panel_Atras");
    store_ = require<engine::Widget>("Panel_Tienda");
    ranking_ = require<engine::Widget>("Panel_Ranking");
    missions_ = require<engine::Widget>("Panel_Mission");
    achievements_ = require<engine::Widget>("Panel_Achivment");
    info_ = require<engine::Panel>("Panel_Info");
    // These two are only required to be in the layout; nothing here uses them, so no handle is
    // kept.
    require<engine::Panel>("Panel_PowerUp");
    require<engine::Panel>("Panel_Tutorial");
}

void Stuff::localizeGUI() {
    backLabel_->setString(LanguageManager::getString("Back"));
    titleLabel_->setString(LanguageManager::getString("YourStuff"));
    storeLabel_->setString(LanguageManager::getString("Store"));
    bestScoreCaption_->setString(LanguageManager::getString("MaxScoreQuick"));
    const std::pair<const char*, const char*> captions[] = {
        {"Text_Ranking", "Ranking"},
        {"Text_Mission", "Missions"},
        {"Text_Achivment", "Achievements"},
        {"Texto_Proxima_Pila", "NextBatteryIn"},
    };
    // These labels are optional: one the layout lacks is skipped, unlike those fetched with
    // require.
    for (const auto& [name, key] : captions) {
        if (auto* label = find<engine::BitmapText>(name)) {
            label->setString(LanguageManager::getString(key));
        }
    }
}

void Stuff::adjustGUI() {
    const int total = Energy::totalEnergy(prefs_);
    // The numbers before the adaptation, so that each is fitted to its frame as it reads.
    energyLabel_->setString(amount(total));
    neuronsLabel_->setString(amount(prefs_.getNeurons()));
    bestScoreLabel_->setString(Utilities::to_string<int>(prefs_.getGeneralScore()));
    maxLevelLabel_->setString(LanguageManager::getString("MaxLevel") +
                              Utilities::to_string<int>(prefs_.getMaxLevel()));
    // With the regenerating maximum reached there is no time to show, so the text is emptied
    // before the fitting too.
    if (total >= Energy::kMaxRegenerating) {
        timeLabel_->setString("");
    }

    Screen::adjustGUI();

    podium_->setAnchorPoint({0.5f, 0.5f});
    // The amounts start at their layout x and grow to the right, beside their icons.
    auto* nextBattery = find<engine::BitmapText>("Texto_Proxima_Pila");
    // Only nextBattery comes from find and can be null. With the anchor on the left edge, going
    // from "x 9" to "x 10" widens a label to the right only.
    for (engine::BitmapText* label : {neuronsLabel_, energyLabel_, timeLabel_, nextBattery}) {
        if (label != nullptr) {
            label->setAnchorPoint({0.0f, 0.5f});
        }
    }
    timeLabel_->setOpacity(total >= Energy::kMaxRegenerating ? 0 : kOpaque);

    // Each rebuild makes new labels, so the countdown is bound again before beforeLevelShow starts
    // it.
    countdown_.bind(getRoot(), energyLabel_, timeLabel_, nextBattery);
    beforeLevelShow();
}

void Stuff::beforeLevelShow() {
    // This comes first because it can add batteries, and the test below must read the energy after
    // that.
    countdown_.beforeShow();
    // Full regenerating energy: no period runs, and the countdown stays off.
    if (prefs_.getEnergy() == Energy::kMaxRegenerating) {
        prefs_.setTime(0);
        timeLabel_->setEnabled(false);
        timeLabel_->setOpacity(0);
    }
}

void Stuff::addListeners() {
    bindButton(back_, Sound::Back, [] { back(); });
    bindButton(store_, [this] { storeButton(); });
    bindButton(ranking_, [] { Navigation::openStats(); });
    bindButton(missions_, [] { Navigation::openDaily(); });
    bindButton(achievements_, [] { Navigation::openAchievements(); });
}

void Stuff::storeButton() {
    // Disabled until this screen enters the stage again: a second touch opens no second shop.
    store_->setEnabled(false);
    // The timer hangs on the root under this key; adjustGUI starts it again when the screen is
    // next built.
    getRoot()->unschedule(EnergyCountdown::kTimerKey);
    Navigation::openShop();
}
