/*
 * Moves a focus over the buttons of the running scene and turns Enter and Space into a touch on
 * the focused one. No field holds the focus: it is the parent of the FocusRing found in the scene,
 * so it goes with its scene. Both move and press measure the tree anew: reachable filters the
 * widgets by hit testing and sorts them, move picks one and hangs the ring on it, press checks the
 * ring's owner against a fresh list before queueing a touch. held_ stays set from that touch until
 * release or cancelHeld ends it.
 */
#include "engine/script/FocusNavigator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Transition.h"
#include "engine/core/Widget.h"
#include "engine/script/NodeLookup.h"
#include "engine/ui/FocusRing.h"
#include "engine/ui/ScrollView.h"

namespace engine {

namespace {

// The scene keys act on: the running one, none while a transition runs.
Scene* activeScene() {
    Scene* running = Director::getInstance()->getRunningScene();
    // A running transition is itself the running scene, hence the cast.
    if (running == nullptr || dynamic_cast<TransitionScene*>(running) != nullptr) {
        return nullptr;
    }
    return running;
}

// Two opposite corners are converted and then ordered, so a negative scale, which swaps them,
// still gives a positive size.
Rect worldRect(const Node* node) {
    const Size size = node->getContentSize();
    const Vec2 a = node->convertToWorldSpace({0.0f, 0.0f});
    const Vec2 b = node->convertToWorldSpace({size.width, size.height});
    return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::abs(b.x - a.x), std::abs(b.y - a.y)}};
}

// Edges count as inside, so a widget that exactly fills its list is wholly in view.
bool inside(const Rect& r, Vec2 p) {
    return p.x >= r.origin.x && p.y >= r.origin.y && p.x <= r.origin.x + r.size.width &&
           p.y <= r.origin.y + r.size.height;
}

// A node counts as its own ancestor; isReachable needs this when the list itself receives the
// touch.
bool isAncestor(const Node* ancestor, const Node* node) {
    for (const Node* n = node; n != nullptr; n = n->getParent()) {
        if (n == ancestor) {
            return true;
        }
    }
    return false;
}

// The nearest scroll view around `widget` that its centre lies outside of.
ScrollView* scrolledAway(const Widget* widget, Vec2 centre) {
    // Lists that do show the centre are passed over, so with nested lists the result may be an
    // outer one.
    for (Node* n = widget->getParent(); n != nullptr; n = n->getParent()) {
        if (auto* list = dynamic_cast<ScrollView*>(n);
            list != nullptr && !inside(worldRect(list), centre)) {
            return list;
        }
    }
    return nullptr;
}

// The test depends on where the centre is. In view, the widget itself must be among the receivers
// of a touch there; scrolled out it cannot be hit yet, so a receiver anywhere in its list is
// enough.
bool isReachable(Scene* scene, Widget* widget, const Rect& visible) {
    if (!widget->hasTouchEventListener() || widget->isInterceptingChildTouches() ||
        !widget->isTouchable()) {
        return false;
    }
    const Vec2 centre = worldCentre(widget);
    if (ScrollView* list = scrolledAway(widget, centre)) {
        // Scrolled out of view: reachable once scrolled in, while the list itself is.
        const Rect r = worldRect(list);
        // The point of the list nearest to the centre, one unit in from the edge. With a list from
        // y 100 to 500 and a centre at y 40, the touch is tried at y 101.
        const Vec2 at{std::clamp(centre.x, r.origin.x + 1.0f, r.origin.x + r.size.width - 1.0f),
                      std::clamp(centre.y, r.origin.y + 1.0f, r.origin.y + r.size.height - 1.0f)};
        if (!inside(visible, at)) {
            return false;
        }
        const auto receivers = EventDispatcher::receiversAt(scene, at);
        return std::any_of(receivers.begin(), receivers.end(),
                           [list](const Node* n) { return isAncestor(list, n); });
    }
    if (!inside(visible, centre)) {
        return false;
    }
    const auto receivers = EventDispatcher::receiversAt(scene, centre);
    return std::find(receivers.begin(), receivers.end(), widget) != receivers.end();
}

void collectWidgets(Node* node, std::vector<Widget*>& out) {
    // A hidden node hides its subtree, so the walk does not go down into it.
    if (!node->isVisible()) {
        return;
    }
    if (auto* widget = dynamic_cast<Widget*>(node)) {
        out.push_back(widget);
    }
    for (Node* child : node->getChildren()) {
        collectWidgets(child, out);
    }
}

FocusRing* ringIn(Node* node) {
    if (auto* ring = dynamic_cast<FocusRing*>(node)) {
        return ring;
    }
    for (Node* child : node->getChildren()) {
        if (FocusRing* ring = ringIn(child)) {
            return ring;
        }
    }
    return nullptr;
}

// nullptr without a scene, without a ring, or when the ring's parent is not a Widget.
Widget* ringOwner(Scene* scene) {
    FocusRing* ring = scene != nullptr ? ringIn(scene) : nullptr;
    return ring != nullptr ? dynamic_cast<Widget*>(ring->getParent()) : nullptr;
}

// The old ring comes off before a new one is added, so that ringIn cannot find a stale one first.
// On the same widget the ring stays and is only fitted again, as the widget's size may have
// changed.
void putRingOn(Scene* scene, Widget* widget) {
    FocusRing* ring = ringIn(scene);
    if (ring != nullptr && ring->getParent() == widget) {
        ring->fitParent();
        return;
    }
    if (ring != nullptr) {
        ring->removeFromParent();
    }
    ring = FocusRing::create();
    widget->addChild(ring, FocusRing::kZOrder);
    ring->fitParent();
}

// Brings a widget in a scroll view into view: its part of the list is centred.
void scrollIntoView(Widget* widget) {
    // Climbs to the root, so each list around the widget gets its turn, innermost first. At a
    // match, n is the direct child of the list's inner container that holds the widget, and this
    // child is what the list scrolls to.
    for (Node* n = widget; n != nullptr && n->getParent() != nullptr; n = n->getParent()) {
        Node* container = n->getParent();
        auto* list = dynamic_cast<ScrollView*>(container->getParent());
        if (list == nullptr || list->getInnerContainer() != container) {
            continue;
        }
        const Rect view = worldRect(list);
        const Rect own = worldRect(widget);
        // Both rectangles are axis-aligned, so two opposite corners decide whether the widget is
        // wholly in view.
        const bool whole =
            inside(view, own.origin) &&
            inside(view, {own.origin.x + own.size.width, own.origin.y + own.size.height});
        if (!whole) {
            list->scrollToChild(n, 0.0f);
        }
    }
}

// The next button from `from` in the direction of an arrow, nullptr when none lies that way.
// A button lies that way when its centre is past the middle of `from`'s near half: one on the
// same row, a little lower, is not below.
Widget* nearestToward(const std::vector<Widget*>& buttons, const Widget* from, Vec2 direction) {
    const Vec2 origin = worldCentre(from);
    const Size extent = worldRect(from).size;
    // Half the button's extent along the arrow, and at least 1 so that a button without size does
    // not match others at its own centre. From a button 200 wide and 80 high, Up and Down need 40,
    // Left and Right 100.
    const float threshold = std::max(
        1.0f,
        (std::abs(direction.x) * extent.width + std::abs(direction.y) * extent.height) / 2.0f);
    Widget* best = nullptr;
    float bestScore = 0.0f;
    for (Widget* w : buttons) {
        if (w == from) {
            continue;
        }
        const Vec2 d = worldCentre(w) - origin;
        // The direction has length 1, so the dot product is the distance ahead (negative behind)
        // and the cross product the distance to the side.
        const float along = d.x * direction.x + d.y * direction.y;
        const float across = std::abs(d.x * direction.y - d.y * direction.x);
        if (along < threshold) {
            continue;
        }
        // Straight ahead beats closer but off to the side.
        const float score = along + 2.0f * across;
        // The lowest score wins: 200 straight ahead scores 200 and beats 100 ahead but 60 aside,
        // which scores 220. On a tie the earlier button in reading order stays.
        if (best == nullptr || score < bestScore) {
            best = w;
            bestScore = score;
        }
    }
    return best;
}

bool isNavigation(KeyCode key) {
    switch (key) {
        case KeyCode::Tab:
        case KeyCode::BackTab:
        case KeyCode::Left:
        case KeyCode::Right:
        case KeyCode::Up:
        case KeyCode::Down:
            return true;
        default:
            return false;
    }
}

bool isPress(KeyCode key) {
    return key == KeyCode::Enter || key == KeyCode::Space;
}

}  // namespace

std::vector<Widget*> FocusNavigator::reachable(Scene* scene) {
    std::vector<Widget*> all;
    if (scene == nullptr) {
        return all;
    }
    collectWidgets(scene, all);
    Director* director = Director::getInstance();
    const Rect visible{director->getVisibleOrigin(), director->getVisibleSize()};
    std::vector<Widget*> found;
    for (Widget* w : all) {
        if (isReachable(scene, w, visible)) {
            found.push_back(w);
        }
    }
    // Reading order: rows from the top, a row being the buttons whose centres lie within half
    // a button's height of its first one; left to right within a row.
    std::stable_sort(found.begin(), found.end(), [](const Widget* a, const Widget* b) {
        // World y grows upwards, so the larger y comes first. Rows are not grouped in this
        // comparison: "within a tolerance" is not transitive, and std::stable_sort needs a
        // consistent order.
        return worldCentre(a).y > worldCentre(b).y;
    });
    // Distances are taken from the row's first button, so a row cannot drift downwards. With
    // centres at 500, 480 and 455 and a first button 60 high, the tolerance is 30: the first two
    // share a row, the third starts the next.
    std::size_t rowStart = 0;
    while (rowStart < found.size()) {
        const float top = worldCentre(found[rowStart]).y;
        const float tolerance = worldRect(found[rowStart]).size.height / 2.0f;
        std::size_t rowEnd = rowStart + 1;
        while (rowEnd < found.size() && top - worldCentre(found[rowEnd]).y <= tolerance) {
            ++rowEnd;
        }
        std::stable_sort(
            found.begin() + static_cast<std::ptrdiff_t>(rowStart),
            found.begin() + static_cast<std::ptrdiff_t>(rowEnd),
            [](const Widget* a, const Widget* b) { return worldCentre(a).x < worldCentre(b).x; });
        rowStart = rowEnd;
    }
    return found;
}

Widget* FocusNavigator::focused() {
    // A static method has no shown_ to read, so it asks the shared flag that move and pointerUsed
    // set along with it.
    if (!FocusRing::isShowing()) {
        return nullptr;
    }
    return ringOwner(activeScene());
}

bool FocusNavigator::keyDown(KeyCode key) {
    if (isNavigation(key)) {
        move(key);
        return true;
    }
    if (isPress(key)) {
        // While a press is held, a repeated key down or the other press key starts no second
        // touch.
        if (!held_) {
            heldKey_ = key;
            if (!press()) {
                // With no focused button to press, the key only brings up the ring, as a first
                // navigation key does.
                move(KeyCode::Unknown);
            }
        }
        return true;
    }
    return false;
}

bool FocusNavigator::keyUp(KeyCode key) {
    if (isNavigation(key)) {
        return true;
    }
    if (isPress(key)) {
        // Only the key that began the press ends it: with Enter held, tapping Space does not lift
        // the touch.
        if (key == heldKey_) {
            release();
        }
        return true;
    }
    return false;
}

void FocusNavigator::pointerUsed() {
    if (!shown_) {
        return;
    }
    shown_ = false;
    // The ring is hidden but not removed: its parent remembers the place to which the next key
    // returns.
    FocusRing::setShowing(false);
    if (Scene* scene = activeScene()) {
        if (FocusRing* ring = ringIn(scene)) {
            ring->setVisible(false);
        }
    }
}

void FocusNavigator::cancelHeld() {
    if (held_) {
        Director::getInstance()->queueTouch(TouchPhase::Cancelled, kTouchId, *held_);
        held_.reset();
    }
}

void FocusNavigator::move(KeyCode key) {
    Scene* scene = activeScene();
    if (scene == nullptr) {
        return;
    }
    const std::vector<Widget*> buttons = reachable(scene);
    if (buttons.empty()) {
        return;
    }
    Widget* current = ringOwner(scene);
    // A focus that a popup now covers is missing from the list, as is a null one; both give end().
    const auto at = std::find(buttons.begin(), buttons.end(), current);
    Widget* target = nullptr;
    if (!shown_ || at == buttons.end()) {
        // The first key shows where the focus is: where it was on this screen, else the first.
        target = at != buttons.end() ? current : buttons.front();
    } else {
        // Adding n before subtracting keeps the unsigned index from going below zero: of 4
        // buttons, BackTab at 0 gives (0 + 4 - 1) % 4 = 3, and Tab at 3 gives 0.
        const auto index = static_cast<std::size_t>(at - buttons.begin());
        const std::size_t n = buttons.size();
        switch (key) {
            case KeyCode::Tab:
                target = buttons[(index + 1) % n];
                break;
            case KeyCode::BackTab:
                target = buttons[(index + n - 1) % n];
                break;
            case KeyCode::Left:
                target = nearestToward(buttons, current, {-1.0f, 0.0f});
                break;
            case KeyCode::Right:
                target = nearestToward(buttons, current, {1.0f, 0.0f});
                break;
            case KeyCode::Up:
                target = nearestToward(buttons, current, {0.0f, 1.0f});
                break;
            case KeyCode::Down:
                target = nearestToward(buttons, current, {0.0f, -1.0f});
                break;
            default:
                break;
        }
        // Nothing lies that way, so the focus stays; the steps below still bring it into view and
        // refit the ring.
        if (target == nullptr) {
            target = current;
        }
    }
    shown_ = true;
    FocusRing::setShowing(true);
    scrollIntoView(target);
    putRingOn(scene, target);
    // A ring that stayed on its widget may still be hidden from pointerUsed.
    if (FocusRing* ring = ringIn(scene)) {
        ring->setVisible(true);
    }
}

bool FocusNavigator::press() {
    if (!shown_) {
        return false;
    }
    Scene* scene = activeScene();
    Widget* current = ringOwner(scene);
    if (current == nullptr) {
        return false;
    }
    // Checked again because the screen may have changed since the ring was placed, for example by
    // a popup over the button.
    const std::vector<Widget*> buttons = reachable(scene);
    if (std::find(buttons.begin(), buttons.end(), current) == buttons.end()) {
        return false;
    }
    const Vec2 point = worldCentre(current);
    Director::getInstance()->queueTouch(TouchPhase::Began, kTouchId, point);
    held_ = point;
    return true;
}

// Asks for no scene, so a press begun before a transition still gets its end during one.
void FocusNavigator::release() {
    if (held_) {
        // Lifted where it went down: the button may have moved, the finger has not.
        Director::getInstance()->queueTouch(TouchPhase::Ended, kTouchId, *held_);
        held_.reset();
    }
}

}  // namespace engine
