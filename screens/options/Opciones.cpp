#include "screens/options/Opciones.h"

#include <array>
#include <initializer_list>

#include "app/Config.h"
#include "app/LanguageManager.h"
#include "engine/core/Director.h"
#include "engine/platform/Application.h"
#include "engine/platform/Audio.h"
#include "engine/ui/BitmapText.h"
#include "engine/ui/Text.h"
#include "ui/Utilities.h"

namespace {

std::string text(const std::string& key) {
    return LanguageManager::getString(key);
}

std::string yesOrNo(bool on) {
    return text(on ? "Yes" : "No");
}

// Rows share the view's height evenly once it holds them all with room to spare (its content
// then stops scrolling); a shorter view keeps the layout's places and scrolls. rows: top first.
void spreadRows(engine::ScrollView* view, std::initializer_list<engine::Node*> rows) {
    const auto n = static_cast<float>(rows.size());
    const float h = (*rows.begin())->getContentSize().height;
    const float viewHeight = view->getContentSize().height;
    if (viewHeight <= n * h) {
        return;
    }
    view->setInnerContainerSize(view->getContentSize());
    const float e = (viewHeight - n * h) / n;
    const float r = h + e;
    float slot = n - 1;
    for (engine::Node* row : rows) {
        row->setPositionY(slot * r + e / 2);
        slot -= 1;
    }
}

}  // namespace

Opciones::Opciones() : Screen("Opciones.csb", LayoutLoad::AtCreation) {}

void Opciones::setGUIPointers() {
    rows_ = require<engine::ScrollView>("ScrollView_Opciones");
    settingsRows_ = require<engine::ScrollView>("ScrollView_Ajustes");
    languageRow_ = require<engine::Panel>("Panel_Idioma");
    languageLabel_ = require<engine::BitmapText>("Text_Idioma");
    highContrastRow_ = require<engine::Panel>("Panel_Contraste");
    highContrastLabel_ = require<engine::BitmapText>("Text_Contraste");
    soundRow_ = require<engine::Panel>("Panel_Sonido");
    soundLabel_ = require<engine::BitmapText>("Text_Sonido");
    noSound_ = require<engine::Image>("noSonido");
    feedbackRow_ = require<engine::Panel>("Panel_Feedback");
    feedbackLabel_ = require<engine::BitmapText>("Text_DanosFeedback");
    showSolutionsRow_ = require<engine::Panel>("BtnMostrarSoluciones");
    showSolutionsLabel_ = require<engine::BitmapText>("Text_MostrarSoluciones");
    resetRow_ = require<engine::Panel>("BtnReiniciarJuego");
    resetLabel_ = require<engine::BitmapText>("Text_ReiniciarJuegoBtn");
    back_ = require<engine::Panel>("Panel_Atras");
    backLabel_ = require<engine::BitmapText>("Text_Atras");
    title_ = require<engine::BitmapText>("Text_Titulo");
    blocker_ = require<engine::Panel>("Panel_Bloqueo");
    question_ = require<engine::Panel>("Panel_Pregunta");
    questionText_ = require<engine::Text>("Text_PreguntaJuego");
    yes_ = require<engine::Panel>("Btn_Si");
    yesLabel_ = require<engine::BitmapText>("Text_Si");
    no_ = require<engine::Panel>("Btn_No");
    noLabel_ = require<engine::BitmapText>("Text_No");
}

void Opciones::localizeGUI() {
    title_->setString(text("Options"));
    feedbackLabel_->setString(text("Feedback"));
    writeShowSolutionsLabel();
    resetLabel_->setString(text("RemoveData"));
    writeSoundLabel();
    backLabel_->setString(text("Back"));
    noLabel_->setString(text("No"));
    yesLabel_->setString(text("Yes"));
    questionText_->setString(text("RemoveDataText"));
    writeLanguageLabel();
    writeHighContrastLabel();
}

void Opciones::writeLanguageLabel() {
    // Each language file names its own language, so the row reads in the language it names.
    languageLabel_->setString(text("Language") + ": " + text("LanguageName"));
}

void Opciones::writeHighContrastLabel() {
    highContrastLabel_->setString(text("HighContrast") + ": " + yesOrNo(prefs_.getHighContrast()));
}

// The separator is added here: the captions "Sound" and "Yes" give "Sound: Yes".
void Opciones::writeSoundLabel() {
    soundLabel_->setString(text("Sound") + ": " + yesOrNo(prefs_.getSound()));
}

void Opciones::writeShowSolutionsLabel() {
    // The caption carries its own separator.
    showSolutionsLabel_->setString(text("ShowSolutions") + yesOrNo(prefs_.getShowSolutions()));
}

void Opciones::adjustGUI() {
    Screen::adjustGUI();
    // The row captions start at their layout place, after the row's icon.
    for (engine::BitmapText* label : {soundLabel_, feedbackLabel_, showSolutionsLabel_, resetLabel_,
                                      languageLabel_, highContrastLabel_}) {
        label->setAnchorPoint({0.0f, 0.5f});
    }
    spaceRows();

    questionText_->setOpacity(0);
    for (engine::Node* node : questionNodes()) {
        node->setVisible(false);
    }
    noSound_->setOpacity(prefs_.getSound() ? 0 : 255);
}

void Opciones::spaceRows() {
    // The two views stand one above the other, their heights in the ratio of their rows, so
    // spread rows keep one pitch down the whole list. The adaptation leaves a scroll view's
    // place as loaded, so the upper one is put on top of the other here.
    const float top = rows_->getBoundingBox().maxY();
    settingsRows_->setPositionY(top + settingsRows_->getAnchorPoint().y *
                                          settingsRows_->getBoundingBox().size.height);
    spreadRows(rows_, {soundLabel_->getParent(), feedbackLabel_->getParent(),
                       showSolutionsLabel_->getParent(), resetLabel_->getParent()});
    spreadRows(settingsRows_, {languageLabel_->getParent(), highContrastLabel_->getParent()});
}

void Opciones::addListeners() {
    bindButton(back_, [] { Screen::back(); }, {Sound::Back, /*keepPressed*/ true});
    bindButton(showSolutionsRow_, [this] { showSolutionsButton(); });
    bindButton(resetRow_, [this] { resetGameButton(); });
    bindButton(feedbackRow_, [this] { sendEmail(); });
    bindButton(yes_, [this] { yesButton(); });
    bindButton(no_, [this] { questionWindowOut(); });
    blocker_->addTouchEventListener([this](engine::Ref*, engine::Widget::TouchEventType type) {
        if (type == engine::Widget::TouchEventType::ENDED) {
            questionWindowOut();
        }
    });
    bindButton(soundRow_, [this] { speakerButton(); });
    bindButton(languageRow_, [this] { languageButton(); });
    bindButton(highContrastRow_, [this] { highContrastButton(); });
}

void Opciones::onBack() {
    if (isQuestionOpen()) {
        questionWindowOut();
        return;
    }
    Screen::back();
}

// --- the settings ---------------------------------------------------------------------------

void Opciones::speakerButton() {
    // The button sound has played with the setting as it was; the mark is this screen's
    // record of the setting.
    engine::AudioPlayer& audio = engine::audio();
    if (noSound_->getOpacity() == 0) {
        noSound_->setOpacity(255);
        prefs_.sound(false);
        audio.stopBackgroundMusic();
        audio.stopAllEffects();
    } else {
        noSound_->setOpacity(0);
        prefs_.sound(true);
        audio.resumeAllEffects();
        audio.resumeBackgroundMusic();
        audio.rewindBackgroundMusic();
        // The mixer neither resumes nor rewinds music that was stopped (or only preloaded,
        // when the game started silent): the menu's music then starts afresh, from its start.
        if (!audio.isBackgroundMusicPlaying()) {
            audio.playBackgroundMusic(Utilities::menuMusicPath(), true);
        }
    }
    writeSoundLabel();
}

// Flips the stored value first; the caption is then read back from the preferences.
void Opciones::showSolutionsButton() {
    prefs_.setShowSolutions(!prefs_.getShowSolutions());
    writeShowSolutionsLabel();
}

void Opciones::highContrastButton() {
    prefs_.setHighContrast(!prefs_.getHighContrast());
    writeHighContrastLabel();
    // This screen at once; the screens beneath colour themselves again when they are shown.
    Utilities::callFunctionOnChildren(getRoot(), Utilities::setGUIColorByTag, false);
}

void Opciones::languageButton() {
    // Two languages: a tap takes the other one, which holds from now on over the device's.
    const std::string next = LanguageManager::currentLanguageCode() == "es" ? "en" : "es";
    prefs_.setLanguage(next);
    LanguageManager::setChosenLanguage(next);
    Screen::textsChanged();
    relocalizeGUI();
}

// --- the reset question ---------------------------------------------------------------------

void Opciones::resetGameButton() {
    questionWindowIn();
    questionText_->setOpacity(255);
    questionText_->setEnabled(true);
}

// The reset takes effect at once, with no further question; closing afterwards only puts the
// window away.
void Opciones::yesButton() {
    // The labels keep their texts until the screen is opened again.
    prefs_.resetGame();
    questionWindowOut();
}

void Opciones::questionWindowIn() {
    showQuestion(true);
}

// Shared by Yes, No, the blocker and the back key, so whatever closing needs belongs here.
void Opciones::questionWindowOut() {
    questionText_->setOpacity(0);
    questionText_->setEnabled(false);
    showQuestion(false);
}

// Visibility changes for six nodes, but touch only for the four panels that react to it; the two
// labels are just drawn.
void Opciones::showQuestion(bool shown) {
    for (engine::Node* node : questionNodes()) {
        node->setVisible(shown);
    }
    for (engine::Panel* panel : {yes_, no_, question_, blocker_}) {
        panel->setEnabled(shown);
    }
}

std::array<engine::Node*, 6> Opciones::questionNodes() const {
    return {yesLabel_, noLabel_, blocker_, question_, no_, yes_};
}

// The blocker's enabled flag stands for the whole window, since showQuestion switches it together
// with the question and its two answers.
bool Opciones::isQuestionOpen() const {
    return blocker_->isEnabled();
}

// --- feedback -------------------------------------------------------------------------------

std::string Opciones::feedbackLink(const std::string& platform, float width, float height) {
    // The body is written percent-encoded; only the platform name comes from outside.
    return "mailto:" + std::string(Config::feedbackAddress) +
           "?subject=Feedback_VLM&body=Operating%20System%3a%20" + Utilities::url_encode(platform) +
           "%0aScreen%20Size%3a%20w%3a%20" + Utilities::to_string(width) + "%20x%20h%3a%20" +
           Utilities::to_string(height);
}

void Opciones::sendEmail() {
    // The window in design units, as every size of the game is given.
    const engine::Size window = engine::Director::getInstance()->getVisibleSize();
    engine::Application::openURL(
        feedbackLink(engine::Application::getPlatformName(), window.width, window.height));
}
