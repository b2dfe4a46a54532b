#include "screens/gameover/GameOver.h"

#include <charconv>

#include "app/LanguageManager.h"
#include "engine/platform/Ads.h"
#include "engine/platform/UrlOpener.h"
#include "progress/Energy.h"
#include "progress/Exchange.h"
#include "screens/gameover/ScoreSharing.h"
#include "ui/Utilities.h"

namespace {

// The leading decimal number of text; non-digits end it and an empty number reads 0.
int leadingNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    return error == std::errc() ? value : 0;
}

void setText(engine::BitmapText* label, const std::string& text) {
    if (label != nullptr) {
        label->setString(text);
    }
}

}  // namespace

engine::Scene* GameOver::createScene(const GameResult& result) {
    GameOver* screen = createScreen<GameOver>();
    if (screen != nullptr) {
        screen->setResult(result);
    }
    return sceneFor(screen);
}

void GameOver::setResult(const GameResult& result) {
    finalScore_ = result.finalScore;
    levelReached_ = result.levelReached;
    adventureMode_ = result.adventureMode;
    winner_ = result.winner;
    // Quick games carry no level code; only an adventure's is ever read.
    levelCode_ = adventureMode_ ? result.levelCode : std::string();
    splitLevelAndWorld();
}

void GameOver::splitLevelAndWorld() {
    if (levelCode_.size() < 2) {
        worldNumber_ = 0;
        worldLevel_ = 0;
        return;
    }
    const std::string_view code = levelCode_;
    worldNumber_ = leadingNumber(code.substr(0, 2));
    worldLevel_ = leadingNumber(code.substr(2));
}

bool GameOver::isFreeRetry() const {
    return adventureMode_ && worldNumber_ == 1;
}

// --- building -------------------------------------------------------------------------------

void GameOver::setGUIPointers() {
    gameOverLabel_ = require<engine::BitmapText>("Text_GameOver");
    modeLabel_ = require<engine::BitmapText>("Text_Modo");
    yourScoreLabel_ = require<engine::BitmapText>("Text_TuPuntuacion");
    scoreLabel_ = require<engine::BitmapText>("Text_Score");
    levelLabel_ = require<engine::BitmapText>("Text_Level");
    tryAgain_ = require<engine::Widget>("Panel_Reintentar");
    tryAgainLabel_ = require<engine::BitmapText>("Text_Reintentar");
    menu_ = require<engine::Widget>("Panel_Menu");
    menuLabel_ = require<engine::BitmapText>("Text_Menu");
    facebook_ = require<engine::Widget>("Panel_Facebook");
    twitter_ = require<engine::Widget>("Panel_Twitter");
    blocker_ = require<engine::Widget>("Panel_Bloqueo");
    popup_ = require<engine::Widget>("Panel_Popup");
    descriptionLabel_ = require<engine::BitmapText>("Text_Description");
    yes_ = require<engine::Widget>("Btn_Si");
    yesLabel_ = require<engine::BitmapText>("Text_Si");
    no_ = require<engine::Widget>("Btn_No");
    noLabel_ = require<engine::BitmapText>("Text_No");
}

void GameOver::localizeGUI() {
    setText(gameOverLabel_, LanguageManager::getString("GameOver"));
    setText(yourScoreLabel_, LanguageManager::getString("YourScore"));
    setText(menuLabel_, LanguageManager::getString("Menu"));
    setText(tryAgainLabel_, LanguageManager::getString("TryAgain"));
    setText(descriptionLabel_, LanguageManager::getString("UseBatteryGameOver"));
    setText(noLabel_, LanguageManager::getString("No"));
    setText(yesLabel_, LanguageManager::getString("Yes"));
}

void GameOver::adjustGUI() {
    Screen::adjustGUI();
    yourScoreY_ = yourScoreLabel_->getPositionY();
    scoreY_ = scoreLabel_->getPositionY();
    levelY_ = levelLabel_->getPositionY();
}

void GameOver::addListeners() {
    // The menu button leaves at once: no colours restored, its sound played by menuButton.
    bindButton(menu_, [this] { menuButton(); }, {Sound::None, /*keepPressed*/ true});
    bindButton(tryAgain_, [this] { tryAgainButton(); });
    bindButton(yes_, Sound::None, [this] { yesButton(); });
    bindButton(no_, Sound::None, [this] { disableDescription(); });
    bindButton(facebook_, Sound::None, [this] { facebookButton(); });
    bindButton(twitter_, Sound::None, [this] { twitterButton(); });
}

// --- stage ----------------------------------------------------------------------------------

void GameOver::onEnter() {
    Screen::onEnter();
    disableDescription();
    updateLabels();
    showInterstitial();
}

void GameOver::onExit() {
    // The game screen, shown again, resumes instead of staying paused.
    prefs_.setReturnPlace(false);
    Screen::onExit();
}

void GameOver::updateLabels() {
    // Filled after the adaptation: each label is fitted again where the adaptation put it.
    Utilities::setFittedText(scoreLabel_, Utilities::to_string<int>(finalScore_));
    Utilities::setFittedText(levelLabel_, LanguageManager::getString("Level") + ": " +
                                              Utilities::to_string<int>(levelReached_));
    if (levelLabel_ != nullptr) {
        levelLabel_->setVisible(!adventureMode_);
        const float down = adventureMode_ ? (scoreY_ - levelY_) * 0.5f : 0.0f;
        yourScoreLabel_->setPositionY(yourScoreY_ - down);
        scoreLabel_->setPositionY(scoreY_ - down);
    }
    Utilities::setFittedText(
        modeLabel_, LanguageManager::getString(adventureMode_ ? "Adventure" : "QuickGame"));
    Utilities::setFittedText(gameOverLabel_,
                             LanguageManager::getString(winner_ ? "Winner" : "GameOver"));
}

void GameOver::showInterstitial() {
    if (prefs_.getResetNumber() != 0) {
        prefs_.substractResetNumber();
        return;
    }
    // The rotation and the wait before the next advert move together.
    Exchange exchange(prefs_);
    const int rotation = prefs_.getInterstitialRotation();
    if (rotation < 2) {
        engine::ads().showInterstitial(engine::InterstitialNetwork::First, kFirstNetworkPlacement);
        prefs_.setInterstitialRotation(rotation + 1);
    } else {
        engine::ads().showInterstitial(engine::InterstitialNetwork::Second,
                                       kSecondNetworkPlacement);
        prefs_.setInterstitialRotation(0);
    }
    prefs_.setResetNumber(1);
    exchange.commit();
}

// --- popup ----------------------------------------------------------------------------------

void GameOver::enableDescription() {
    showNode(blocker_);
    showNode(popup_);
    yes_->setEnabled(true);
    no_->setEnabled(true);
}

void GameOver::disableDescription() {
    hideNode(blocker_);
    hideNode(popup_);
    if (yes_ != nullptr && no_ != nullptr) {
        yes_->setEnabled(false);
        no_->setEnabled(false);
    }
}

// --- buttons --------------------------------------------------------------------------------

void GameOver::tryAgainButton() {
    if (isFreeRetry()) {
        back();
        return;
    }
    enableDescription();
}

void GameOver::yesButton() {
    useBatteryOrSendToStore();
    disableDescription();
}

void GameOver::useBatteryOrSendToStore() {
    if (isFreeRetry()) {
        back();
        return;
    }
    checkBatteryToRemove();
}

void GameOver::checkBatteryToRemove() {
    // Purchased batteries go first; leaving a full store starts the regeneration wait.
    if (Energy::spendBatteryToStart(prefs_, /*freeStart*/ false) == Energy::StartResult::OpenShop) {
        Navigation::openShop();
        return;
    }
    back();
}

void GameOver::menuButton() {
    backSound();
    // This screen and the game beneath it: back to the screen that started the game.
    popWithoutTransition();
    back();
}

void GameOver::onBack() {
    if (popup_ != nullptr && popup_->isVisible()) {
        disableDescription();
        return;
    }
    menuButton();
}

ScoreSharing::SharedResult GameOver::sharedResult() const {
    return {finalScore_, levelReached_, adventureMode_, worldNumber_, worldLevel_};
}

void GameOver::twitterButton() {
    engine::openURL(ScoreSharing::messageLink(sharedResult()));
}

void GameOver::facebookButton() {
    engine::openURL(ScoreSharing::feedLink(sharedResult()));
}
