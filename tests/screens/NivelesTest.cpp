// The level browser and its level panel on the real layout, with the shipped world data file or
// a small one of known values: pages, locks and stars, paging by arrow and swipe, the theme
// switch, the stored page, the panel's labels, starting levels, the back key and the help.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/LanguageManager.h"
#include "engine/core/Director.h"
#include "engine/core/WallClock.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/BitmapText.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "progress/GUIColor.h"
#include "progress/WorldData.h"
#include "screens/levels/Niveles.h"
#include "screens/shop/Store.h"
#include "tests/screens/ScreenFixture.h"
#include "tests/support/Input.h"
#include "tests/support/TempDir.h"
#include "tests/support/VirtualTime.h"
#include "ui/Utilities.h"

namespace {

using engine::test::advance;
using engine::test::pressBack;
using engine::test::tapNode;

constexpr float kEntryHeight = 128.0f;  // PanelLevel in the layout

class FixedClock : public engine::WallClock {
  public:
    std::int64_t nowSeconds() const override { return now; }
    std::int64_t now = 1'800'000'000;
};

std::string fixturePath() {
    const char* dir = std::getenv("VELOMIND_SOURCE_DIR");
    return std::string(dir != nullptr ? dir : ".") + "/tests/screens/fixtures/levels-small";
}

// The help of the list, shown on the first entry, out of the way.
void closeHelp() {
    engine::Node* backdrop = screenNode("Panel_Tutorial");
    if (backdrop != nullptr && backdrop->isVisible()) {
        tapNode(backdrop);
    }
}

engine::Node* entryOf(Niveles* levels, int world, int level) {
    return levels->getList(world)->getInnerContainer()->getChildByName("PanelLevel" +
                                                                       std::to_string(level));
}

std::string iconOf(engine::Node* entry) {
    auto* icon = dynamic_cast<engine::Image*>(Utilities::getChildByNameRecursive(entry, "icon"));
    return icon == nullptr ? "(none)" : icon->getTextureFile();
}

std::vector<int> starOpacities(engine::Node* parent, const std::string& prefix) {
    std::vector<int> out;
    for (int k = 1; k <= 3; ++k) {
        out.push_back(
            Utilities::getChildByNameRecursive(parent, prefix + std::to_string(k))->getOpacity());
    }
    return out;
}

std::string textOf(engine::Node* node) {
    if (auto* bitmap = dynamic_cast<engine::BitmapText*>(node)) {
        return bitmap->getString();
    }
    if (auto* text = dynamic_cast<engine::Text*>(node)) {
        return text->getString();
    }
    return "(not a label)";
}

GUIColor combination(int index) {
    return GUIColorTheme::validGUIColorCombinations[static_cast<std::size_t>(index)];
}

class NivelesTest : public ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        engine::setWallClock(&clock_);
    }

    // The world data file found first from now on: the small fixture or a text of the test's.
    void useSmallWorlds() { prependSearchPath(fixturePath()); }
    void useWorldText(const std::string& text) {
        tmp_.write("worldData.json", text);
        prependSearchPath(tmp_.str());
    }
    static void prependSearchPath(const std::string& dir) {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        std::vector<std::string> paths = files->getSearchPaths();
        paths.insert(paths.begin(), dir);
        files->setSearchPaths(paths);
    }

    Niveles* openLevels() {
        auto* levels = dynamic_cast<Niveles*>(open("levels"));
        EXPECT_NE(levels, nullptr);
        return levels;
    }
    Niveles* levels() const { return dynamic_cast<Niveles*>(runningScreen()); }

    // Every level of the first `worlds` worlds of the shipped file at its reference score,
    // which meets every requirement on it whatever the tuning.
    void finishWorlds(std::size_t worlds) {
        WorldData data = WorldData::load();
        for (std::size_t w = 0; w < worlds && w < data.getWorlds().size(); ++w) {
            for (const LevelData& level : data.getWorlds()[w].levels) {
                prefs_.setScoreByLevel(level.id, WorldData::referenceScore(level));
            }
        }
    }

    void openPanelOf(int world, int level) {
        tapNode(entryOf(levels(), world, level));
        closeHelp();
    }

    // Covers the browser with another scene and comes back, as after a game.
    void coverAndReturn(const std::function<void()>& meanwhile) {
        Screen::pushWithTransition(engine::Scene::create());
        settle();
        meanwhile();
        Screen::back();
        settle();
    }

    FixedClock clock_;
    engine::test::TempDir tmp_;
};

TEST_F(NivelesTest, ShippedWorldsGivePagesWithLocksIconsAndStars) {
    WorldData data = WorldData::load();
    ASSERT_EQ(data.getWorlds().size(), 6u);
    const std::vector<LevelData>& first = data.getWorlds()[0].levels;
    const int r1 = WorldData::referenceScore(first[0]);
    const int r2 = WorldData::referenceScore(first[1]);
    prefs_.setScoreByLevel(first[0].id, r1 * 4 / 5);      // at most 80 %: two stars
    prefs_.setScoreByLevel(first[1].id, r2 * 4 / 5 + 1);  // above 80 %: three
    prefs_.setScoreByLevel(first[2].id, 1);               // one

    Niveles* levels = openLevels();
    ASSERT_EQ(levels->getPageCount(), 6);
    EXPECT_EQ(levels->getLastReachablePage(), 0);
    EXPECT_EQ(textOf(node("Text_Adventure")), "1 - First Steps");

    for (int w = 0; w < 6; ++w) {
        const auto n =
            static_cast<float>(data.getWorlds()[static_cast<std::size_t>(w)].levels.size());
        EXPECT_FLOAT_EQ(levels->getListHeight(w), 52.0f + n * (kEntryHeight + 52.0f)) << w;
        engine::Node* top = entryOf(levels, w, 1);
        ASSERT_NE(top, nullptr) << w;
        EXPECT_FLOAT_EQ(levels->getListHeight(w) - (top->getPositionY() + kEntryHeight), 52.0f);
        // Pages and titles side by side, one window width apart.
        EXPECT_FLOAT_EQ(top->getParent()->getParent()->getParent()->getPositionX(), 640.0f * w);
    }
    // Each entry of the first world shows its icon or the lock as its requirements stand, and
    // only the unlocked ones take touches.
    const WorldData::ScoreLookup scoreOf = [this](const std::string& id) {
        return prefs_.getScoreByLevel(id);
    };
    int locked = 0;
    for (std::size_t j = 0; j < first.size(); ++j) {
        engine::Node* entry = entryOf(levels, 0, static_cast<int>(j + 1));
        const bool unlocked = WorldData::isLevelUnlocked(first[j], scoreOf);
        locked += unlocked ? 0 : 1;
        EXPECT_EQ(iconOf(entry), unlocked ? WorldData::levelIcon(first[j].types, first[j].command)
                                          : std::string(WorldData::kLockedIcon))
            << first[j].id;
        EXPECT_EQ(dynamic_cast<engine::Widget*>(entry)->isTouchEnabled(), unlocked) << first[j].id;
    }
    EXPECT_GT(locked, 0);
    EXPECT_EQ(iconOf(entryOf(levels, 1, 1)), WorldData::kLockedIcon);
    EXPECT_EQ(starOpacities(entryOf(levels, 0, 1), "Estrella"), (std::vector<int>{255, 255, 76}));
    EXPECT_EQ(starOpacities(entryOf(levels, 0, 2), "Estrella"), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(starOpacities(entryOf(levels, 0, 3), "Estrella"), (std::vector<int>{255, 76, 76}));
    EXPECT_EQ(starOpacities(entryOf(levels, 0, 4), "Estrella"), (std::vector<int>{76, 76, 76}));

    // The last world's list ends with the promise of more levels, in the gap under its last
    // entry.
    engine::Node* more = node("Text_MoreLevels");
    EXPECT_EQ(more->getParent()->getParent(), levels->getList(5)->getInnerContainer());
    EXPECT_TRUE(more->getParent()->isVisible());
    EXPECT_EQ(textOf(more), "More levels coming soon");
    EXPECT_LE(
        more->getParent()->getPositionY() + more->getParent()->getContentSize().height,
        entryOf(levels, 5, static_cast<int>(data.getWorlds()[5].levels.size()))->getPositionY());

    // The theme is the first world's, and stored as the furthest world reached.
    EXPECT_EQ(Utilities::currentColors, combination(data.getWorlds()[0].color));
    Utilities::currentColors = combination(0);
    prefs_.reColor();
    EXPECT_EQ(Utilities::currentColors, combination(data.getWorlds()[0].color));
}

TEST_F(NivelesTest, ThePanelsCountdownAndItsCaptionFitAtEveryShape) {
    for (const ScreenShape& shape : kScreenShapes) {
        for (const char* language : kLanguages) {
            SCOPED_TRACE(std::string(shape.name) + " " + language);
            launch(shape, language);
            engine::setWallClock(&clock_);
            prefs_.setEnergy(2);
            prefs_.addPurchasedEnergy(-prefs_.getPurchasedEnergy());
            prefs_.setTime(static_cast<int>(clock_.now - 100));
            openLevels();
            closeHelp();
            openPanelOf(0, 1);
            ASSERT_TRUE(seen(node("Texto_Tiempo")));
            EXPECT_TRUE(seen(node("Texto_Proxima_Pila")));
            for (const std::string& problem : playerViewProblems(runningScreen()->getRoot())) {
                ADD_FAILURE() << problem;
            }
        }
    }
}

TEST_F(NivelesTest, MixEntriesAreInvertedAndAFaultyLevelStaysLocked) {
    useSmallWorlds();
    prefs_.setScoreByLevel("0101", 300);
    Niveles* levels = openLevels();
    engine::Node* mix = entryOf(levels, 0, 2);
    engine::Node* plain = entryOf(levels, 0, 4);
    EXPECT_EQ(iconOf(mix), "icono_mix_125.png");
    EXPECT_EQ(Utilities::getChildByNameRecursive(mix, "PanelImageLevel")->getTag(), 1);
    EXPECT_EQ(Utilities::getChildByNameRecursive(mix, "icon")->getTag(), 2);
    EXPECT_EQ(Utilities::getChildByNameRecursive(plain, "PanelImageLevel")->getTag(), 2);
    EXPECT_EQ(Utilities::getChildByNameRecursive(plain, "icon")->getTag(), 1);
    // Drawn in each other's colours: the entry takes the ground, its holder the primary.
    auto* mixPanel = dynamic_cast<engine::Panel*>(mix);
    auto* plainPanel = dynamic_cast<engine::Panel*>(plain);
    EXPECT_EQ(mixPanel->getBackGroundColor(), Utilities::currentColors.secondary);
    EXPECT_EQ(plainPanel->getBackGroundColor(), Utilities::currentColors.primary);

    // 0302 has no requirement but an unknown type: it shows the lock and takes no touch.
    engine::Node* faulty = entryOf(levels, 2, 2);
    EXPECT_EQ(iconOf(faulty), WorldData::kLockedIcon);
    EXPECT_FALSE(dynamic_cast<engine::Widget*>(faulty)->isTouchEnabled());
}

TEST_F(NivelesTest, OnlyTheFirstWorldReachable) {
    useSmallWorlds();
    Niveles* levels = openLevels();
    closeHelp();
    EXPECT_EQ(levels->getLastReachablePage(), 0);
    for (const char* arrow : {"ArrowLeft", "ArrowRight"}) {
        auto* widget = node<engine::Widget>(arrow);
        EXPECT_FALSE(widget->isEnabled()) << arrow;
        EXPECT_EQ(widget->getOpacity(), 0) << arrow;
    }
    engine::test::drag({480.0f, 400.0f}, {120.0f, 400.0f}, 0.3f);
    engine::test::drag({120.0f, 400.0f}, {480.0f, 400.0f}, 0.3f);
    advance(1.0f);
    EXPECT_EQ(levels->getCurrentPage(), 0);
    EXPECT_FLOAT_EQ(node("PanelMove")->getPositionX(), 0.0f);
    EXPECT_EQ(node("ContentNodeIndicators")->getChildrenCount(), 1u);

    // One world of one level: content 52 + h + 52, the entry 52 below the top of the list
    // even where the list's view is taller than its content.
    EXPECT_FLOAT_EQ(levels->getListHeight(1), 52.0f + kEntryHeight + 52.0f);
    engine::Node* only = entryOf(levels, 1, 1);
    EXPECT_FLOAT_EQ(
        levels->getList(1)->getInnerContainerSize().height - (only->getPositionY() + kEntryHeight),
        52.0f);
}

TEST_F(NivelesTest, WorldsOpeningOutOfOrderOfferTheFirstPages) {
    useSmallWorlds();
    prefs_.setScoreByLevel("0101", 300);  // world 3 opens, world 2 does not
    Niveles* levels = openLevels();
    EXPECT_EQ(levels->getLastReachablePage(), 1);
    EXPECT_EQ(node("ContentNodeIndicators")->getChildrenCount(), 2u);
    EXPECT_EQ(iconOf(entryOf(levels, 1, 1)), WorldData::kLockedIcon);
}

TEST_F(NivelesTest, ArrowsAndSwipesPageThroughReachableWorldsOnly) {
    finishWorlds(2);  // worlds 1 to 3 reachable
    Niveles* levels = openLevels();
    closeHelp();
    ASSERT_EQ(levels->getLastReachablePage(), 2);
    EXPECT_EQ(node("ContentNodeIndicators")->getChildrenCount(), 3u);
    EXPECT_EQ(node("PageIndicator")->getOpacity(), 0);

    // Page 1 scrolled down, then left by the arrow: at the end of the move it is back at top.
    engine::ScrollView* list0 = levels->getList(0);
    list0->jumpToBottom();
    tapNode(node("ArrowRight"));
    EXPECT_EQ(levels->getCurrentPage(), 1);
    EXPECT_FALSE(levels->movesAllowed());
    advance(0.2f);
    EXPECT_GT(node("PageIndicator")->getOpacity(), 0);
    // A swipe during the move does nothing more.
    engine::test::drag({480.0f, 400.0f}, {160.0f, 400.0f}, 0.1f);
    EXPECT_EQ(levels->getCurrentPage(), 1);
    advance(0.4f);
    EXPECT_TRUE(levels->movesAllowed());
    EXPECT_FLOAT_EQ(node("PanelMove")->getPositionX(), -640.0f);
    EXPECT_FLOAT_EQ(node("PanelMoveTitle")->getPositionX(), -640.0f);
    EXPECT_FLOAT_EQ(list0->getInnerContainerPosition().y,
                    list0->getContentSize().height - list0->getInnerContainerSize().height);
    advance(0.5f);
    EXPECT_EQ(node("PageIndicator")->getOpacity(), 0);

    // One long swipe moves one page; the last reachable page ends the way right.
    engine::test::drag({560.0f, 400.0f}, {40.0f, 400.0f}, 0.4f);
    advance(0.6f);
    EXPECT_EQ(levels->getCurrentPage(), 2);
    EXPECT_FALSE(node<engine::Widget>("ArrowRight")->isEnabled());
    EXPECT_EQ(node("ArrowRight")->getOpacity(), 0);
    engine::test::drag({560.0f, 400.0f}, {40.0f, 400.0f}, 0.4f);
    tapNode(node("ArrowRight"));
    advance(0.6f);
    EXPECT_EQ(levels->getCurrentPage(), 2);

    // Back by a swipe to the right and by the arrow.
    engine::test::drag({100.0f, 400.0f}, {500.0f, 400.0f}, 0.3f);
    advance(0.6f);
    EXPECT_EQ(levels->getCurrentPage(), 1);
    tapNode(node("ArrowLeft"));
    advance(0.6f);
    EXPECT_EQ(levels->getCurrentPage(), 0);
    EXPECT_FALSE(node<engine::Widget>("ArrowLeft")->isEnabled());
    EXPECT_FLOAT_EQ(node("PanelMove")->getPositionX(), 0.0f);
}

TEST_F(NivelesTest, ThemeSwitchesAQuarterSecondIntoAMoveWhenTheColourDiffers) {
    useSmallWorlds();
    prefs_.setScoreByLevel("0101", 300);
    prefs_.setScoreByLevel("0104", 50);
    prefs_.setScoreByLevel("0301", 100);  // all four worlds reachable
    Niveles* levels = openLevels();
    closeHelp();
    ASSERT_EQ(levels->getLastReachablePage(), 3);
    auto* fondo = node<engine::Panel>("Panel_Fondo");
    const GUIColor world1 = combination(1);
    const GUIColor world3 = combination(7);
    EXPECT_EQ(fondo->getBackGroundColor(), world1.secondary);
    // The furthest world reached is the stored theme.
    prefs_.reColor();
    EXPECT_EQ(Utilities::currentColors, combination(4));

    // Worlds 1 and 2 share their colour: nothing is recoloured on the way.
    Utilities::currentColors = world1;
    tapNode(node("ArrowRight"));
    fondo->setBackGroundColor({1, 2, 3});  // a recolouring would overwrite this
    advance(0.6f);
    EXPECT_EQ(fondo->getBackGroundColor(), (engine::Color3B{1, 2, 3}));
    EXPECT_EQ(levels->getCurrentPage(), 1);

    // World 3 differs: the old theme until 0.25 s, the new one from then on.
    fondo->setBackGroundColor(world1.secondary);
    tapNode(node("ArrowRight"));
    advance(0.2f);
    EXPECT_EQ(fondo->getBackGroundColor(), world1.secondary);
    advance(0.1f);
    EXPECT_EQ(fondo->getBackGroundColor(), world3.secondary);
    EXPECT_EQ(Utilities::currentColors, world3);
    advance(0.3f);
    EXPECT_EQ(levels->getCurrentPage(), 2);
}

TEST_F(NivelesTest, LastVisitedPageIsKeptAndClamped) {
    finishWorlds(2);
    openLevels();
    closeHelp();
    tapNode(node("ArrowRight"));
    advance(0.6f);
    Screen::back();
    settle();
    EXPECT_EQ(prefs_.getAdventureLastVisitedPage(), 1);

    Niveles* again = openLevels();
    EXPECT_EQ(again->getCurrentPage(), 1);
    EXPECT_FLOAT_EQ(node("PanelMove")->getPositionX(), -640.0f);

    struct Case {
        int stored;
        int page;
        bool left;
        bool right;
    };
    // Worlds 1 to 3 reachable out of 6: a page beyond them but in the file stays shown with
    // only the way back; one beyond the file shows its last page.
    const Case cases[] = {
        {2, 2, true, false}, {4, 4, true, false}, {99, 5, true, false}, {-3, 0, false, true}};
    for (const Case& c : cases) {
        launch(640.0f, 1136.0f, "en");
        finishWorlds(2);
        prefs_.setAdventureLastVisitedPage(c.stored);
        Niveles* levels = openLevels();
        closeHelp();
        EXPECT_EQ(levels->getCurrentPage(), c.page) << c.stored;
        EXPECT_EQ(node<engine::Widget>("ArrowLeft")->isEnabled(), c.left) << c.stored;
        EXPECT_EQ(node<engine::Widget>("ArrowRight")->isEnabled(), c.right) << c.stored;
        EXPECT_FLOAT_EQ(node("PanelMove")->getPositionX(), -640.0f * c.page) << c.stored;
        if (c.left) {
            tapNode(node("ArrowLeft"));
            advance(0.6f);
            EXPECT_EQ(levels->getCurrentPage(), c.page - 1) << c.stored;
        }
    }
}

// The wheel scrolls the list of the page under the pointer, over its entries too; while a
// level's panel is open the list beneath stays still.
TEST_F(NivelesTest, TheMouseWheelScrollsTheLevelList) {
    for (const ScreenShape& shape : kScreenShapes) {
        launch(shape, "en");
        Niveles* levels = openLevels();
        closeHelp();
        engine::ScrollView* list = levels->getList(0);
        ASSERT_GT(list->getInnerContainerSize().height, list->getContentSize().height)
            << "the first world's list is longer than its view at " << shape.name;
        const float top = list->getInnerContainerPosition().y;
        const engine::Vec2 pointer = engine::test::centreOf(list);
        engine::test::wheel(pointer, {0, -2});
        EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, top + 2 * list->getScrollStep())
            << shape.name;
        EXPECT_FALSE(levels->isPanelOpen()) << "a turn of the wheel opens no level";
        engine::test::wheel(pointer, {0, -1000});
        EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, 0.0f) << "the foot, " << shape.name;
        engine::test::wheel(pointer, {0, 1000});
        EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, top) << "the top, " << shape.name;

        openPanelOf(0, 1);
        ASSERT_TRUE(levels->isPanelOpen());
        engine::test::wheel(pointer, {0, -2});
        EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, top) << shape.name;
    }
}

TEST_F(NivelesTest, PanelShowsTheLevel) {
    useSmallWorlds();
    prefs_.setScoreByLevel("0101", 360);  // exactly 80 % of 450: two stars
    prefs_.setScoreByLevel("0102", 361);
    prefs_.setEnergy(2);
    prefs_.addPurchasedEnergy(-prefs_.getPurchasedEnergy() + 1);
    prefs_.setTime(1);
    Niveles* levels = openLevels();
    closeHelp();
    EXPECT_FALSE(levels->isPanelOpen());

    openPanelOf(0, 1);
    EXPECT_TRUE(levels->isPanelOpen());
    EXPECT_EQ(node("Panel_InfoLevel")->getOpacity(), 255);
    EXPECT_EQ(textOf(node("Texto_Puntuacion")), "360");
    EXPECT_EQ(starOpacities(node("Panel_InfoLevel"), "Panel_Estrella"),
              (std::vector<int>{255, 255, 76}));
    EXPECT_EQ(textOf(node("Texto_Energia_Necesaria")), "x0");
    EXPECT_EQ(textOf(node("Texto_Tienes_Energia")), "x 3");
    EXPECT_EQ(textOf(node("Texto_Mundo")), "1 - 1");
    EXPECT_EQ(textOf(node("Texto_Pruebas")), "5");
    auto* icon = dynamic_cast<engine::Image*>(node("Panel_Image_Icon")->getChildren().at(0));
    EXPECT_EQ(icon->getTextureFile(), "icono_numeros_125.png");
    // Three batteries: the countdown runs every second.
    EXPECT_EQ(textOf(node("Texto_Tiempo")), "14 m : 59 s");
    EXPECT_TRUE(seen(node("Texto_Proxima_Pila"))) << "the countdown says what it counts";
    advance(1.0f);
    EXPECT_EQ(textOf(node("Texto_Tiempo")), "14 m : 58 s");
    EXPECT_EQ(levels->getSelectedLevel().levelId, "0101");
    EXPECT_EQ(levels->getSelectedLevel().worldName, "Mundo1");

    // Closing stops the countdown and empties it.
    tapNode(node("Panel_Cancelar"));
    EXPECT_FALSE(levels->isPanelOpen());
    EXPECT_EQ(textOf(node("Texto_Tiempo")), "");
    EXPECT_FALSE(levels->getRoot()->isScheduled(EnergyCountdown::kTimerKey));

    // A MIX level: its icon tag 2 on a holder of tag 1, and the holder's tag 2 back on closing.
    openPanelOf(0, 2);
    EXPECT_EQ(starOpacities(node("Panel_InfoLevel"), "Panel_Estrella"),
              (std::vector<int>{255, 255, 255}));
    auto* holder = node("Panel_Image_Icon");
    EXPECT_EQ(holder->getTag(), 1);
    EXPECT_EQ(holder->getChildren().at(0)->getTag(), 2);
    EXPECT_EQ(dynamic_cast<engine::Image*>(holder->getChildren().at(0))->getTextureFile(),
              "icono_mix_125.png");
    tapNode(node("Panel_Cancelar"));
    EXPECT_EQ(holder->getTag(), 2);
    EXPECT_EQ(holder->getChildrenCount(), 0u);

    // NUMBERS with PAIR shows the numbers picture, with DIVIDE the division one; a level never
    // played shows 0 and three dim stars.
    for (const auto& [level, picture] :
         {std::pair{4, "icono_numeros_125.png"}, std::pair{3, "icono_division_125.png"}}) {
        openPanelOf(0, level);
        EXPECT_EQ(dynamic_cast<engine::Image*>(holder->getChildren().at(0))->getTextureFile(),
                  picture);
        EXPECT_EQ(holder->getChildren().at(0)->getTag(), 1);
        EXPECT_EQ(textOf(node("Texto_Puntuacion")), "0");
        EXPECT_EQ(starOpacities(node("Panel_InfoLevel"), "Panel_Estrella"),
                  (std::vector<int>{76, 76, 76}));
        pressBack();
    }
}

TEST_F(NivelesTest, FullEnergyHidesTheCountdownAndOtherWorldsCostABattery) {
    finishWorlds(1);
    prefs_.setEnergy(5);
    Niveles* levels = openLevels();
    closeHelp();
    tapNode(node("ArrowRight"));
    advance(0.6f);
    openPanelOf(1, 1);
    EXPECT_TRUE(levels->isPanelOpen());
    EXPECT_EQ(textOf(node("Texto_Energia_Necesaria")), "x1");
    EXPECT_EQ(node("Texto_Tiempo")->getOpacity(), 0);
    EXPECT_FALSE(levels->getRoot()->isScheduled(EnergyCountdown::kTimerKey));
}

TEST_F(NivelesTest, StartingLevelsSpendsWhatTheyCost) {
    struct Case {
        const char* name;
        int world;  // 0: Mundo1, free
        int energy;
        int purchased;
        int energyAfter;
        int purchasedAfter;
        bool timeStored;  // the countdown starts from now
        bool shop;        // the shop instead of the game
    };
    const Case cases[] = {
        {"free with nothing", 0, 0, 0, 0, 0, false, false},
        {"free with five", 0, 5, 0, 5, 0, false, false},
        {"paid with five", 1, 5, 0, 4, 0, true, false},
        {"paid with one bought", 1, 0, 1, 0, 0, false, false},
        {"paid with nothing", 1, 0, 0, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        launch(640.0f, 1136.0f, "en");
        finishWorlds(1);
        prefs_.setEnergy(c.energy);
        prefs_.addPurchasedEnergy(c.purchased - prefs_.getPurchasedEnergy());
        prefs_.setTime(1);
        Niveles* levels = openLevels();
        closeHelp();
        if (c.world == 1) {
            tapNode(node("ArrowRight"));
            advance(0.6f);
        }
        openPanelOf(c.world, 1);
        const std::size_t depth = stackDepth();
        const int timeBefore = prefs_.getTime();
        clock_.now += 7;
        tapNode(node("Panel_Jugar"));
        settle();
        EXPECT_EQ(prefs_.getEnergy(), c.energyAfter) << c.name;
        EXPECT_EQ(prefs_.getPurchasedEnergy(), c.purchasedAfter) << c.name;
        EXPECT_EQ(prefs_.getTime(), c.timeStored ? clock_.now : timeBefore) << c.name;
        EXPECT_EQ(stackDepth(), depth + 1) << c.name;
        Screen* top = runningScreen();
        ASSERT_NE(top, nullptr) << c.name;
        EXPECT_NE(top, levels) << c.name;
        EXPECT_EQ(dynamic_cast<Store*>(top) != nullptr, c.shop) << c.name;
        if (c.shop) {
            // The panel stays open beneath the shop.
            EXPECT_TRUE(levels->isPanelOpen()) << c.name;
        }
        // The browser remembers the page it was on when it left the stage.
        EXPECT_EQ(prefs_.getAdventureLastVisitedPage(), c.world) << c.name;
    }
}

TEST_F(NivelesTest, BackKeyClosesThePanelFirst) {
    useSmallWorlds();
    openLevels();
    closeHelp();
    const std::size_t depth = stackDepth();
    openPanelOf(0, 1);
    const std::size_t calls = audio_->calls().size();
    pressBack();
    EXPECT_FALSE(levels()->isPanelOpen());
    EXPECT_EQ(node("Panel_Image_Icon")->getChildrenCount(), 0u);
    EXPECT_EQ(stackDepth(), depth);
    EXPECT_EQ(audio_->calls().size(), calls) << "the back key closes the panel silently";
    pressBack();
    settle();
    EXPECT_EQ(stackDepth(), depth - 1);
}

TEST_F(NivelesTest, HelpOverlaysShowOnceAndOnTheHelpButton) {
    useSmallWorlds();
    prefs_.setScoreByLevel("0101", 100);
    openLevels();
    EXPECT_TRUE(seen(node("Panel_Tutorial")));
    EXPECT_EQ(node("Panel_Tutorial")->getOpacity(), 170);
    EXPECT_TRUE(seen(node("Panel_Tutorial_Niveles")));
    EXPECT_FALSE(seen(node("Panel_Tutorial_Prueba")));
    EXPECT_TRUE(prefs_.getBoolTutorialDone(Niveles::kListTutorialKey));
    tapNode(node("Panel_Tutorial"));
    EXPECT_FALSE(seen(node("Panel_Tutorial")));
    EXPECT_FALSE(seen(node("Panel_Tutorial_Niveles")));

    // The panel's help on its first opening only.
    tapNode(entryOf(levels(), 0, 1));
    EXPECT_TRUE(seen(node("Panel_Tutorial_Prueba")));
    EXPECT_TRUE(prefs_.getBoolTutorialDone(Niveles::kPanelTutorialKey));
    tapNode(node("Panel_Tutorial"));
    pressBack();
    tapNode(entryOf(levels(), 0, 2));
    EXPECT_FALSE(seen(node("Panel_Tutorial")));

    // The help button shows the help of what is open.
    tapNode(node("Panel_Help"));
    EXPECT_TRUE(seen(node("Panel_Tutorial_Prueba")));
    EXPECT_FALSE(seen(node("Panel_Tutorial_Niveles")));
    tapNode(node("Panel_Tutorial"));
    pressBack();
    tapNode(node("Panel_Help"));
    EXPECT_TRUE(seen(node("Panel_Tutorial_Niveles")));
    tapNode(node("Panel_Tutorial"));

    // Entering again: no help by itself.
    coverAndReturn([] {});
    EXPECT_FALSE(seen(node("Panel_Tutorial")));
}

TEST_F(NivelesTest, AScoreWonWhileAwayUnlocksTheNextLevel) {
    useSmallWorlds();
    Niveles* levels = openLevels();
    closeHelp();
    EXPECT_EQ(iconOf(entryOf(levels, 0, 4)), WorldData::kLockedIcon);
    coverAndReturn([this] { prefs_.setScoreByLevel("0101", 100); });
    EXPECT_EQ(iconOf(entryOf(levels, 0, 4)), "icono_numeros_125.png");
    EXPECT_EQ(starOpacities(entryOf(levels, 0, 1), "Estrella"), (std::vector<int>{255, 76, 76}));
    // One copy of the layout after the rebuild.
    EXPECT_EQ(levels->getChildrenCount(), 1u);
}

TEST_F(NivelesTest, AFileWithoutAReachableWorldSaysSoAndBackStillWorks) {
    const std::pair<const char*, std::string> files[] = {
        {"empty", ""},
        {"not JSON", "{\"mundos\": ["},
        {"no worlds", "{\"mundos\": []}"},
        {"first level locked",
         R"({"mundos": [{"nombre": "Mundo1", "color": 1, "niveles": [{"id": "0101",
             "comando": "ADD", "tipo": "NUMBERS", "dificultad": 0, "difporprueba": 1,
             "tiempo": 5, "pruebas": 5, "vidas": 3, "necesario": [{"id": "0101",
             "puntos": 10}]}]}]})"},
    };
    for (const char* language : {"en", "es"}) {
        for (const auto& [name, text] : files) {
            launch(640.0f, 1136.0f, language);
            useWorldText(text);
            const std::size_t before = stackDepth();
            Niveles* levels = openLevels();
            ASSERT_NE(levels, nullptr) << name;
            EXPECT_TRUE(seen(node("Text_NoWorlds"))) << name;
            EXPECT_EQ(textOf(node("Text_NoWorlds")), LanguageManager::getString("NoWorlds"))
                << name;
            EXPECT_NE(textOf(node("Text_NoWorlds")), "NoWorlds") << name;
            EXPECT_FALSE(seen(node("Panel_Tutorial"))) << name;
            EXPECT_FALSE(node<engine::Widget>("ArrowLeft")->isEnabled()) << name;
            EXPECT_FALSE(node<engine::Widget>("ArrowRight")->isEnabled()) << name;
            tapNode(node("Panel_Atras"));
            settle();
            EXPECT_EQ(stackDepth(), before) << name;
        }
    }
}

void reachPanel() {
    closeHelp();
    tapNode(screenNode("PanelLevel1"));
    closeHelp();
}

// The panel with batteries below five: its energy column counts down to the next one.
void reachPanelCountingDown() {
    PlayerPrefs prefs;
    prefs.setEnergy(2);
    prefs.addPurchasedEnergy(-prefs.getPurchasedEnergy());
    prefs.setTime(1);
    reachPanel();
}

// A level panel opened for the first time, its help over it.
void reachPanelHelp() {
    closeHelp();
    tapNode(screenNode("PanelLevel1"));
}

void reachSecondWorld() {
    PlayerPrefs prefs;
    WorldData data = WorldData::load();
    for (const LevelData& level : data.getWorlds()[0].levels) {
        prefs.setScoreByLevel(level.id, WorldData::referenceScore(level));
    }
    // Rebuilt on a return: cover the browser and come back, then page right.
    Screen::pushWithTransition(engine::Scene::create());
    engine::test::advance(1.0f);
    Screen::back();
    engine::test::advance(1.0f);
    closeHelp();
    tapNode(screenNode("ArrowRight"));
    engine::test::advance(0.6f);
}

const bool kRegistered = registerRestingStates({"levels",
                                                {{"help", {}},
                                                 {"page", closeHelp},
                                                 {"panel", reachPanel},
                                                 {"panel counting down", reachPanelCountingDown},
                                                 {"panel help", reachPanelHelp},
                                                 {"locked world", reachSecondWorld}}});

}  // namespace
