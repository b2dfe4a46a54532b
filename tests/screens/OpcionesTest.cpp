// The options on their real layout, pushed as the menu pushes them: the two toggles and their
// captions, the reset behind its question, the back key, the spacing of the four rows and the
// feedback mail.
#include <functional>
#include <string>
#include <vector>

#include "app/Config.h"
#include "app/LanguageManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/Application.h"
#include "engine/ui/BitmapText.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "screens/Navigation.h"
#include "screens/options/Opciones.h"
#include "tests/screens/ScreenFixture.h"
#include "tests/support/Input.h"
#include "tests/support/VirtualTime.h"
#include "ui/Utilities.h"

namespace {

using engine::test::pressBack;
using engine::test::tapNode;
using engine::test::tickFrames;
using Op = engine::headless::RecordingAudioPlayer::Op;

constexpr const char* kRows[] = {"Panel_Sonido", "Panel_Feedback", "BtnMostrarSoluciones",
                                 "BtnReiniciarJuego"};

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class OpcionesTest : public ScreenFixture {
  protected:
    // The options pushed over a stand-in of the menu, as the menu pushes them, the fade run out
    // and the audio calls recorded from then on.
    void openOptions() {
        beneath_ = engine::Scene::create();
        Screen::pushWithoutTransition(beneath_);
        tickFrames(2);
        Navigation::openOptions();
        settle();
        ASSERT_NE(dynamic_cast<Opciones*>(runningScreen()), nullptr) << "no options on stage";
        audio_->clear();
    }

    std::string caption(const std::string& name) const {
        return node<engine::BitmapText>(name)->getString();
    }
    static std::string text(const std::string& key) { return LanguageManager::getString(key); }
    std::vector<std::string> effects() const {
        std::vector<std::string> files;
        for (const auto& call : audio_->callsOf(Op::PlayEffect)) {
            files.push_back(call.path.substr(call.path.find_last_of('/') + 1));
        }
        return files;
    }
    std::vector<Op> musicCalls() const {
        std::vector<Op> ops;
        for (const auto& call : audio_->calls()) {
            if (call.op != Op::PlayEffect && call.op != Op::SetEffectsVolume) {
                ops.push_back(call.op);
            }
        }
        return ops;
    }
    bool questionOpen() const {
        for (const char* name : {"Panel_Bloqueo", "Panel_Pregunta", "Btn_Si", "Btn_No"}) {
            const auto* widget = node<engine::Widget>(name);
            if (!seen(widget) || !widget->isEnabled()) {
                return false;
            }
        }
        return seen(node("Text_PreguntaJuego"));
    }
    bool questionClosed() const {
        for (const char* name : {"Panel_Bloqueo", "Panel_Pregunta", "Btn_Si", "Btn_No", "Text_Si",
                                 "Text_No", "Text_PreguntaJuego"}) {
            if (seen(node(name))) {
                return false;
            }
        }
        return !node<engine::Widget>("Panel_Bloqueo")->isEnabled();
    }
    // Drags the rows up until the named one lies wholly inside the view, as a player would.
    void scrollTo(const std::string& name) {
        auto* view = node<engine::ScrollView>("ScrollView_Opciones");
        engine::Node* row = node(name);
        const engine::Vec2 middle = engine::test::centreOf(view);
        const float half = view->getContentSize().height * 0.5f;
        const float bottom = middle.y - half;
        const auto hidden = [&] {
            return engine::test::centreOf(row).y - row->getContentSize().height * 0.5f <
                   bottom - 1.0f;
        };
        for (int i = 0; i < 20 && hidden(); ++i) {
            engine::test::drag({middle.x, middle.y - half * 0.8f},
                               {middle.x, middle.y + half * 0.8f}, 0.3f);
        }
        ASSERT_FALSE(hidden()) << name << " out of reach";
    }

    engine::Scene* beneath_ = nullptr;
};

TEST_F(OpcionesTest, CaptionsShowBothSettingsInEitherLanguage) {
    struct Case {
        const char* language;
        bool sound, solutions;
    };
    for (const Case& c : {Case{"en", true, true}, Case{"en", false, false}, Case{"es", true, false},
                          Case{"es", false, true}}) {
        SCOPED_TRACE(std::string(c.language) + (c.sound ? " sound on" : " sound off") +
                     (c.solutions ? " solutions on" : " solutions off"));
        launch(720.0f, 1560.0f, c.language);
        prefs_.sound(c.sound);
        prefs_.setShowSolutions(c.solutions);
        openOptions();
        EXPECT_EQ(caption("Text_Sonido"), text("Sound") + ": " + text(c.sound ? "Yes" : "No"));
        // The caption brings its own separator.
        EXPECT_EQ(caption("Text_MostrarSoluciones"),
                  text("ShowSolutions") + text(c.solutions ? "Yes" : "No"));
        EXPECT_EQ(node("noSonido")->getOpacity(), c.sound ? 0 : 255);
        EXPECT_EQ(caption("Text_DanosFeedback"), text("Feedback"));
        EXPECT_EQ(caption("Text_ReiniciarJuegoBtn"), text("RemoveData"));
        EXPECT_EQ(caption("Text_Atras"), text("Back"));
        EXPECT_EQ(caption("Text_Titulo"), text("Options"));
        EXPECT_TRUE(questionClosed());
    }
    EXPECT_EQ(text("Sound") + ": " + text("Yes"), "Sonido: Sí");
}

TEST_F(OpcionesTest, SoundToggleSoundsWithTheOldSettingAndStopsOrRewindsTheMusic) {
    openOptions();
    ASSERT_TRUE(prefs_.getSound());

    // Off: the button sound still plays (sound was on), then music and effects stop.
    tapNode(node("Panel_Sonido"));
    EXPECT_EQ(effects(), std::vector<std::string>{"ButtonMono.wav"});
    EXPECT_EQ(musicCalls(), (std::vector<Op>{Op::StopMusic, Op::StopAllEffects}));
    EXPECT_FALSE(prefs_.getSound());
    EXPECT_EQ(node("noSonido")->getOpacity(), 255);
    EXPECT_EQ(caption("Text_Sonido"), text("Sound") + ": " + text("No"));

    // On: silent (sound was off), effects and music resume, the music from its start: the
    // stopped music is started again.
    audio_->clear();
    tapNode(node("Panel_Sonido"));
    EXPECT_TRUE(effects().empty());
    EXPECT_EQ(musicCalls(), (std::vector<Op>{Op::ResumeAllEffects, Op::ResumeMusic, Op::RewindMusic,
                                             Op::PlayMusic}));
    ASSERT_EQ(audio_->callsOf(Op::PlayMusic).size(), 1u);
    EXPECT_TRUE(endsWith(audio_->currentMusic(), "musica_vlm_tamu_Ok_02.wav"));
    EXPECT_TRUE(audio_->callsOf(Op::PlayMusic)[0].loop);
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
    EXPECT_TRUE(prefs_.getSound());
    EXPECT_EQ(node("noSonido")->getOpacity(), 0);
    EXPECT_EQ(caption("Text_Sonido"), text("Sound") + ": " + text("Yes"));

    // The show-solutions row flips its setting and its caption, with the button sound.
    audio_->clear();
    ASSERT_TRUE(prefs_.getShowSolutions());
    tapNode(node("BtnMostrarSoluciones"));
    EXPECT_FALSE(prefs_.getShowSolutions());
    EXPECT_EQ(caption("Text_MostrarSoluciones"), text("ShowSolutions") + text("No"));
    EXPECT_EQ(effects(), std::vector<std::string>{"ButtonMono.wav"});
    tapNode(node("BtnMostrarSoluciones"));
    EXPECT_TRUE(prefs_.getShowSolutions());
    EXPECT_EQ(caption("Text_MostrarSoluciones"), text("ShowSolutions") + text("Yes"));
}

TEST_F(OpcionesTest, SoundOffAtEntryTurnsOnInOneTap) {
    for (const bool musicPaused : {false, true}) {
        SCOPED_TRACE(musicPaused ? "music paused beneath" : "music only loaded");
        launch(640.0f, 1136.0f);
        prefs_.sound(false);
        if (musicPaused) {
            audio_->playBackgroundMusic("musica_vlm_tamu_Ok_02.wav", true);
            audio_->pauseBackgroundMusic();
        }
        openOptions();
        EXPECT_EQ(node("noSonido")->getOpacity(), 255);
        EXPECT_TRUE(endsWith(caption("Text_Sonido"), text("No")));
        tapNode(node("Panel_Sonido"));
        EXPECT_TRUE(prefs_.getSound());
        EXPECT_EQ(node("noSonido")->getOpacity(), 0);
        EXPECT_EQ(audio_->callsOf(Op::RewindMusic).size(), 1u);
        EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
        // Paused music resumes and is rewound; only music that cannot resume starts anew.
        EXPECT_EQ(audio_->callsOf(Op::PlayMusic).size(), musicPaused ? 0u : 1u);
    }
}

// The question opens from the reset row; no and the blocker close it untouched; yes resets
// all progress, leaving no batteries and no Rodude, and the captions as they were.
TEST_F(OpcionesTest, ResetRunsOnlyWhenTheQuestionIsConfirmed) {
    prefs_.setEnergy(3);
    prefs_.addPurchasedEnergy(20);
    prefs_.setNeurons(57);
    prefs_.sound(false);
    prefs_.setShowSolutions(false);
    prefs_.setScoreByLevel("0101", 800);
    openOptions();
    const std::string soundCaption = caption("Text_Sonido");
    const std::string solutionsCaption = caption("Text_MostrarSoluciones");

    struct Close {
        const char* how;
        std::function<void()> act;
    };
    const std::vector<Close> closes = {
        {"no", [this] { tapNode(node("Btn_No")); }},
        // A touch on the blocker beside the card, near the top of the screen.
        {"blocker",
         [] {
             engine::test::tap({320.0f, 200.0f});
         }},
    };
    for (const Close& close : closes) {
        SCOPED_TRACE(close.how);
        tapNode(node("BtnReiniciarJuego"));
        EXPECT_TRUE(questionOpen());
        EXPECT_EQ(node("Text_PreguntaJuego")->getOpacity(), 255);
        EXPECT_EQ(node<engine::Text>("Text_PreguntaJuego")->getString(), text("RemoveDataText"));
        close.act();
        EXPECT_TRUE(questionClosed());
        EXPECT_EQ(prefs_.getNeurons(), 57);
        EXPECT_EQ(prefs_.getEnergy(), 3);
    }

    tapNode(node("BtnReiniciarJuego"));
    ASSERT_TRUE(questionOpen());
    tapNode(node("Btn_Si"));
    EXPECT_TRUE(questionClosed());
    EXPECT_EQ(prefs_.getEnergy(), 0);
    EXPECT_EQ(prefs_.getPurchasedEnergy(), 0);
    EXPECT_EQ(prefs_.getNeurons(), 0);
    EXPECT_EQ(prefs_.getScoreByLevel("0101"), 0);
    EXPECT_TRUE(prefs_.getSound()) << "the first-run defaults are back";
    EXPECT_TRUE(prefs_.getShowSolutions());
    EXPECT_EQ(caption("Text_Sonido"), soundCaption) << "captions wait for the next visit";
    EXPECT_EQ(caption("Text_MostrarSoluciones"), solutionsCaption);
}

TEST_F(OpcionesTest, BackKeyClosesTheQuestionFirstThenLeaves) {
    openOptions();
    const std::size_t depth = stackDepth();
    tapNode(node("BtnReiniciarJuego"));
    ASSERT_TRUE(questionOpen());
    audio_->clear();

    pressBack();
    settle();
    EXPECT_TRUE(questionClosed());
    EXPECT_EQ(stackDepth(), depth) << "only the question closes";
    EXPECT_EQ(prefs_.getEnergy(), 5) << "nothing is reset";

    pressBack();
    settle();
    EXPECT_EQ(stackDepth(), depth - 1);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), beneath_);
    EXPECT_TRUE(effects().empty()) << "the key leaves without a sound";
}

TEST_F(OpcionesTest, BackButtonSoundsAndReturnsToTheMenu) {
    openOptions();
    const std::size_t depth = stackDepth();
    tapNode(node("Panel_Atras"));
    EXPECT_EQ(effects(), std::vector<std::string>{"backButtonMono.wav"});
    settle();
    EXPECT_EQ(stackDepth(), depth - 1);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), beneath_);
}

// A view with room for more than four rows shares its height evenly among them and stops
// scrolling; a view at most four rows high keeps the layout's places and scrolls.
TEST_F(OpcionesTest, RowsShareATallViewAndKeepTheLayoutInAShortOne) {
    struct Case {
        const char* shape;
        float width, height;
        bool spread;
    };
    for (const Case& c :
         {Case{"720x1560", 720.0f, 1560.0f, true}, Case{"1536x2048", 1536.0f, 2048.0f, true},
          Case{"1280x720", 1280.0f, 720.0f, false}}) {
        SCOPED_TRACE(c.shape);
        launch(c.width, c.height);
        openOptions();
        auto* view = node<engine::ScrollView>("ScrollView_Opciones");
        const float H = view->getContentSize().height;
        const float h = node("Panel_Sonido")->getContentSize().height;
        ASSERT_EQ(c.spread, H > 4 * h) << "the case must hit its branch";
        if (c.spread) {
            EXPECT_EQ(view->getInnerContainerSize().height, H);
            const float e = (H - 4 * h) / 4;
            const float r = h + e;
            for (int i = 0; i < 4; ++i) {
                EXPECT_FLOAT_EQ(node(kRows[i])->getPositionY(), (3 - i) * r + e / 2) << kRows[i];
            }
        } else {
            engine::Node* layout = engine::LayoutLoader::createNode("Opciones.csb");
            ASSERT_NE(layout, nullptr);
            auto* loadedView = dynamic_cast<engine::ScrollView*>(
                Utilities::getChildByNameRecursive(layout, "ScrollView_Opciones"));
            ASSERT_NE(loadedView, nullptr);
            EXPECT_EQ(view->getInnerContainerSize().height,
                      loadedView->getInnerContainerSize().height);
            for (const char* row : kRows) {
                const engine::Node* loaded = Utilities::getChildByNameRecursive(layout, row);
                ASSERT_NE(loaded, nullptr);
                EXPECT_EQ(node(row)->getPosition(), loaded->getPosition()) << row;
            }
            // The last row is reached by scrolling, and answers.
            scrollTo("BtnReiniciarJuego");
            tapNode(node("BtnReiniciarJuego"));
            EXPECT_TRUE(questionOpen());
        }
    }
}

// The mail names the operating system the game runs on and the window's size in design units
// written as a stream writes a float; the rest of the link is fixed text.
TEST_F(OpcionesTest, FeedbackOpensTheMailLinkWithTheSystemAndWindowSize) {
    struct Case {
        float width, height;
        const char* written;
    };
    const std::string platform = engine::Application::getPlatformName();
#if defined(__linux__) && !defined(__ANDROID__)
    EXPECT_EQ(platform, "Linux");
#endif
    // The window in design units: 640 wide, the height of the frame's shape.
    for (const Case& c : {Case{1280.0f, 720.0f, "w%3a%20640%20x%20h%3a%20360"},
                          Case{540.0f, 960.0f, "w%3a%20640%20x%20h%3a%201137.78"}}) {
        SCOPED_TRACE(c.written);
        launch(c.width, c.height);
        openOptions();
        scrollTo("Panel_Feedback");
        tapNode(node("Panel_Feedback"));
        EXPECT_EQ(effects(), std::vector<std::string>{"ButtonMono.wav"});
        ASSERT_EQ(urls_->urls().size(), 1u);
        EXPECT_EQ(urls_->urls()[0], "mailto:" + std::string(Config::feedbackAddress) +
                                        "?subject=Feedback_VLM&body=Operating%20System%3a%20" +
                                        platform + "%0aScreen%20Size%3a%20" + c.written);
    }
    EXPECT_EQ(Opciones::feedbackLink("Mac OS X", 640.0f, 1136.0f).find(' '), std::string::npos)
        << "a system name with spaces is encoded";
}

// The language and high-contrast rows stand above the four in a view of their own; spread, all
// six keep one pitch from the top bar down, at every phone and tablet shape.
TEST_F(OpcionesTest, SixRowsKeepOnePitchBelowTheTopBar) {
    const char* rows[] = {"Panel_Idioma",   "Panel_Contraste",      "Panel_Sonido",
                          "Panel_Feedback", "BtnMostrarSoluciones", "BtnReiniciarJuego"};
    for (const ScreenShape& shape : kScreenShapes) {
        SCOPED_TRACE(shape.name);
        launch(shape, "es");
        openOptions();
        std::vector<float> middles;
        for (const char* row : rows) {
            middles.push_back(engine::test::centreOf(node(row)).y);
        }
        const float pitch = middles[0] - middles[1];
        EXPECT_GE(pitch, node("Panel_Sonido")->getContentSize().height + 16.0f);
        for (std::size_t i = 1; i + 1 < middles.size(); ++i) {
            EXPECT_NEAR(middles[i] - middles[i + 1], pitch, 0.5f) << rows[i];
        }
        const engine::Node* top = node(rows[0]);
        const float topEdge = middles[0] + top->getContentSize().height / 2;
        const engine::Node* back = node("Panel_Atras");
        EXPECT_LE(topEdge, engine::test::centreOf(back).y - back->getContentSize().height / 2);
        EXPECT_GE(middles.back() - top->getContentSize().height / 2, 0.0f);
    }
}

// The language row takes the other language at once: this screen's texts, fitted, and the
// menu's when it is shown again; the choice is stored.
TEST_F(OpcionesTest, LanguageRowSwitchesTheOpenScreensAtOnce) {
    launch(720.0f, 1560.0f, "en");
    show(Navigation::createMenuScene());
    engine::test::advance(3.0f);  // the splash
    Navigation::openOptions();
    settle();
    ASSERT_NE(dynamic_cast<Opciones*>(runningScreen()), nullptr);
    EXPECT_EQ(caption("Text_Idioma"), "Language: English");
    EXPECT_EQ(prefs_.getLanguage(), "") << "the device language until the player chooses";
    audio_->clear();

    tapNode(node("Panel_Idioma"));
    EXPECT_EQ(effects(), std::vector<std::string>{"ButtonMono.wav"});
    EXPECT_EQ(prefs_.getLanguage(), "es");
    EXPECT_EQ(caption("Text_Idioma"), "Idioma: Español");
    EXPECT_EQ(caption("Text_Titulo"), "Opciones");
    EXPECT_EQ(caption("Text_Sonido"), "Sonido: Sí");
    EXPECT_EQ(caption("Text_MostrarSoluciones"), "Mostrar soluciones: Sí");
    EXPECT_EQ(caption("Text_Atras"), "Atrás");
    EXPECT_EQ(node<engine::Text>("Text_PreguntaJuego")->getString(), text("RemoveDataText"));
    for (const std::string& problem : playerViewProblems(runningScreen()->getRoot())) {
        ADD_FAILURE() << "options in Spanish: " << problem;
    }

    tapNode(node("Panel_Atras"));
    settle();
    ASSERT_EQ(stackDepth(), 2u);
    EXPECT_EQ(caption("Text_QuickGame"), "Partida rápida");
    EXPECT_EQ(caption("Text_Opciones"), "Opciones");
    EXPECT_EQ(caption("Text_Atras"), "Atrás");
    for (const std::string& problem : playerViewProblems(runningScreen()->getRoot())) {
        ADD_FAILURE() << "menu in Spanish: " << problem;
    }

    // And back: a tap in Spanish gives English.
    Navigation::openOptions();
    settle();
    tapNode(node("Panel_Idioma"));
    EXPECT_EQ(prefs_.getLanguage(), "en");
    EXPECT_EQ(caption("Text_Idioma"), "Language: English");
    EXPECT_EQ(caption("Text_Titulo"), "Options");
}

// High contrast is stored and shows at once on this screen; its caption says which.
TEST_F(OpcionesTest, HighContrastRowRecoloursAtOnceAndIsStored) {
    Utilities::currentColors = Utilities::validGUIColorCombinations[0];  // white and coral
    openOptions();
    EXPECT_EQ(caption("Text_Contraste"), text("HighContrast") + ": " + text("No"));
    const auto* row = node<engine::Panel>("Panel_Sonido");
    const auto* caption40 = node<engine::BitmapText>("Text_Sonido");
    ASSERT_EQ(caption40->getColor(), GUIColor::RED);

    tapNode(node("Panel_Contraste"));
    EXPECT_TRUE(prefs_.getHighContrast());
    EXPECT_TRUE(Utilities::highContrast);
    EXPECT_EQ(caption("Text_Contraste"), text("HighContrast") + ": " + text("Yes"));
    const GUIColor shown = Utilities::colorsInForce();
    EXPECT_NE(shown.secondary, GUIColor::RED);
    EXPECT_EQ(row->getBackGroundColor(), shown.primary);
    EXPECT_EQ(caption40->getColor(), shown.secondary);
    EXPECT_GE(Utilities::contrastRatio(row->getBackGroundColor(), caption40->getColor()), 7.0);
    EXPECT_EQ(Utilities::currentColors, Utilities::validGUIColorCombinations[0])
        << "the theme itself stays";

    tapNode(node("Panel_Contraste"));
    EXPECT_FALSE(prefs_.getHighContrast());
    EXPECT_EQ(caption40->getColor(), GUIColor::RED);
    EXPECT_EQ(caption("Text_Contraste"), text("HighContrast") + ": " + text("No"));
}

// The states a player rests in: the rows, and the reset question open over them.
const bool kRegistered =
    registerRestingStates({"options", {{"rows", {}}, {"question open", [] {
                                                          tapNode(screenNode("BtnReiniciarJuego"));
                                                          engine::test::advance(0.3f);
                                                      }}}});

}  // namespace
