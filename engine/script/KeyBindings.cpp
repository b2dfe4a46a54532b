/*
 * Turns keys into touches at named nodes and passes the other keys to the focus. parse builds the
 * table from text, and load falls back to an empty one. keyDown finds the node, queues a touch
 * down and notes key and point in held_; keyUp or cancelHeld uses that note to end the same touch.
 */
#include "engine/script/KeyBindings.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Json.h"
#include "engine/script/NodeLookup.h"
#include "engine/script/Script.h"
#include "engine/script/TextLines.h"

namespace engine {

std::optional<KeyBindings> KeyBindings::parse(std::string_view text, std::string_view fileName,
                                              std::string* error) {
    KeyBindings table;
    const bool ok = forEachCommandLine(text, [&](int lineNo, std::string_view line) {
        // Returns false so that a line can report its error and be refused in one statement.
        auto fail = [&](const std::string& what) {
            if (error) {
                *error = std::string(fileName) + ":" + std::to_string(lineNo) + ": " +
                         json::printable(what);
            }
            return false;
        };
        const size_t space = line.find_first_of(" \t");
        if (space == std::string_view::npos) {
            return fail("expected 'KEY NODE_NAME'");
        }
        const std::string_view keyName = line.substr(0, space);
        const std::string_view node = trimBlanks(line.substr(space + 1));
        // A blank left after trimming means a third word, so node names with blanks cannot be
        // bound.
        if (node.find_first_of(" \t") != std::string_view::npos) {
            return fail("expected 'KEY NODE_NAME'");
        }
        const auto key = keyCodeForName(keyName);
        if (!key) {
            return fail("unknown key '" + std::string(keyName) + "'");
        }
        // nodeFor returns the first match, so a second binding of a key would never be used.
        if (table.nodeFor(*key) != nullptr) {
            return fail("key '" + std::string(keyName) + "' is bound twice");
        }
        table.bindings_.push_back({*key, std::string(node)});
        return true;
    });
    if (!ok) {
        return std::nullopt;
    }
    return table;
}

KeyBindings KeyBindings::load(std::string_view name) {
    const auto text = FileUtils::getInstance()->getStringFromFile(name);
    if (!text) {
        return {};
    }
    std::string error;
    auto table = parse(*text, name, &error);
    if (!table) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return {};
    }
    return std::move(*table);
}

const std::string* KeyBindings::nodeFor(KeyCode key) const {
    for (const auto& b : bindings_) {
        if (b.key == key) {
            return &b.node;
        }
    }
    return nullptr;
}

namespace {
// Each key has its own touch id, so several bound keys can be held at once and each release ends
// its own touch.
int touchIdFor(KeyCode key) {
    return KeyBindings::kFirstTouchId + static_cast<int>(key);
}
}  // namespace

bool KeyBindings::keyDown(KeyCode key) {
    const std::string* name = nodeFor(key);
    if (name == nullptr) {
        return focus_.keyDown(key);
    }
    // A repeated key down must not begin a second touch under the same id.
    const bool alreadyHeld =
        std::any_of(held_.begin(), held_.end(), [key](const Held& h) { return h.key == key; });
    if (alreadyHeld) {
        return true;
    }
    Node* node = findNodeByName(sceneForLookup(), *name);
    // The key is still consumed. Nothing enters held_, so its release queues nothing.
    if (node == nullptr) {
        return true;
    }
    const Vec2 point = worldCentre(node);
    Director::getInstance()->queueTouch(TouchPhase::Began, touchIdFor(key), point);
    held_.push_back({key, point});
    return true;
}

bool KeyBindings::keyUp(KeyCode key) {
    // The same test as in keyDown, so a key's press and release take the same route.
    if (nodeFor(key) == nullptr) {
        return focus_.keyUp(key);
    }
    auto it =
        std::find_if(held_.begin(), held_.end(), [key](const Held& h) { return h.key == key; });
    if (it != held_.end()) {
        // Lifted where it went down: the node may have moved, the finger has not.
        Director::getInstance()->queueTouch(TouchPhase::Ended, touchIdFor(key), it->point);
        held_.erase(it);
    }
    return true;
}

void KeyBindings::cancelHeld() {
    // Bound keys and the focus hold their touches separately, so both are cancelled. With held_
    // empty, a late key up queues nothing.
    for (const auto& h : held_) {
        Director::getInstance()->queueTouch(TouchPhase::Cancelled, touchIdFor(h.key), h.point);
    }
    held_.clear();
    focus_.cancelHeld();
}

}  // namespace engine
