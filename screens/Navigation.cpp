#include "screens/Navigation.h"

#include <utility>

#include "engine/core/Scene.h"
#include "screens/game/Game.h"
#include "screens/gameover/GameOver.h"
#include "screens/levels/Niveles.h"
#include "screens/menu/MenuPrincipal.h"
#include "screens/shop/Store.h"
#include "screens/stuff/Stuff.h"
#include "ui/Screen.h"

namespace {

struct ScreenEntry {
    std::string name;
    engine::Scene* (*create)();
};

// Every screen --open reaches, in the order of the game's own navigation.
const std::vector<ScreenEntry>& screenTable() {
    static const std::vector<ScreenEntry> table = {
        {"menu", &MenuPrincipal::createScene},
        {"levels", [] { return Screen::createScene<Niveles>(); }},
        // A quick game, counting down.
        {"game",
         [] {
             Game* game = Screen::createScreen<Game>();
             return game != nullptr && game->startGame(GameStart::quickGame())
                        ? Screen::sceneFor(game)
                        : nullptr;
         }},
        {"stuff", [] { return Screen::createScene<Stuff>(); }},
        {"shop", [] { return Screen::createScene<Store>(); }},
        // A quick game that ended at level 7 with 1250 points.
        {"gameover",
         [] {
             return GameOver::createScene({1250, 7, "", false, false});
         }},
    };
    return table;
}

}  // namespace

namespace Navigation {

void openShop() {
    Screen::pushWithTransition(Screen::createScene<Store>());
}

void openBonus(BoxOrigin /*origin*/) {}

void openOptions() {}

void openLevels() {
    Screen::pushWithTransition(Screen::createScene<Niveles>());
}

void openStuff() {
    Screen::pushWithTransition(Screen::createScene<Stuff>());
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
    Screen::pushWithTransition(GameOver::createScene(result));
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

}  // namespace Navigation
