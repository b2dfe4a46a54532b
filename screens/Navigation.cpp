#include "screens/Navigation.h"

#include <utility>

#include "engine/core/Scene.h"
#include "screens/achievements/AchievementToast.h"
#include "screens/achievements/Achievements.h"
#include "screens/bonus/Bonus.h"
#include "screens/daily/Daily.h"
#include "screens/game/Game.h"
#include "screens/gameover/GameOver.h"
#include "screens/gameover/ScoreSharing.h"
#include "screens/levels/Niveles.h"
#include "screens/menu/MenuPrincipal.h"
#include "screens/options/Opciones.h"
#include "screens/shop/Store.h"
#include "screens/stats/Stats.h"
#include "screens/stuff/Stuff.h"
#include "ui/Screen.h"

namespace {

struct ScreenEntry {
    std::string name;
    engine::Scene* (*create)();
    // What the screen's leaving expects beneath it, when that is more than the screen that
    // opened it.
    engine::Scene* (*beneath)() = nullptr;
};

// A quick game, counting down.
engine::Scene* quickGameScene() {
    Game* game = Screen::createScreen<Game>();
    return game != nullptr && game->startGame(GameStart::quickGame()) ? Screen::sceneFor(game)
                                                                      : nullptr;
}

// The day's challenge, counting down.
engine::Scene* dailyGameScene() {
    Game* game = Screen::createScreen<Game>();
    return game != nullptr && game->startGame(GameStart::dailyChallenge()) ? Screen::sceneFor(game)
                                                                           : nullptr;
}

// The running screen gives way to `scene`, which takes its place on the stack.
void replaceTop(engine::Scene* scene) {
    if (scene == nullptr) {
        return;
    }
    AchievementToast::showPending(scene);
    Screen::popWithoutTransition();
    Screen::pushWithTransition(scene);
}

// A surprise box told where it was opened from, before it enters the stage.
Bonus* createBonus(Navigation::BoxOrigin origin) {
    Bonus* bonus = Screen::createScreen<Bonus>();
    if (bonus != nullptr && origin == Navigation::BoxOrigin::Game) {
        bonus->setBoxOrigin(std::string(Bonus::kFromGame));
    }
    return bonus;
}

// Every screen --open reaches, in the order of the game's own navigation.
const std::vector<ScreenEntry>& screenTable() {
    static const std::vector<ScreenEntry> table = {
        {"menu", &MenuPrincipal::createScene},
        {"levels", [] { return Screen::createScene<Niveles>(); }},
        {"game", &quickGameScene},
        {"stuff", [] { return Screen::createScene<Stuff>(); }},
        {"stats", [] { return Screen::createScene<Stats>(); }},
        {"shop", [] { return Screen::createScene<Store>(); }},
        // A box bought in the shop.
        {"bonus", [] { return Screen::sceneFor(createBonus(Navigation::BoxOrigin::Store)); }},
        {"options", [] { return Screen::createScene<Opciones>(); }},
        {"daily", [] { return Screen::createScene<Daily>(); }},
        {"achievements", [] { return Screen::createScene<AchievementsScreen>(); }},
        // A quick game that ended at level 7 with 1250 points, over that game: its menu
        // button removes the game as well.
        {"gameover", [] { return GameOver::createScene({.finalScore = 1250, .levelReached = 7}); },
         &quickGameScene},
    };
    return table;
}

}  // namespace

namespace Navigation {

void openShop() {
    Screen::pushWithTransition(Screen::createScene<Store>());
}

void openBonus(BoxOrigin origin) {
    Screen::pushWithTransition(Screen::sceneFor(createBonus(origin)));
}

void openOptions() {
    Screen::pushWithTransition(Screen::createScene<Opciones>());
}

void openLevels() {
    Screen::pushWithTransition(Screen::createScene<Niveles>());
}

void openStuff() {
    Screen::pushWithTransition(Screen::createScene<Stuff>());
}

void openStats() {
    Screen::pushWithTransition(Screen::createScene<Stats>());
}

void openGame(const GameStart& start, GamePush push) {
    Game* game = Screen::createScreen<Game>();
    // A level whose data makes no mini-game has said so on its own line; nothing is pushed.
    if (game == nullptr || !game->startGame(start)) {
        return;
    }
    if (push == GamePush::Instant) {
        Screen::pushWithoutTransition(Screen::sceneFor(game));
    } else {
        Screen::pushWithTransition(Screen::sceneFor(game));
    }
}

void openGameOver(const GameResult& result) {
    engine::Scene* scene = GameOver::createScene(result);
    AchievementToast::showPending(scene);
    Screen::pushWithTransition(scene);
}

void openDaily() {
    Screen::pushWithTransition(Screen::createScene<Daily>());
}

void openAchievements() {
    Screen::pushWithTransition(Screen::createScene<AchievementsScreen>());
}

void replaceWithDaily() {
    replaceTop(Screen::createScene<Daily>());
}

void replaceWithDailyGame() {
    replaceTop(dailyGameScene());
}

void showAchievementToasts(engine::Node* node) {
    AchievementToast::showPending(node);
}

std::string shareLink(bool feed, const std::string& phrase) {
    return feed ? ScoreSharing::feedLinkFor(phrase) : ScoreSharing::messageLinkFor(phrase);
}

engine::Scene* createMenuScene() {
    return MenuPrincipal::createScene();
}

const std::vector<std::string>& screenNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const ScreenEntry& entry : screenTable()) {
            out.push_back(entry.name);
        }
        return out;
    }();
    return names;
}

engine::Scene* createScreenScene(std::string_view name) {
    for (const ScreenEntry& entry : screenTable()) {
        if (entry.name == name) {
            return entry.create();
        }
    }
    return nullptr;
}

bool openScreen(std::string_view name) {
    for (const ScreenEntry& entry : screenTable()) {
        if (entry.name != name) {
            continue;
        }
        engine::Scene* scene = entry.create();
        engine::Scene* beneath = entry.beneath != nullptr ? entry.beneath() : nullptr;
        if (scene == nullptr || (entry.beneath != nullptr && beneath == nullptr)) {
            return false;
        }
        if (beneath != nullptr) {
            // Never on stage until the screen over it leaves to it.
            Screen::pushWithoutTransition(beneath);
        }
        Screen::pushWithoutTransition(scene);
        return true;
    }
    return false;
}

}  // namespace Navigation
