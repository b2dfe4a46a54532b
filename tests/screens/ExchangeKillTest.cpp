// Every exchange of one value for another, made on a store in a folder by a game that is ended
// at each write of it in turn (tests/screens/KillingVfs.h), and the store then reopened: what
// was paid and what it bought are both there or both not. Each game runs in a child process
// forked from the launched engine, so the parent only ever reads the files it leaves.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/platform/SettingsStore.h"
#include "engine/ui/ScrollView.h"
#include "progress/WorldData.h"
#include "screens/Navigation.h"
#include "screens/bonus/Bonus.h"
#include "screens/game/Game.h"
#include "screens/levels/Niveles.h"
#include "screens/menu/MenuPrincipal.h"
#include "screens/shop/Store.h"
#include "tests/progress/FakeWallClock.h"
#include "tests/screens/KillingVfs.h"
#include "tests/screens/ScreenFixture.h"
#include "tests/support/Input.h"
#include "tests/support/TempDir.h"
#include "tests/support/VirtualTime.h"

namespace {

using engine::test::advance;
using engine::test::tapNode;
using engine::test::tickFrames;

constexpr std::int64_t kNow = 1'800'000'000;
// The clock moves this far between reaching an exchange and making it, so that a battery
// spent from a full store restarts the countdown with a time of its own.
constexpr int kLater = 7;
// More writes than any exchange makes: a run that never ends means a loop, not a long deal.
constexpr int kMaxWrites = 400;
// From paying for a box to the box on stage: the music fades, a second passes, the push runs.
constexpr float kBoxComes = 3.0f;

// key -> value as text, the whole settings table of a store file.
using Rows = std::map<std::string, std::string>;

Rows readStore(const std::string& file) {
    Rows rows;
    sqlite3* db = nullptr;
    // Read-write, as the game opens it: a -wal left by a killed game is recovered.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &stmt, nullptr) ==
            SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
                rows[key != nullptr ? key : ""] = value != nullptr ? value : "";
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return rows;
}

int intOf(const Rows& rows, const std::string& key) {
    auto it = rows.find(key);
    return it == rows.end() ? 0 : std::stoi(it->second);
}

// The first seed whose box from that origin holds Rodude, and how many.
std::uint32_t rodudeSeed(std::string_view origin, int& amount) {
    for (std::uint32_t seed = 1; seed < 10000; ++seed) {
        engine::seedRandom(seed);
        int draw = 0;
        if (Bonus::drawPrize(origin, draw) == Bonus::Prize::Rodude) {
            amount = engine::random(1, 4);
            return seed;
        }
    }
    ADD_FAILURE() << "no seed gives Rodude";
    return 0;
}

class ExchangeKillTest : public ScreenFixture {
  protected:
    struct Deal {
        const char* name;
        // From a fresh first run on the store: the game brought to the moment before the deal.
        std::function<void()> reach;
        // The touch or notification that makes the deal.
        std::function<void()> make;
        // What the deal pays (below 0) and gives (above 0), by key. Keys not named are not
        // looked at, unless wholeStore.
        std::map<std::string, int> change;
        bool wholeStore = false;
    };

    // One game in a child process on a fresh store: the deal reached, then made unless
    // killAt is below 0, ending at the killAt-th write when it is above 0. The child's exit
    // status: 0 when it got to the end, killing_vfs::kKilledStatus when it was ended.
    int play(const Deal& deal, int killAt) {
        std::filesystem::remove_all(folder_.path() / "data");
        std::fflush(nullptr);
        // The child inherits the failures so far: only its own make it fail.
        const ::testing::TestResult& result =
            *::testing::UnitTest::GetInstance()->current_test_info()->result();
        const int partsBefore = result.total_part_count();
        const pid_t pid = ::fork();
        if (pid == 0) {
            killing_vfs::install();
            engine::SettingsStore::getInstance()->open((folder_.path() / "data").string());
            prefs_.firstTime();
            deal.reach();
            engine::SettingsStore::getInstance()->flush();
            if (killAt >= 0) {
                killing_vfs::arm(killAt);
                deal.make();
                killing_vfs::disarm();
            }
            // No destructors, no leak report: the child only leaves its files (and what it said).
            std::fflush(nullptr);
            bool failed = false;
            for (int i = partsBefore; i < result.total_part_count(); ++i) {
                failed = failed || result.GetTestPartResult(i).failed();
            }
            ::_exit(failed ? 1 : 0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    Rows stored() const {
        return readStore((folder_.path() / "data" / engine::SettingsStore::kFileName).string());
    }

    // The rows of the deal's keys (of all keys for a whole-store deal).
    static Rows dealRows(const Deal& deal, const Rows& rows) {
        if (deal.wholeStore) {
            return rows;
        }
        Rows picked;
        for (const auto& [key, change] : deal.change) {
            picked[key] = std::to_string(intOf(rows, key));
        }
        return picked;
    }

    // The rows that differ from those of base ("key=value"), all rows when base is empty.
    static std::string describe(const Rows& rows, const Rows& base = {}) {
        std::ostringstream out;
        for (const auto& [key, value] : rows) {
            auto it = base.find(key);
            if (base.empty() || it == base.end() || it->second != value) {
                out << key << "=" << value << " ";
            }
        }
        return out.str();
    }

    // Plays the deal whole, then ended at its first write, its second, ... until a game gets
    // through it; every store left behind holds the deal's keys as before it or as after it.
    void check(const Deal& deal) {
        SCOPED_TRACE(deal.name);
        ASSERT_EQ(play(deal, -1), 0) << "the deal could not be reached";
        const Rows before = dealRows(deal, stored());
        ASSERT_EQ(play(deal, 0), 0) << "the deal could not be made";
        const Rows after = dealRows(deal, stored());
        for (const auto& [key, change] : deal.change) {
            EXPECT_EQ(intOf(after, key) - intOf(before, key), change)
                << key
                << " paid or given as it should not be; changed: " << describe(after, before);
        }
        int kills = 0;
        int halves = 0;
        std::string firstHalf;
        for (int n = 1; n <= kMaxWrites; ++n) {
            const int status = play(deal, n);
            if (status == 0) {
                EXPECT_EQ(dealRows(deal, stored()), after) << "a game that got through";
                break;
            }
            ASSERT_EQ(status, killing_vfs::kKilledStatus) << "write " << n;
            ++kills;
            const Rows left = dealRows(deal, stored());
            if (left != before && left != after) {
                ++halves;
                if (firstHalf.empty()) {
                    firstHalf = "at write " + std::to_string(n) + ": " + describe(left, before);
                }
            }
        }
        EXPECT_GT(kills, 0) << "the deal wrote nothing";
        EXPECT_EQ(halves, 0) << halves << " of " << kills << " kills left half the deal, first "
                             << firstHalf << "; the whole deal changes " << describe(after, before);
    }

    void setProgress(int neurons, int energy, int purchased) {
        prefs_.setNeurons(neurons);
        prefs_.setEnergy(energy);
        prefs_.addPurchasedEnergy(purchased - prefs_.getPurchasedEnergy());
        prefs_.setTime(static_cast<int>(kNow));
    }

    // A screen pushed by the navigation unit over a stand-in of its opener, the push run out.
    void pushOverStandIn(void (*open)()) {
        Screen::pushWithoutTransition(engine::Scene::create());
        tickFrames(2);
        open();
        settle();
    }

    // The shop with the popup of that offer open.
    void shopOffer(const char* offer) {
        prefs_.setBoolTutorialDone("StoreScene", true);
        pushOverStandIn(Navigation::openShop);
        tapOffer(offer);
    }

    // Opens the popup of that offer of the shop on stage.
    void tapOffer(const char* offer) {
        // The offers lie in a row wider than the screen: the list is moved to centre this one.
        auto* list = node<engine::ScrollView>("ScrollView");
        engine::Node* target = node(offer);
        float unitsPerPoint = 1.0f;
        for (int i = 0; i < 3; ++i) {
            const float off = engine::test::centreOf(list).x - engine::test::centreOf(target).x;
            const float was = engine::test::centreOf(target).x;
            const engine::Vec2 at = list->getInnerContainerPosition();
            list->setInnerContainerPosition({at.x + off * unitsPerPoint, at.y});
            const float moved = engine::test::centreOf(target).x - was;
            if (std::abs(moved) > 0.5f) {
                unitsPerPoint *= off / moved;
            }
        }
        tapNode(target);
        ASSERT_TRUE(node("Panel_Popup")->isVisible()) << offer << " did not open";
    }

    // A box pushed from that origin, tapped up to the tap that breaks it, the engine seeded
    // for Rodude.
    void boxBeforeTheLastTap(Navigation::BoxOrigin origin, std::uint32_t seed) {
        Screen::pushWithoutTransition(engine::Scene::create());
        tickFrames(2);
        Navigation::openBonus(origin);
        tickFrames(1);
        while (engine::Director::getInstance()->isInTransition()) {
            tickFrames(1);
        }
        for (int i = 0; i < 20; ++i) {
            tapNode(node("Panel_3"));
        }
        engine::seedRandom(seed);
    }

    // Level 1 of the second world open in the level browser's panel.
    void secondWorldPanel() {
        WorldData data = WorldData::load();
        for (const LevelData& level : data.getWorlds()[0].levels) {
            prefs_.setScoreByLevel(level.id, WorldData::referenceScore(level));
        }
        auto* levels = dynamic_cast<Niveles*>(open("levels"));
        ASSERT_NE(levels, nullptr);
        closeOverlay();
        tapNode(node("ArrowRight"));
        advance(0.6f);
        tapNode(levels->getList(1)->getInnerContainer()->getChildByName("PanelLevel1"));
        closeOverlay();
    }

    static void closeOverlay() {
        engine::Node* backdrop = screenNode("Panel_Tutorial");
        if (backdrop != nullptr && backdrop->isVisible()) {
            tapNode(backdrop);
        }
    }

    engine::test::TempDir folder_;
    FakeWallClock clock_{kNow};
};

// --- the shop -------------------------------------------------------------------------------

TEST_F(ExchangeKillTest, ShopOffersAreBoughtWholeOrNotAtAll) {
    const std::vector<Deal> deals = {
        {"one energy",
         [this] {
             setProgress(20, 5, 3);
             shopOffer("Panel_Contenedor_Energia");
         },
         [this] { tapNode(node("Btn_Si")); },
         {{"neurons", -5}, {"purchasedEnergy", 1}}},
        {"three energy",
         [this] {
             setProgress(20, 5, 3);
             shopOffer("Panel_Contenedor_PlasX3");
         },
         [this] { tapNode(node("Btn_Si")); },
         {{"neurons", -10}, {"purchasedEnergy", 3}}},
        // The box is owed from the moment it is paid for, until it is opened.
        {"a surprise box",
         [this] {
             setProgress(20, 5, 3);
             shopOffer("Panel_Contenedor_Caja");
         },
         [this] { tapNode(node("Btn_Si")); },
         {{"neurons", -2}, {"purchasedBoxes", 1}}},
        {"a rewarded video's energy",
         [this] {
             setProgress(20, 5, 3);
             pushOverStandIn(Navigation::openShop);
             ASSERT_NE(dynamic_cast<Store*>(runningScreen()), nullptr);
             dynamic_cast<Store*>(runningScreen())->showAd("energyVideo");
         },
         [this] { ads_->sendReward("energyVideo", "Energy", 2, true); },
         {{"purchasedEnergy", 2}}},
    };
    for (const Deal& deal : deals) {
        check(deal);
    }
}

// Paid for, then the game ends before the box comes: the next visit to the shop brings it, and
// a box is owed until it is opened or its time runs out.
TEST_F(ExchangeKillTest, ABoxPaidForAndNeverOpenedComesWithTheNextShopVisit) {
    const Deal buying = {"a surprise box",
                         [this] {
                             setProgress(20, 5, 3);
                             shopOffer("Panel_Contenedor_Caja");
                         },
                         [this] { tapNode(node("Btn_Si")); },
                         {}};
    ASSERT_EQ(play(buying, 0), 0);
    ASSERT_TRUE(engine::SettingsStore::getInstance()->open((folder_.path() / "data").string()));
    EXPECT_EQ(prefs_.getNeurons(), 18);
    EXPECT_EQ(prefs_.getPurchasedBoxes(), 1);

    auto boxOnStage = [] { return dynamic_cast<Bonus*>(runningScreen()) != nullptr; };
    auto shopOnStage = [] { return dynamic_cast<Store*>(runningScreen()) != nullptr; };
    pushOverStandIn(Navigation::openShop);
    advance(kBoxComes);
    ASSERT_TRUE(boxOnStage()) << "the box owed did not come";
    EXPECT_EQ(prefs_.getNeurons(), 18) << "a box is paid for once";
    for (int i = 0; i < 21; ++i) {
        tapNode(node("Panel_3"));
    }
    EXPECT_EQ(prefs_.getPurchasedBoxes(), 0);
    engine::test::pressBack();
    settle();
    advance(3.0f);
    EXPECT_TRUE(shopOnStage()) << "one box, opened once";

    // Left before it opened: still owed, brought again by the next visit, not by this one.
    tapOffer("Panel_Contenedor_Caja");
    tapNode(node("Btn_Si"));
    advance(kBoxComes);
    ASSERT_TRUE(boxOnStage());
    engine::test::pressBack();
    settle();
    advance(3.0f);
    EXPECT_TRUE(shopOnStage());
    EXPECT_EQ(prefs_.getPurchasedBoxes(), 1);
    engine::test::pressBack();
    settle();
    Navigation::openShop();
    settle();
    advance(kBoxComes);
    ASSERT_TRUE(boxOnStage());
    // Its time runs out: nothing won, nothing owed.
    advance(6.0f);
    EXPECT_EQ(prefs_.getPurchasedBoxes(), 0);
    EXPECT_EQ(prefs_.getNeurons(), 16);
}

TEST_F(ExchangeKillTest, ABoxIsOpenedForItsPrizeWholeOrNotAtAll) {
    int fromShop = 0;
    const std::uint32_t shopSeed = rodudeSeed("", fromShop);
    int fromGame = 0;
    const std::uint32_t gameSeed = rodudeSeed(Bonus::kFromGame, fromGame);
    const std::vector<Deal> deals = {
        {"the prize of a box paid for",
         [this, shopSeed] {
             setProgress(10, 5, 3);
             engine::SettingsStore::getInstance()->setIntegerForKey("purchasedBoxes", 1);
             boxBeforeTheLastTap(Navigation::BoxOrigin::Store, shopSeed);
         },
         [this] { tapNode(node("Panel_3")); },
         {{"purchasedBoxes", -1}, {"neurons", fromShop}}},
        {"the prize of the bonus bar's box",
         [this, gameSeed] {
             setProgress(10, 5, 3);
             boxBeforeTheLastTap(Navigation::BoxOrigin::Game, gameSeed);
         },
         [this] { tapNode(node("Panel_3")); },
         {{"purchasedBoxes", 0}, {"neurons", fromGame}}},
    };
    for (const Deal& deal : deals) {
        check(deal);
    }
}

// --- a battery for a game -------------------------------------------------------------------

TEST_F(ExchangeKillTest, ABatteryIsSpentOnAGameWholeOrNotAtAll) {
    // From a full store: the battery and the countdown's new start are written together.
    const std::map<std::string, int> spent = {{"energy", -1}, {"lastTimeSaved", kLater}};
    const std::vector<Deal> deals = {
        {"a quick game",
         [this] {
             setProgress(10, 5, 0);
             prefs_.setBoolTutorialDone(MenuPrincipal::kTutorialKey, true);
             open("menu");
             advance(5.0f);
             tapNode(node("Panel_QuickGame"));
             clock_.advance(kLater);
         },
         [this] { tapNode(node("Panel_Jugar")); }, spent},
        {"a level",
         [this] {
             setProgress(10, 5, 0);
             secondWorldPanel();
             clock_.advance(kLater);
         },
         [this] { tapNode(node("Panel_Jugar")); }, spent},
        {"trying again",
         [this] {
             setProgress(10, 5, 0);
             prefs_.setResetNumber(100);
             Screen::pushWithoutTransition(engine::Scene::create());
             Screen::pushWithoutTransition(engine::Scene::create());
             tickFrames(2);
             Navigation::openGameOver(GameResult{
                 .finalScore = 410, .levelReached = 2, .levelCode = "0301", .adventureMode = true});
             settle();
             tapNode(node("Panel_Reintentar"));
             clock_.advance(kLater);
         },
         [this] { tapNode(node("Btn_Si")); }, spent},
        {"a restart in the game",
         [this] {
             setProgress(10, 5, 0);
             prefs_.setBoolTutorialDone("GameScene", true);
             Game* game = Screen::createScreen<Game>();
             ASSERT_NE(game, nullptr);
             ASSERT_TRUE(game->startGame(GameStart::quickGame()));
             show(Screen::sceneFor(game));
             for (int i = 0; i < 1200 && !(game->getGameplay().miniGame &&
                                           game->getGameplay().miniGame->running);
                  ++i) {
                 tickFrames(1);
             }
             engine::test::pressBack();
             clock_.advance(kLater);
         },
         [this] { tapNode(node("Panel_Reiniciar")); }, spent},
    };
    for (const Deal& deal : deals) {
        check(deal);
    }
}

// --- the rest -------------------------------------------------------------------------------

TEST_F(ExchangeKillTest, AResetAndAnAdvertsTurnAreWholeOrNotAtAll) {
    const std::vector<Deal> deals = {
        {"the options' reset",
         [this] {
             setProgress(57, 3, 20);
             prefs_.setScoreByLevel("0101", 800);
             prefs_.sound(false);
             pushOverStandIn(Navigation::openOptions);
             tapNode(node("BtnReiniciarJuego"));
         },
         [this] { tapNode(node("Btn_Si")); },
         {{"neurons", -57}, {"energy", -3}, {"purchasedEnergy", -20}, {"0101", -800}},
         /*wholeStore*/ true},
        // The network's turn and the wait before the next advert move together.
        {"an advert's turn",
         [this] {
             prefs_.setResetNumber(0);
             Screen::pushWithoutTransition(engine::Scene::create());
             Screen::pushWithoutTransition(engine::Scene::create());
             tickFrames(2);
         },
         [] {
             Navigation::openGameOver(GameResult{.finalScore = 1250, .levelReached = 7});
             settle();
         },
         {{"admob", 1}, {"ResetNumber", 1}}},
    };
    for (const Deal& deal : deals) {
        check(deal);
    }
}

}  // namespace
