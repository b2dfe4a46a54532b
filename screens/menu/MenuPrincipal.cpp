/*
 * Runs the start menu from splash to exit: four panels lead to the quick game, the levels, the
 * options and the player's stuff. The building steps share handles into the layout, so these are
 * fetched before texts, positions and listeners are set; the splash and the music start while
 * building. Values that other screens can change are refreshed on each entry to the stage. Quick
 * game opens a panel inside the menu, and its play button spends a battery, slides the menu away
 * and pushes the game. Touches on the four panels are shut off around transitions and screen
 * openings, and a separate flag blocks a second start.
 */
#include "screens/menu/MenuPrincipal.h"

#include <initializer_list>
#include <utility>

#include "app/LanguageManager.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/platform/Application.h"
#include "engine/platform/Audio.h"
#include "engine/platform/SettingsStore.h"
#include "progress/Energy.h"
#include "screens/Navigation.h"
#include "ui/MusicFade.h"
#include "ui/Utilities.h"

namespace {

constexpr float kEaseRate = 5.0f;
// How long the four menu panels ignore touches after one of them has opened another screen.
constexpr float kReEnableSeconds = 0.25f;
constexpr std::uint8_t kShown = 255;

engine::ActionInterval* eased(engine::ActionInterval* action) {
    return engine::EaseInOut::create(action, kEaseRate);
}

// An idle animation: every interval (after the first delay), a coin flip of 1 runs it.
void repeatIdle(engine::Node* node, const char* key, float interval, float firstDelay,
                bool flipCoin, engine::FiniteTimeAction* (*animation)()) {
    // The animation is passed as a function, not as a finished action, so each run gets a new
    // action object. Without flipCoin the test stops at its first half and every tick runs the
    // animation.
    node->schedule(
        [node, flipCoin, animation](float) {
            if (!flipCoin || engine::randomCoin() == 1) {
                node->runAction(animation());
            }
        },
        key, interval, engine::kRepeatForever, firstDelay);
}

void setLabel(engine::BitmapText* label, const std::string& key) {
    label->setString(LanguageManager::getString(key));
}

}  // namespace

MenuPrincipal::MenuPrincipal() : Screen("MenuPrincipal.csb", LayoutLoad::AtCreation) {}

bool MenuPrincipal::setUpState() {
    getRoot()->setName("root");
    prefs_.reColor();
    return true;
}

void MenuPrincipal::setGUIPointers() {
    // The later steps use these handles without a null check, so this has to run before
    // localizeGUI, adjustGUI and addListeners.
    panelSplash_ = require<engine::Panel>("PanelSplash");
    panelAnimation_ = require<engine::Panel>("PanelAnimation");
    textLogoSplash_ = require<engine::BitmapText>("TextLogoSplash");
    textLogo_ = require<engine::BitmapText>("Text_Logo");
    infoBox_ = require<engine::Node>("infoBox");
    background_ = require<engine::Node>("Background");

    panelQuickGame_ = require<engine::Panel>("Panel_QuickGame");
    panelAdventure_ = require<engine::Panel>("Panel_Adventure");
    stuffPanel_ = require<engine::Panel>("Panel_Cosas");
    optionsPanel_ = require<engine::Panel>("Panel_Opciones");
    textQuickGame_ = require<engine::BitmapText>("Text_QuickGame");
    textAdventure_ = require<engine::BitmapText>("Text_Adventure");
    stuffText_ = require<engine::BitmapText>("Text_Cosas");
    optionsText_ = require<engine::BitmapText>("Text_Opciones");
    aguja_ = require<engine::Node>("Aguja");
    adventure_ = require<engine::Node>("Aventura");
    stuff_ = require<engine::Node>("Cosas");
    engranaje_ = require<engine::Node>("Engranaje");

    title_ = require<engine::Panel>("Titulo");
    panelInfoLevel_ = require<engine::Panel>("Panel_InfoLevel");
    backPanel_ = require<engine::Panel>("Panel_Atras");
    playPanel_ = require<engine::Panel>("Panel_Jugar");
    panelHelp_ = require<engine::Panel>("Panel_Help");
    panelImageIcon_ = require<engine::Node>("Panel_Image_Icon");
    textQuickGame2_ = require<engine::BitmapText>("Text_QuickGame2");
    bestScoreCaption_ = require<engine::BitmapText>("Texto_Puntuacion_Maxima");
    bestScoreText_ = require<engine::BitmapText>("Texto_Puntuacion");
    playText_ = require<engine::BitmapText>("Texto_Jugar");
    backText_ = require<engine::BitmapText>("Text_Atras");
    textUseBattery_ = require<engine::BitmapText>("Text_Use_Battery");
    textYourEnergy_ = require<engine::BitmapText>("Text_Your_Energy");
    energyNeededText_ = require<engine::BitmapText>("Texto_Energia_Necesaria");
    energyOwnedText_ = require<engine::BitmapText>("Texto_Tienes_Energia");
    countdownText_ = require<engine::BitmapText>("Texto_Tiempo");

    tutorialBackdrop_ = require<engine::Panel>("Panel_Tutorial");
    tutorialPage_ = require<engine::Panel>("Panel_Tutorial_Prueba");
    tutorialText_ = require<engine::Text>("Text_Tutorial");

    lineaCruzHorizontal_ = require<engine::Node>("lineaCruzHorizontal");
    lineaCruzVertical_ = require<engine::Node>("lineaCruzVertical");

    // The battery and countdown labels are handed over here; refreshBatteryLabel, beforeShow and
    // stop are called on energy_ only after this binding.
    energy_.bind(getRoot(), energyOwnedText_, countdownText_,
                 require<engine::BitmapText>("Texto_Proxima_Pila"));
}

void MenuPrincipal::localizeGUI() {
    // Only fixed captions are set in this step. The best score and the countdown's visibility
    // depend on saved progress and are set in onEnter.
    setLabel(textLogo_, "Velomind");
    setLabel(textQuickGame_, "QuickGame");
    setLabel(textAdventure_, "Adventure");
    setLabel(stuffText_, "YourStuff");
    setLabel(optionsText_, "Options");
    setLabel(textLogoSplash_, "Velomind");
    setLabel(textQuickGame2_, "QuickGame");
    setLabel(bestScoreCaption_, "MaxScore");
    setLabel(backText_, "Back");
    setLabel(playText_, "Play");
    setLabel(textUseBattery_, "UseBattery");
    setLabel(textYourEnergy_, "YourEnergy");
    // There is no member for this caption; it is the label already fetched by name when energy_
    // was bound, so its name has to stay the same in both places.
    setLabel(find<engine::BitmapText>("Texto_Proxima_Pila"), "NextBatteryIn");
    // This one is a Text, not a BitmapText, so setLabel cannot take it.
    tutorialText_->setString(LanguageManager::getString("TutorialMenu"));
}

void MenuPrincipal::adjustGUI() {
    Screen::adjustGUI();
    // Pictures sit a little above the middle of their holders.
    Utilities::callFunctionOnChildren(
        getRoot(),
        [](engine::Node* node) {
            // Centres the picture across its parent and puts it at 1/1.75, about 57 %, of the
            // height: in a holder 70 high it sits at 40.
            if (dynamic_cast<engine::Image*>(node) != nullptr && node->getParent() != nullptr) {
                const engine::Size parent = node->getParent()->getContentSize();
                node->setPosition(parent.width * 0.5f, parent.height / 1.75f);
            }
        },
        false);

    // The stopwatch holder's parent is stretched once more and lowered by 20; the layout keeps
    // it low in the title, where that moves the stopwatch by a few units at most.
    const float ratio = Utilities::designToRealScaleRatio;
    engine::Node* iconParent = panelImageIcon_->getParent();
    // With a ratio of 1.5, a y of 100 becomes 130. The new value is computed from the current one,
    // so a second run on the same layout would shift the holder again.
    iconParent->setPositionY(iconParent->getPositionY() * ratio - 20.0f);

    // The horizontal line of the cross as thick as the vertical one.
    lineaCruzHorizontal_->setContentSize(engine::Size(lineaCruzHorizontal_->getContentSize().width,
                                                      lineaCruzVertical_->getContentSize().width));

    // Both logos carry the same text. The splash copy starts transparent, fades in and glides
    // during the splash, and is made transparent again at its end, which leaves this one standing.
    textLogo_->setOpacity(kShown);
    textLogoSplash_->setOpacity(0);

    // Anchored at the left edge, the numbers keep their start and grow to the right when they gain
    // a digit.
    energyOwnedText_->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    energyNeededText_->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    energy_.refreshBatteryLabel();

    // These parts start hidden and come back through showNode or the help overlay. onBack reads
    // the backdrop's enabled state to tell whether the overlay is open, so the backdrop has to
    // start out hidden as well.
    for (engine::Node* node : std::initializer_list<engine::Node*>{
             backPanel_, title_, panelInfoLevel_, tutorialBackdrop_, tutorialPage_, panelHelp_}) {
        hideNode(node);
    }

    splashAnimation();
    startIdleAnimations();
}

void MenuPrincipal::addListeners() {
    // No sound is bound here because quickGameButton plays it itself.
    bindButton(panelQuickGame_, [this] { quickGameButton(); }, {Sound::None, false});
    bindButton(panelAdventure_, [this] { openOther(&Navigation::openLevels); },
               {Sound::Button, true});
    bindButton(optionsPanel_, [this] { openOther(&Navigation::openOptions); },
               {Sound::Button, true});
    bindButton(stuffPanel_, [this] { openOther(&Navigation::openStuff); }, {Sound::Button, true});
    bindButton(backPanel_, Sound::Back, [this] { backButton(); });
    // The sound is left to playButton, so a press that is ignored while a game is starting stays
    // silent.
    bindButton(playPanel_, [this] { playButton(); }, {Sound::None, true});
    tutorialBackdrop_->addTouchEventListener(
        [this](engine::Ref*, engine::Widget::TouchEventType type) {
            // Only a touch that ends on the backdrop counts; its other phases do nothing here.
            if (type == engine::Widget::TouchEventType::ENDED) {
                buttonSound();
                tapButton(type, tutorialBackdrop_, tutorialPage_);
            }
        });
    panelHelp_->addTouchEventListener(
        [this](engine::Ref*, engine::Widget::TouchEventType type) { helpButton(type); });

    // The last building step: the menu is complete, its music starts.
    startMusic();
}

// --- start-up ---------------------------------------------------------------------------------

void MenuPrincipal::splashAnimation() {
    // The parts run in parallel on one clock: the splash panel fades until 0.3 s, the splash logo
    // fades in until 0.6 s and starts its glide to the middle of the info box at 1.5 s, and the
    // animation panel moves from 1.8 s to 2.3 s.
    panelSplash_->runAction(engine::FadeTo::create(0.3f, 0));

    textLogoSplash_->runAction(engine::Sequence::create(engine::DelayTime::create(0.3f),
                                                        engine::FadeTo::create(0.3f, kShown)));
    const engine::Size box = infoBox_->getContentSize();
    textLogoSplash_->runAction(engine::Sequence::create(
        engine::DelayTime::create(1.5f),
        eased(engine::MoveTo::create(1.0f, engine::Vec2(box.width * 0.5f, box.height * 0.5f)))));

    panelAnimation_->runAction(engine::Sequence::create(
        engine::DelayTime::create(1.5f), engine::DelayTime::create(0.3f),
        eased(engine::MoveTo::create(0.5f, engine::Vec2(0.0f, background_->getPositionY()))),
        engine::CallFunc::create([this] {
            // Transparent panels stay in the tree, so they are disabled too and do not take
            // touches once the splash is over.
            panelSplash_->setEnabled(false);
            panelAnimation_->setEnabled(false);
            panelAnimation_->setOpacity(0);
            textLogoSplash_->setOpacity(0);
        })));
}

void MenuPrincipal::startIdleAnimations() {
    repeatIdle(engranaje_, "animationOptions", 4.0f, 0.0f, true, [] {
        // The cast gives the lambda exactly the return type of repeatIdle's function pointer;
        // without it the lambda would not convert. For the same reason these lambdas capture
        // nothing.
        return static_cast<engine::FiniteTimeAction*>(
            eased(engine::RotateBy::create(1.0f, 360.0f)));
    });
    // Tilts to -20 degrees and springs back to 0. The angles are absolute, so repeats do not add
    // up, and 2.25 s of motion fits into the 4 s interval.
    repeatIdle(stuff_, "animationStuff", 4.0f, 1.0f, true, [] {
        return static_cast<engine::FiniteTimeAction*>(engine::Sequence::create(
            engine::RotateTo::create(0.25f, -20.0f),
            engine::EaseElasticOut::create(engine::RotateTo::create(2.0f, 0.0f), 0.2f)));
    });
    // Lowers the resting height to 93.5 %, 200 becoming 187. Like the holder in adjustGUI, it is
    // scaled in place and must be done once per loaded layout.
    aguja_->setPositionY(aguja_->getPositionY() * 0.935f);
    // Runs on every tick, without the coin. A turn of 20 degrees lasts 1 s, as long as the
    // interval, so the steps join into a steady rotation with a full circle every 18 ticks.
    repeatIdle(aguja_, "animationQuick", 1.0f, 0.0f, false, [] {
        return static_cast<engine::FiniteTimeAction*>(engine::RotateBy::create(1.0f, 20.0f));
    });
    // Only the width shrinks, to 5 %, and then grows back, which looks like a card turning on its
    // upright axis. The first delays of 0, 1 and 3 s keep the coin-flipped animations from moving
    // in step.
    repeatIdle(adventure_, "animationAdventure", 4.0f, 3.0f, true, [] {
        return static_cast<engine::FiniteTimeAction*>(engine::Sequence::create(
            engine::EaseIn::create(engine::ScaleTo::create(0.5f, 0.05f, 1.0f), 2.5f),
            engine::EaseOut::create(engine::ScaleTo::create(0.3f, 1.0f, 1.0f), 2.5f)));
    });
}

void MenuPrincipal::startMusic() {
    const std::string path = Utilities::menuMusicPath();
    // With the sound off the track is only preloaded. The fade towards the menu volume runs in
    // both cases.
    if (prefs_.getSound()) {
        engine::audio().playBackgroundMusic(path, true);
    } else {
        engine::audio().preloadBackgroundMusic(path);
    }
    getRoot()->runAction(MusicFade::create(1.0f, Utilities::kMenuMusicVolume, false));
}

// --- stage events -------------------------------------------------------------------------------

void MenuPrincipal::onEnter() {
    Screen::onEnter();
    // From five units of energy up the countdown is emptied and made transparent; at four or fewer
    // it is visible.
    if (Energy::totalEnergy(prefs_) > 4) {
        countdownText_->setOpacity(0);
        countdownText_->setString("");
    } else {
        countdownText_->setOpacity(kShown);
    }
    energy_.refreshBatteryLabel();
    bestScoreText_->setString(Utilities::to_string(prefs_.getGeneralScore()));
    // The colours are worked out again before they are applied to the tree, so a theme changed on
    // another screen shows on return.
    prefs_.reColor();
    applyThemeColors(getRoot());
}

void MenuPrincipal::onEnterTransitionDidFinish() {
    Screen::onEnterTransitionDidFinish();
    // The panels answer only once the transition is over, and onExitTransitionDidStart shuts them
    // off as the next one begins, so a tap during the change of screens opens nothing.
    enableMenuPanels();
}

void MenuPrincipal::onExitTransitionDidStart() {
    disableMenuPanels();
    Screen::onExitTransitionDidStart();
}

void MenuPrincipal::enableMenuPanels() {
    for (engine::Panel* panel : {panelQuickGame_, panelAdventure_, stuffPanel_, optionsPanel_}) {
        panel->setTouchEnabled(true);
    }
}

void MenuPrincipal::disableMenuPanels() {
    for (engine::Panel* panel : {panelQuickGame_, panelAdventure_, stuffPanel_, optionsPanel_}) {
        panel->setTouchEnabled(false);
    }
}

void MenuPrincipal::disableMenuPanelsForSomeTime(float seconds) {
    disableMenuPanels();
    // Enabling the panels again also reapplies the theme colours, from the options panel's parent
    // downwards.
    scheduleOnce(
        [this](float) {
            enableMenuPanels();
            applyThemeColors(optionsPanel_->getParent());
        },
        seconds, "enableMenuPanels");
}

// --- the quick-game panel -----------------------------------------------------------------------

void MenuPrincipal::quickGameButton() {
    // The help opens by itself until it has been recorded as seen under this key; after that only
    // the help button brings it up.
    if (!prefs_.getBoolTutorialDone(kTutorialKey)) {
        tutorial();
    }
    showNode(panelHelp_);
    buttonSound();
    beforePanelShow();
}

void MenuPrincipal::beforePanelShow() {
    // Counterpart of beforePanelHide: what is shown and started here has to be hidden and stopped
    // there. The help button belongs to neither, so callers handle it themselves.
    showNode(backPanel_);
    showNode(title_);
    showNode(panelInfoLevel_);
    addImageIcon();
    energy_.beforeShow();
}

void MenuPrincipal::beforePanelHide() {
    hideNode(backPanel_);
    hideNode(title_);
    hideNode(panelInfoLevel_);
    energy_.stop();
}

void MenuPrincipal::addImageIcon() {
    // The panel can be opened many times; without this the pictures of earlier openings would pile
    // up.
    panelImageIcon_->removeAllChildren();
    const float ratio = Utilities::designToRealScaleRatio;
    const engine::Size holder = panelImageIcon_->getContentSize();
    for (const auto& [file, scale] :
         {std::pair{"agujaCrono.png", 0.5f}, std::pair{"cronoFinal.png", 0.65f}}) {
        engine::Image* picture = engine::Image::create(file);
        // With a ratio of 1.2 the two pictures get scales of 0.6 and 0.78.
        picture->setScale(ratio * scale);
        picture->setPosition(holder.width * 0.5f, holder.height * 0.5f);
        picture->setOpacity(kShown);
        picture->setTag(1);
        panelImageIcon_->addChild(picture);
        // These pictures are created after onEnter has coloured the tree, so each needs its own
        // pass.
        applyThemeColors(picture);
    }
}

void MenuPrincipal::backButton() {
    hideNode(panelHelp_);
    beforePanelHide();
}

void MenuPrincipal::playButton() {
    // Set once a start is under way and cleared at the end of the way back, so repeated presses
    // cannot spend a second battery or push a second game.
    if (starting_) {
        return;
    }
    buttonSound();
    // When the shop opens instead, starting_ is still false and the panel stays open, so the
    // player can press play again after returning.
    if (Energy::spendBatteryToStart(prefs_, false) == Energy::StartResult::OpenShop) {
        Navigation::openShop();
        return;
    }
    starting_ = true;
    // Until the game covers it the menu is on its way out: a back key now would start the
    // ending, which the game would then hold until the menu came back.
    beginLeaving();
    // The menu slides up until only its title box's height of it is left, and the game comes
    // in at once. A covered screen holds its actions, so the way back (the logo fading in as
    // the menu slides down, the buttons answering again) plays when the player returns.
    const float slide = engine::Director::getInstance()->getVisibleSize().height -
                        infoBox_->getContentSize().height;
    // The panel closes at once, the slide runs from 0.5 s to 1.5 s, and then the game is pushed;
    // the steps after that call are the return. With a visible height of 1280 and a title box of
    // 200, the menu stops at y = 1080.
    getRoot()->runAction(engine::Sequence::create(
        engine::CallFunc::create([this] { beforePanelHide(); }), engine::DelayTime::create(0.5f),
        eased(engine::MoveTo::create(1.0f, engine::Vec2(0.0f, slide))),
        engine::CallFunc::create(
            [] { Navigation::openGame(GameStart::quickGame(), Navigation::GamePush::Instant); }),
        engine::DelayTime::create(0.5f), engine::CallFunc::create([this] {
            // Started from a callback, the fade does not hold up the sequence, so the logo appears
            // while the menu slides down.
            textLogo_->runAction(engine::FadeTo::create(1.0f, kShown));
        }),
        eased(engine::MoveTo::create(1.0f, engine::Vec2(0.0f, 0.0f))),
        engine::CallFunc::create([this] {
            enableMenuPanels();
            applyThemeColors(panelQuickGame_);
            // Cleared last, when the menu is back in place and its panels answer again.
            starting_ = false;
        })));
    // Runs beside the sequence and is done after 1 s, before the game is pushed at 1.5 s;
    // otherwise the covered menu would hold it half finished.
    textLogo_->runAction(engine::FadeTo::create(1.0f, 0));
    disableMenuPanels();
    hideNode(panelHelp_);
}

// --- the help overlay ---------------------------------------------------------------------------

void MenuPrincipal::tutorial() {
    // The qualifier is needed: this class's own tutorial() hides the base version that takes
    // arguments.
    Screen::tutorial(tutorialBackdrop_, tutorialPage_, kTutorialKey);
}

void MenuPrincipal::helpButton(engine::Widget::TouchEventType type) {
    // Every phase shows the overlay; only a touch that ends on the button records it as seen.
    Screen::tutorial(tutorialBackdrop_, tutorialPage_, "");
    if (pressedLook(panelHelp_, type)) {
        buttonSound();
        tutorial();
    }
}

// --- other screens and leaving ------------------------------------------------------------------

void MenuPrincipal::openOther(void (*open)()) {
    open();
    // The short block keeps a quick second tap from opening another screen on top of the first.
    disableMenuPanelsForSomeTime(kReEnableSeconds);
}

void MenuPrincipal::onBack() {
    // The back key closes an open help overlay first; only the next press can leave the menu.
    if (tutorialBackdrop_->isEnabled()) {
        // The page lies beside the backdrop (the shared backdrop has no children): both go.
        hideNode(tutorialBackdrop_);
        hideNode(tutorialPage_);
        return;
    }
    // True after an earlier back press or once play has begun a start, so the ending cannot be set
    // off twice or during the slide.
    if (isLeaving()) {
        return;
    }
    // Nothing may cover the menu now: a covered menu would hold its fade and end the game
    // when it is shown again.
    beginLeaving();
    disableMenuPanels();
    // Picture and music fade together for 1 s, and the quit follows at 1.1 s, just after both have
    // ended.
    getRoot()->runAction(engine::FadeTo::create(1.0f, 0));
    getRoot()->runAction(MusicFade::create(1.0f, 0.0f, false));
    getRoot()->runAction(
        engine::Sequence::create(engine::DelayTime::create(1.1f), engine::CallFunc::create([] {
                                     // The settings are written out before quitting, as nothing of
                                     // the menu runs after that.
                                     engine::SettingsStore::getInstance()->flush();
                                     engine::Application::quit();
                                 })));
}
