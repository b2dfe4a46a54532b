/*
 * Turns gestures into events queued on the shared Director and ticks it after each one, so an
 * event is delivered before the next is queued. Taps and drags all pass through touch(), while
 * wheel() and pressKey() queue their own kind. Each gesture therefore costs whole ticks of virtual
 * time.
 */
#include "tests/support/Input.h"

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "tests/support/VirtualTime.h"

#include <algorithm>
#include <cmath>

namespace engine::test {

void touch(TouchPhase phase, Vec2 location, int id) {
    Director::getInstance()->queueTouch(phase, id, location);
    tickFrames(1);
}

void tap(Vec2 location, int id) {
    touch(TouchPhase::Began, location, id);
    touch(TouchPhase::Ended, location, id);
}

Vec2 centreOf(const Node* node) {
    const Size& size = node->getContentSize();
    return node->convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
}

void tapNode(const Node* node, int id) {
    tap(centreOf(node), id);
}

void drag(Vec2 from, Vec2 to, float seconds, int id) {
    touch(TouchPhase::Began, from, id);
    // Zero seconds still gives one move; 0.5 s gives 30. The last step has t = 1, so the touch
    // reaches `to` before it ends there.
    const int steps = std::max(1, static_cast<int>(std::lround(seconds * 60.0f)));
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        touch(TouchPhase::Moved, from + (to - from) * t, id);
    }
    touch(TouchPhase::Ended, to, id);
}

void wheel(Vec2 location, Vec2 steps) {
    Director::getInstance()->queueScroll(location, steps);
    tickFrames(1);
}

void pressKey(KeyCode code) {
    Director* director = Director::getInstance();
    director->queueKey(code, false);
    tickFrames(1);
    director->queueKey(code, true);
    tickFrames(1);
}

}  // namespace engine::test
