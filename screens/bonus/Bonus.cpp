/*
 * Runs a tapping race against a dial. init starts the dial and the music, touches on the box
 * arrive in boxButton, and the box ends either in openBox, when the taps are used up, or in
 * timeOut, when the dial is. The enabled flag of box_ is what the two ends share: the first to
 * come clears it, and the other then does nothing. Both ends settle a shop box through usePaidBox,
 * but only openBox draws a prize, which showResult books and displays.
 */
#include "screens/bonus/Bonus.h"

#include "app/LanguageManager.h"
#include "engine/core/Actions.h"
#include "engine/core/Random.h"
#include "engine/platform/Audio.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/BitmapText.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/Text.h"
#include "progress/Exchange.h"
#include "ui/MusicFade.h"
#include "ui/StringObject.h"
#include "ui/Utilities.h"

namespace {

constexpr int kTapsToOpen = 20;
constexpr float kCountdownSeconds = 5.0f;
// One shake is four turns of 0.1 s and a rest of 0.3 s, 0.7 s in all.
constexpr float kShakeDegrees = 20.0f;
constexpr float kShakeStepSeconds = 0.1f;
constexpr float kShakeRestSeconds = 0.3f;
constexpr float kBeatScale = 1.2f;
constexpr float kBeatUpSeconds = 0.06f;
constexpr float kBeatDownSeconds = 0.12f;
constexpr int kBeatTag = 0xb0;
constexpr int kMaxRodude = 4;
// Highest value of a draw that starts at 0, so there are 13 outcomes; 0 and 1 stand for other
// prizes, which leaves 2 to 12 for the phrases.
constexpr int kLastPhrase = 12;

constexpr const char* kBoxMusic = "Bonus_48_Mono_4.wav";
constexpr float kBoxMusicVolume = 1.2f;
constexpr float kMusicInSeconds = 0.5f;
constexpr float kMusicOutOnOpenSeconds = 1.0f;
constexpr float kMusicOutOnLeaveSeconds = 4.0f;

std::string text(const std::string& key) {
    return LanguageManager::getString(key);
}

// The colour a label shows: a system-font label's own text colour, any other node's tint.
engine::Color3B shownColour(const engine::Node* label) {
    if (const auto* systemFont = dynamic_cast<const engine::Text*>(label)) {
        const engine::Color4B c = systemFont->getTextColor();
        return {c.r, c.g, c.b};
    }
    return label->getColor();
}

}  // namespace

Bonus::Bonus() : Screen("Bonus.csb", LayoutLoad::AtCreation) {}

bool Bonus::init() {
    // Set before Screen::init, because the building steps run in there and localizeGUI already
    // reads tapsLeft_ for the caption.
    tapsLeft_ = kTapsToOpen;
    pendingShakes_ = 0;
    countdownSeconds_ = kCountdownSeconds;
    // Cleared here, so the opener has to set the origin after init has run; until then the box
    // counts as the shop's.
    boxOrigin_.clear();
    if (!Screen::init()) {
        return false;
    }
    // Needs timer_, which exists only once Screen::init has gone through addGUIElements.
    countdown(countdownSeconds_);
    if (prefs_.getSound()) {
        engine::audio().playBackgroundMusic(
            engine::FileUtils::getInstance()->fullPathForFilename(kBoxMusic), true);
    }
    // The fade runs with sound off too: the volume is ready when sound comes back.
    getRoot()->runAction(MusicFade::create(kMusicInSeconds, kBoxMusicVolume, false));
    return true;
}

void Bonus::setGUIPointers() {
    box_ = require<engine::Panel>("Panel_3");
    boxPicture_ = require<engine::Panel>("Panel_Imagen_Caja");
    timerHolder_ = require<engine::Panel>("Panel_Contenedor_Temporizador");
    prizePanel_ = require<engine::Panel>("Panel_Prize");
    prizePicture_ = require<engine::Panel>("Panel_Image_Prize");
    blocker_ = require<engine::Panel>("Panel_Bloqueo");
    back_ = require<engine::Panel>("Panel_Atras");
    backCaption_ = require<engine::BitmapText>("Text_Atras");
    title_ = require<engine::BitmapText>("Text_Caja_Sorpresa");
    destroyCaption_ = require<engine::BitmapText>("Text_Destruye");
    bonusCaption_ = require<engine::BitmapText>("Text_Bonus");
    tapsPanel_ = require<engine::Panel>("Panel_Golpes");
    tapsCaption_ = require<engine::BitmapText>("Text_Golpes");
    result_ = require<engine::Text>("Text_Frase");
    phrase_ = require<engine::Text>("Text_Frase_Sabiduria");
}

void Bonus::addGUIElements() {
    timer_ = engine::ProgressTimer::create("CircleProgressTimer.png");
    timer_->setAnchorPoint({0.5f, 0.5f});
    timer_->setTag(2);
    timer_->setPercentage(100.0f);
    timer_->setOpacity(255);
    // A dial keeps its round shape: the vertical stretch of the screen adaptation would make
    // it an ellipse. Its place is set in adjustGUI.
    timer_->setUserObject(StringObject::create("doNotAdapt"));
    timerHolder_->addChild(timer_, 1);
}

void Bonus::localizeGUI() {
    title_->setString(text("Box"));
    backCaption_->setString(text("Back"));
    bonusCaption_->setString(text("Bonus"));
    destroyCaption_->setString(text("Destroy"));
    tapsCaption_->setString(text("TapsLeft") + ": " + Utilities::to_string(getTapsToBreak()));
}

void Bonus::adjustGUI() {
    Screen::adjustGUI();
    disablePanels();
    phrase_->setOpacity(0);
    result_->setOpacity(0);
    box_->setEnabled(true);

    const engine::Size holder = timerHolder_->getContentSize();
    // The dial is left out of the screen adaptation, so the vertical ratio is applied to its place
    // by hand: in a holder 200 high with a ratio of 1.2 it sits at y = 120.
    timer_->setPosition(holder.width * 0.5f,
                        holder.height * 0.5f * Utilities::designToRealScaleRatio);
    // The shakes rotate the picture about its anchor, so the anchor goes to the middle; the
    // position is then set again to keep the picture centred in its parent.
    boxPicture_->setAnchorPoint({0.5f, 0.5f});
    const engine::Size pictureParent = boxPicture_->getParent()->getContentSize();
    boxPicture_->setPosition(pictureParent.width * 0.5f, pictureParent.height * 0.5f);
    Utilities::stretchNodeToFitParent(timer_, 0.0f, true);
    Utilities::stretchNodeToFitParent(boxPicture_, 1.0f, false);
}

void Bonus::addListeners() {
    // Takes the raw touch events, because boxButton counts a tap as the finger goes down and does
    // not wait for the release.
    box_->addTouchEventListener(
        [this](engine::Ref*, engine::Widget::TouchEventType type) { boxButton(type); });
    bindButton(back_, [this] { atrasButton(); }, {Sound::None, false});
}

void Bonus::onEnter() {
    Screen::onEnter();
    prefs_.setReturnPlace(false);
}

void Bonus::onExit() {
    // The screen beneath (the shop) resumes this music when it is shown again.
    if (prefs_.getSound()) {
        engine::AudioPlayer& audio = engine::audio();
        audio.playBackgroundMusic(Utilities::menuMusicPath(), true);
        audio.pauseBackgroundMusic();
        // The box's own fades move the volume, up to 1.2 or down to 0, so the menu music gets its
        // usual level back.
        audio.setBackgroundMusicVolume(Utilities::kMenuMusicVolume);
    }
    Screen::onExit();
}

void Bonus::onBack() {
    pop();
}

// --- the box --------------------------------------------------------------------------------

void Bonus::countdown(float seconds) {
    // timeOut is the last step of the dial's own sequence, so stopping the dial's actions, as
    // openBox does, cancels the loss along with the movement.
    timer_->runAction(engine::Sequence::create(
        engine::ProgressFromTo::create(seconds, timer_->getPercentage(), 0.0f),
        engine::CallFunc::create([this] { timeOut(); })));
}

void Bonus::timeOut() {
    // Opening stops the dial, and this check keeps a box opened in the same tick from also
    // being lost.
    if (!box_->isEnabled()) {
        return;
    }
    box_->setEnabled(false);
    usePaidBox();
    hideNode(tapsPanel_);
    enablePanels(false);
    result_->setOpacity(255);
    result_->setString(text("Loser"));
    addImage("lock");
}

void Bonus::usePaidBox() {
    // A box from the game's bonus bar was never added to the purchased ones, so there is nothing
    // to take off.
    if (boxOrigin_ != kFromGame) {
        prefs_.addPurchasedBoxes(-1);
    }
}

void Bonus::boxButton(engine::Widget::TouchEventType type) {
    if (type != engine::Widget::TouchEventType::BEGAN) {
        return;
    }
    // The first 20 touches bring the count from 20 to 0 and the 21st opens the box. The caption
    // shows one more than the count: 20 after the first touch, 1 after the twentieth.
    if (tapsLeft_ > 0) {
        --tapsLeft_;
        ++pendingShakes_;
        if (pendingShakes_ > 0) {
            boxPicture_->runAction(engine::Sequence::create(
                engine::RotateTo::create(kShakeStepSeconds, -kShakeDegrees),
                engine::RotateTo::create(kShakeStepSeconds, kShakeDegrees),
                engine::RotateTo::create(kShakeStepSeconds, -kShakeDegrees),
                engine::RotateTo::create(kShakeStepSeconds, 0.0f),
                engine::DelayTime::create(kShakeRestSeconds)));
            pendingShakes_ = 0;
        }
        showTapsToBreak();
        return;
    }
    openBox();
}

void Bonus::showTapsToBreak() {
    // With quick taps the previous beat may still be running, and two beats would pull the scale
    // in different directions; the tag finds the old one.
    tapsCaption_->stopActionByTag(kBeatTag);
    Utilities::setFittedText(tapsCaption_,
                             text("TapsLeft") + ": " + Utilities::to_string(getTapsToBreak()));
    // Read after the new text is set, so the beat ends at the size that belongs to it: a scale of
    // 0.5 swells to 0.6 in 0.06 s and is back at 0.5 after another 0.12 s.
    const float scale = tapsCaption_->getScale();
    engine::Action* pulse =
        engine::Sequence::create(engine::ScaleTo::create(kBeatUpSeconds, scale * kBeatScale),
                                 engine::ScaleTo::create(kBeatDownSeconds, scale));
    pulse->setTag(kBeatTag);
    tapsCaption_->runAction(pulse);
}

void Bonus::openBox() {
    // Ends the tapping and is also the sign timeOut looks for, so it comes before anything else.
    box_->setEnabled(false);
    hideNode(tapsPanel_);
    timer_->stopAllActions();
    enablePanels(true);
    // The box paid for and its prize go together.
    Exchange exchange(prefs_);
    usePaidBox();
    // drawPrize leaves its last draw in prizeDraw_, where showResult finds the number of a phrase.
    showResult(drawPrize(boxOrigin_, prizeDraw_));
    // Comes after showResult, since that is where the prize is added to prefs_.
    exchange.commit();
    getRoot()->runAction(MusicFade::create(kMusicOutOnOpenSeconds, 0.0f, false));
}

// For a shop box one draw from 0 to 12 decides: 2 to 12 is a phrase, 1 is Rodude, and 0 tosses a
// coin between Rodude and energy. That makes 22 in 26 for a phrase, 3 in 26 for Rodude and 1 in 26
// for energy. A box from the game tosses a coin first. One side leads to the same draw, except
// that 0 is energy outright; the other gives Rodude with a chance of 7 in 8, else energy.
// Together: Rodude 99 in 208, phrase 88, energy 21.
Bonus::Prize Bonus::drawPrize(std::string_view origin, int& prizeDraw) {
    if (origin != kFromGame) {
        prizeDraw = engine::random(0, kLastPhrase);
        if (prizeDraw == 0) {
            prizeDraw = engine::random(0, 1);
            return prizeDraw == 1 ? Prize::Rodude : Prize::Energy;
        }
        return prizeDraw == 1 ? Prize::Rodude : Prize::Phrase;
    }
    prizeDraw = engine::random(0, 1);
    if (prizeDraw == 1) {
        prizeDraw = engine::random(0, kLastPhrase);
        if (prizeDraw == 0) {
            return Prize::Energy;
        }
        return prizeDraw == 1 ? Prize::Rodude : Prize::Phrase;
    }
    for (int coin = 0; coin < 3; ++coin) {
        prizeDraw = engine::random(0, 1);
        if (prizeDraw == 1) {
            return Prize::Rodude;
        }
    }
    return Prize::Energy;
}

// Books the prize as well as showing it: energy and Rodude are added to prefs_ here, so this must
// run once per opened box. A phrase changes no balance and uses its own label in place of result_.
void Bonus::showResult(Prize prize) {
    const std::string congrats = text("Congrats") + " " + text("NowYouHave") + "\n";
    switch (prize) {
        case Prize::Energy:
            result_->setOpacity(255);
            result_->setString(congrats + "1 " + text("Energy") + text("More"));
            prefs_.addPurchasedEnergy(1);
            addImage("pila");
            break;
        case Prize::Rodude: {
            const int amount = engine::random(1, kMaxRodude);
            result_->setOpacity(255);
            result_->setString(congrats + Utilities::to_string(amount) + " " + text("Neurons") +
                               text("More"));
            prefs_.addOrSubstractNeurons(amount);
            addImage("neurona");
            break;
        }
        case Prize::Phrase:
            phrase_->setOpacity(255);
            // The number drawn is itself the language key: a draw of 7 looks up "7".
            phrase_->setString(text(Utilities::to_string(prizeDraw_)));
            break;
    }
}

// --- the prize panel ------------------------------------------------------------------------

void Bonus::enablePanels(bool withConfetti) {
    if (withConfetti) {
        // If the particle file gives no system, the panel simply opens without confetti.
        if (engine::ParticleSystem* confetti =
                engine::ParticleSystem::create("confeti_vlm.plist")) {
            const engine::Color4F primary(Utilities::colorsInForce().primary);
            confetti->setStartColor(primary);
            confetti->setEndColor(primary);
            const engine::Node* from = bonusCaption_->getParent();
            // Bursts from the middle of the top edge of the caption's parent, taking that node's
            // position as its lower left corner: at (100, 300) with a size of 400 by 80 the
            // confetti starts at (300, 380).
            confetti->setPosition(from->getPositionX() + from->getContentSize().width * 0.5f,
                                  from->getPositionY() + from->getContentSize().height);
            confetti->resetSystem();
            getRoot()->addChild(confetti);
        }
    }
    showNode(prizePanel_);
    showNode(blocker_);
}

void Bonus::disablePanels() {
    hideNode(prizePanel_);
    hideNode(blocker_);
}

void Bonus::addImage(std::string_view kind) {
    // Any kind other than these two gets the padlock, which is how "lock" from timeOut is served.
    const char* file = kind == "pila"      ? "icono_pila.png"
                       : kind == "neurona" ? "icono_moneda_250.png"
                                           : "icono_candado_125.png";
    engine::Sprite* picture = engine::Sprite::create(file);
    picture->setAnchorPoint({0.5f, 0.5f});
    const engine::Size holder = prizePicture_->getContentSize();
    picture->setPosition(holder.width * 0.5f, holder.height * 0.5f);
    picture->setOpacity(255);
    picture->setTag(1);
    // Added before the stretching, which measures the picture against its parent.
    prizePicture_->addChild(picture);
    Utilities::stretchNodeToFitParent(picture, 10.0f, false);
    // The picture arrives after the layout was built, so it borrows its colour from a label that
    // is already there.
    picture->setColor(shownColour(phrase_));
}

// --- leaving --------------------------------------------------------------------------------

void Bonus::atrasButton() {
    // The fade only starts here: it runs while the screen leaves.
    getRoot()->runAction(MusicFade::create(kMusicOutOnLeaveSeconds, 0.0f, false));
    pop();
}

void Bonus::pop() {
    Screen::back();
}
