/*
 * Presents the outcome of an ended game and leads on from it: another try, the next level, the
 * menu, or a link that shares the score. The result is narrowed once, when the scene is created,
 * and the later steps read only that stored copy. Layout measurements are kept during the
 * adaptation; on entry the labels and the winnings are placed from them, and the stars grow once
 * the transition is over. A try that costs a battery goes through a yes/no popup, and one shared
 * flag tells whether its question is about the next level or a retry. Starting again means leaving
 * this screen for the game beneath it.
 */
#include "screens/gameover/GameOver.h"

#include <algorithm>

#include "app/LanguageManager.h"
#include "engine/core/Actions.h"
#include "engine/platform/Ads.h"
#include "engine/platform/UrlOpener.h"
#include "progress/Energy.h"
#include "progress/Exchange.h"
#include "screens/Navigation.h"
#include "screens/gameover/ScoreSharing.h"
#include "ui/Utilities.h"

namespace {

// Passes over a null label, so the share captions, looked up with find instead of require, need no
// check of their own.
void setText(engine::BitmapText* label, const std::string& text) {
    if (label != nullptr) {
        label->setString(text);
    }
}

}  // namespace

// The result goes in before the scene is handed out, so it is in place when onEnter fills the
// labels from it.
engine::Scene* GameOver::createScene(const GameResult& result) {
    GameOver* screen = createScreen<GameOver>();
    if (screen != nullptr) {
        screen->setResult(result);
    }
    return sceneFor(screen);
}

void GameOver::setResult(const GameResult& result) {
    result_ = result;
    // What only a won level or a quick game earns shows only there.
    result_.stars = std::clamp(result.stars, 0, 3);
    // A level opened by anything but a win is not announced: with winner false this is false
    // whatever the caller passed.
    result_.nextUnlocked = result.winner && result.nextUnlocked;
    // Adventure results lose this flag, so the note line speaks of a new best only after a quick
    // game.
    result_.newBest = !result.adventureMode && result.newBest;
    // The hook must be callable too: without it the next level button would show and have nothing
    // to start.
    result_.hasNextLevel =
        result.winner && result.hasNextLevel && static_cast<bool>(result.playNext);
    // Quick games carry no level code; only an adventure's is ever read.
    if (!result_.adventureMode) {
        result_.levelCode.clear();
    }
    // Comes last because it parses the level code as the step above left it.
    splitLevelAndWorld();
}

void GameOver::splitLevelAndWorld() {
    level_ = LevelId::parseOrQuick(result_.levelCode);
}

// A quick game is never a free retry, whatever its parsed level says; it asks for a battery like a
// level outside the free world.
bool GameOver::isFreeRetry() const {
    return result_.adventureMode && level_.isFree();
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
    resultPanel_ = require<engine::Widget>("Panel_Resultado");
    starsRow_ = require<engine::Widget>("Panel_Estrellas");
    for (std::size_t i = 0; i < starNodes_.size(); ++i) {
        // The layout counts its stars from 1 and the array from 0: starNodes_[0] is
        // Image_Estrella_1.
        starNodes_[i] = require<engine::Node>("Image_Estrella_" + std::to_string(i + 1));
    }
    noteLabel_ = require<engine::BitmapText>("Text_Logro");
    nextLevelButton_ = require<engine::Widget>("Panel_Siguiente");
    nextLevelLabel_ = require<engine::BitmapText>("Text_Siguiente");
    tryAgainText_ = require<engine::Widget>("Panel_Reintentar_Texto");
}

void GameOver::localizeGUI() {
    setText(gameOverLabel_, LanguageManager::getString("GameOver"));
    setText(yourScoreLabel_, LanguageManager::getString("YourScore"));
    setText(menuLabel_, LanguageManager::getString("Menu"));
    setText(tryAgainLabel_, LanguageManager::getString("TryAgain"));
    setText(descriptionLabel_, LanguageManager::getString("UseBatteryGameOver"));
    setText(noLabel_, LanguageManager::getString("No"));
    setText(yesLabel_, LanguageManager::getString("Yes"));
    setText(nextLevelLabel_, LanguageManager::getString("NextLevel"));
    setText(find<engine::BitmapText>("Text_Twitter"), LanguageManager::getString("ShareMessage"));
    setText(find<engine::BitmapText>("Text_Facebook"), LanguageManager::getString("SharePost"));
}

void GameOver::adjustGUI() {
    // The base class adapts the layout first; the measurements below would otherwise be those of
    // the unadapted one.
    Screen::adjustGUI();
    // These stay untouched as the base for updateLabels and updateWinnings, which compute from
    // them rather than from current positions and sizes, so running those again does not add up
    // the shifts.
    yourScoreY_ = yourScoreLabel_->getPositionY();
    scoreY_ = scoreLabel_->getPositionY();
    levelY_ = levelLabel_->getPositionY();
    resultHeight_ = resultPanel_->getContentSize().height;
    noteY_ = noteLabel_->getParent()->getPositionY();
    tryAgainWidth_ = tryAgain_->getContentSize().width;
    tryAgainTextWidth_ = tryAgainText_->getContentSize().width;
    // Pictures are fitted to their holders' widths; on a squeezed screen the stars must also
    // keep within the row's height, clear of the score above them.
    for (engine::Node* star : starNodes_) {
        const float room = 0.9f * star->getParent()->getContentSize().height;
        const float tall = star->getBoundingBox().size.height;
        if (tall > room && tall > 0.0f) {
            // Shrinks in proportion: in a holder 100 high the room is 90, so a star 120 tall at
            // scale 0.4 goes to 0.4 * 90 / 120 = 0.3.
            star->setScale(star->getScaleX() * room / tall);
        }
    }
}

void GameOver::addListeners() {
    // The menu button leaves at once: no colours restored, its sound played by menuButton.
    bindButton(menu_, [this] { menuButton(); }, {Sound::None, /*keepPressed*/ true});
    bindButton(tryAgain_, [this] { tryAgainButton(); });
    bindButton(nextLevelButton_, [this] { nextLevelButton(); });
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
    updateWinnings();
    // Each entry counts for the adverts: it either uses up a skip or asks for one to be shown.
    showInterstitial();
}

void GameOver::onEnterTransitionDidFinish() {
    Screen::onEnterTransitionDidFinish();
    animateStars();
}

void GameOver::onExit() {
    // The game screen, shown again, resumes instead of staying paused.
    prefs_.setReturnPlace(false);
    Screen::onExit();
}

void GameOver::updateLabels() {
    // Filled after the adaptation: each label is fitted again where the adaptation put it.
    Utilities::setFittedText(scoreLabel_, Utilities::to_string<int>(result_.finalScore));
    Utilities::setFittedText(levelLabel_, LanguageManager::getString("Level") + ": " +
                                              Utilities::to_string<int>(result_.levelReached));
    if (levelLabel_ != nullptr) {
        levelLabel_->setVisible(!result_.adventureMode);
        // A won level shows its stars where the quick game's level line would be.
        const float down =
            result_.adventureMode && !result_.winner ? (scoreY_ - levelY_) * 0.5f : 0.0f;
        // With the level line hidden after a lost level, both score labels sink by half the gap:
        // score at 300 and level at 200 give a shift of 50. In the other cases the shift is 0,
        // which puts them back at their kept heights.
        yourScoreLabel_->setPositionY(yourScoreY_ - down);
        scoreLabel_->setPositionY(scoreY_ - down);
    }
    Utilities::setFittedText(
        modeLabel_, LanguageManager::getString(result_.adventureMode ? "Adventure" : "QuickGame"));
    Utilities::setFittedText(gameOverLabel_,
                             LanguageManager::getString(result_.winner ? "Winner" : "GameOver"));
}

void GameOver::updateWinnings() {
    starsRow_->setVisible(result_.winner);
    for (std::size_t i = 0; i < starNodes_.size(); ++i) {
        // Earned stars wait, unseen, to grow in once the screen has arrived.
        const bool earned = static_cast<int>(i) < result_.stars;
        starNodes_[i]->stopAllActions();
        // With two stars earned, the first two start invisible and the third is dimmed at once.
        // After a lost game the whole row is hidden, so these values do not show.
        starNodes_[i]->setOpacity(earned ? 0 : kUnearnedStarOpacity);
    }

    std::string note;
    // There is room for one note, and an opened level goes before a new best.
    if (result_.nextUnlocked) {
        note = LanguageManager::getString("NextLevelUnlocked");
    } else if (result_.newBest) {
        note = LanguageManager::getString("NewBest");
    }
    // The holder is hidden, not just the label, so nothing of the line remains when there is no
    // note.
    noteLabel_->getParent()->setVisible(!note.empty());
    if (!note.empty()) {
        Utilities::setFittedText(noteLabel_, note);
    }
    // In a quick game the line stands between the score and the level reached.
    const float quickShare = 110.0f / 336.0f;
    // The quick game's place scales with the panel: 336 high with a holder of 40 gives 110 - 20 =
    // 90, and 672 high gives 220 - 20 = 200.
    noteLabel_->getParent()->setPositionY(
        result_.adventureMode
            ? noteY_
            : quickShare * resultHeight_ - 0.5f * noteLabel_->getParent()->getContentSize().height);

    // The next level shares try again's row, each on half of it.
    nextLevelButton_->setVisible(result_.hasNextLevel);
    nextLevelButton_->setEnabled(result_.hasNextLevel);
    const float half = nextLevelButton_->getContentSize().width;
    const float width = result_.hasNextLevel ? half : tryAgainWidth_;
    // The text area loses exactly what the button loses, so the rest of the button keeps its
    // width. A button of 400 with a text area of 300, cut to 190, leaves 300 - 210 = 90 for the
    // text and still 100 beside it.
    const float textWidth =
        result_.hasNextLevel ? tryAgainTextWidth_ - (tryAgainWidth_ - half) : tryAgainTextWidth_;
    // Set on both paths: without a next level this restores the full width.
    tryAgain_->setContentSize({width, tryAgain_->getContentSize().height});
    tryAgainText_->setContentSize({textWidth, tryAgainText_->getContentSize().height});
    // The text area has just changed width, so the label is centred in it again before it is
    // refitted.
    tryAgainLabel_->setPositionX(0.5f * textWidth);
    Utilities::setFittedText(tryAgainLabel_, LanguageManager::getString("TryAgain"));
}

void GameOver::animateStars() {
    // The winner test is needed because setResult clamps the stars but does not clear them for a
    // lost game.
    for (int i = 0; i < result_.stars && result_.winner; ++i) {
        engine::Node* star = starNodes_[static_cast<std::size_t>(i)];
        // Read before the star is shrunk to nothing, as this is the size to grow back to,
        // including any reduction made in adjustGUI.
        const float scale = star->getScaleX();
        star->stopAllActions();
        star->setScale(0.0f);
        star->setOpacity(255);
        // Stars follow one another: the first grows at once, the third after two intervals.
        star->runAction(engine::Sequence::create({
            engine::DelayTime::create(kStarInterval * static_cast<float>(i)),
            engine::EaseOut::create(engine::ScaleTo::create(kStarGrowSeconds, scale), 3.0f),
        }));
    }
}

void GameOver::showInterstitial() {
    if (prefs_.getResetNumber() != 0) {
        prefs_.substractResetNumber();
        return;
    }
    // The rotation and the wait before the next advert move together.
    Exchange exchange(prefs_);
    const int rotation = prefs_.getInterstitialRotation();
    // Counting from 0, the rotation runs 0, 1, 2 and back to 0: two adverts from the first
    // network, then one from the second.
    if (rotation < 2) {
        engine::ads().showInterstitial(engine::InterstitialNetwork::First, kFirstNetworkPlacement);
        prefs_.setInterstitialRotation(rotation + 1);
    } else {
        engine::ads().showInterstitial(engine::InterstitialNetwork::Second,
                                       kSecondNetworkPlacement);
        prefs_.setInterstitialRotation(0);
    }
    // Makes the next entry take the early return above, so an advert is not followed directly by
    // another.
    prefs_.setResetNumber(1);
    exchange.commit();
}

// --- popup ----------------------------------------------------------------------------------

void GameOver::enableDescription() {
    // A multiline label: it wraps on its own, no refit.
    setText(descriptionLabel_, LanguageManager::getString(askingForNext_ ? "UseBatteryNextLevel"
                                                                         : "UseBatteryGameOver"));
    showNode(blocker_);
    showNode(popup_);
    yes_->setEnabled(true);
    no_->setEnabled(true);
}

void GameOver::disableDescription() {
    askingForNext_ = false;
    hideNode(blocker_);
    hideNode(popup_);
    if (yes_ != nullptr && no_ != nullptr) {
        yes_->setEnabled(false);
        no_->setEnabled(false);
    }
}

// --- buttons --------------------------------------------------------------------------------

void GameOver::nextLevelButton() {
    // Checked again although the button is hidden and disabled without a next level: playNextLevel
    // calls the hook unconditionally.
    if (!result_.hasNextLevel || !result_.playNext) {
        return;
    }
    if (LevelId::isFree(result_.nextLevel.levelCode)) {
        playNextLevel();
        return;
    }
    // Outside the free world the battery is asked for first, as for try again.
    askingForNext_ = true;
    enableDescription();
}

// Reached straight from the button for a free level, and after a yes for the others. When the
// answer is OpenShop, the level is not started and this screen is not left.
void GameOver::playNextLevel() {
    if (Energy::spendBatteryToStart(prefs_, LevelId::parseOrQuick(result_.nextLevel.levelCode)) ==
        Energy::StartResult::OpenShop) {
        Navigation::openShop();
        return;
    }
    // The hook belongs to this screen's result, so it is called before back() leaves the screen.
    result_.playNext(result_.nextLevel);
    back();
}

void GameOver::tryAgainButton() {
    // Cleared before the popup opens, since both the question and the action behind yes depend on
    // it.
    askingForNext_ = false;
    if (isFreeRetry()) {
        back();
        return;
    }
    enableDescription();
}

void GameOver::yesButton() {
    if (askingForNext_) {
        playNextLevel();
    } else {
        useBatteryOrSendToStore();
    }
    // Must follow the choice above: closing the popup clears askingForNext_, and doing it first
    // would turn a yes to the next level into a retry.
    disableDescription();
}

void GameOver::useBatteryOrSendToStore() {
    // Repeats the test of tryAgainButton, so a free retry cannot reach the spending below by this
    // way either.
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
    // With the popup open, back answers it like a no; it takes a second back to leave for the
    // menu.
    if (popup_ != nullptr && popup_->isVisible()) {
        disableDescription();
        return;
    }
    menuButton();
}

// Both share links are built from this one snapshot, so they start from the same figures. World
// and level come from the parsed code and describe a played level only in adventure mode.
ScoreSharing::SharedResult GameOver::sharedResult() const {
    return ScoreSharing::SharedResult{
        .finalScore = result_.finalScore,
        .levelReached = result_.levelReached,
        .adventureMode = result_.adventureMode,
        .worldNumber = level_.world(),
        .worldLevel = level_.level(),
    };
}

void GameOver::twitterButton() {
    engine::openURL(ScoreSharing::messageLink(sharedResult()));
}

void GameOver::facebookButton() {
    engine::openURL(ScoreSharing::feedLink(sharedResult()));
}
