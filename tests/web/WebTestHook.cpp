// What the browser test reads of the running game, linked only into the page's test build:
// where a node is on the canvas, a node's property, the running mini-game's answer, stored
// values and the music playing. Each text returns "" when there is nothing to tell.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "engine/backend/sdl/MixerAudioPlayer.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/View.h"
#include "engine/platform/Audio.h"
#include "engine/platform/SettingsStore.h"
#include "engine/script/NodeLookup.h"
#include "engine/script/NodeProperties.h"
#include "screens/game/Game.h"
#include "ui/Screen.h"
#include "ui/Utilities.h"

namespace {

std::string& reply() {
    static std::string text;
    return text;
}

const char* answer(std::string text) {
    reply() = std::move(text);
    return reply().c_str();
}

engine::Node* lookup(const char* name) {
    engine::Scene* scene = engine::sceneForLookup();
    return scene == nullptr ? nullptr : engine::findNodeByName(scene, name);
}

// A node is tappable when it and every parent are visible.
bool shown(const engine::Node* node) {
    for (; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The centre of the node, as fractions of the canvas from its top-left corner: "x y".
extern "C" EMSCRIPTEN_KEEPALIVE const char* velomind_test_point(const char* name) {
    const engine::Node* node = lookup(name);
    const engine::View* view = engine::Director::getInstance()->getView();
    if (node == nullptr || view == nullptr || !shown(node)) {
        return answer("");
    }
    const engine::Vec2 frame = view->designToFrame(engine::worldCentre(node));
    const engine::Size size = view->getFrameSize();
    char text[64];
    std::snprintf(text, sizeof text, "%.5f %.5f", frame.x / size.width, frame.y / size.height);
    return answer(text);
}

// A property as the scripts' `expect` reads it (text, opacity, visible, ...).
extern "C" EMSCRIPTEN_KEEPALIVE const char* velomind_test_property(const char* name,
                                                                   const char* property) {
    const engine::Node* node = lookup(name);
    return answer(node == nullptr ? "" : engine::readNodeProperty(node, property).value_or(""));
}

// The panels to tap in the mini-game taking answers, in order ("1" to "4" each).
extern "C" EMSCRIPTEN_KEEPALIVE const char* velomind_test_answer() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (scene != nullptr) {
        for (engine::Node* child : scene->getChildren()) {
            const auto* game = dynamic_cast<const Game*>(child);
            if (game != nullptr && game->getGameplay().miniGame &&
                game->getGameplay().miniGame->running) {
                return answer(game->getGameplay().miniGame->correctAnswer);
            }
        }
    }
    return answer("");
}

extern "C" EMSCRIPTEN_KEEPALIVE int velomind_test_stored_bool(const char* key) {
    return engine::SettingsStore::getInstance()->getBoolForKey(key) ? 1 : 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE int velomind_test_stored_int(const char* key) {
    return engine::SettingsStore::getInstance()->getIntegerForKey(key);
}

// 1 when the mixer plays the menu's music (whether the browser lets it be heard or not).
extern "C" EMSCRIPTEN_KEEPALIVE int velomind_test_menu_music() {
    const auto* mixer = dynamic_cast<const engine::MixerAudioPlayer*>(&engine::audio());
    return mixer != nullptr && mixer->isBackgroundMusicPlaying() &&
                   mixer->musicPath() == Utilities::menuMusicPath()
               ? 1
               : 0;
}
