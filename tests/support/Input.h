// Input for tests: touches and keys queued on the Director, delivered by the next tick.
#pragma once

#include "engine/core/Events.h"
#include "engine/core/Types.h"

namespace engine {
class Node;
}

namespace engine::test {

// Queues one phase of touch `id` at a design point and ticks once.
void touch(TouchPhase phase, Vec2 location, int id = 0);

// Began then Ended at one point, a tick after each.
void tap(Vec2 location, int id = 0);

// The centre of a node's content rectangle in world coordinates.
Vec2 centreOf(const Node* node);

// A tap at the centre of the node (it goes through hit testing like a real one).
void tapNode(const Node* node, int id = 0);

// Began at `from`, Moved in steps (one per tick) for `seconds`, Ended at `to`.
void drag(Vec2 from, Vec2 to, float seconds, int id = 0);

// The mouse wheel turned by `steps` notches with the pointer at a design point; ticks once.
void wheel(Vec2 location, Vec2 steps);

// A key press and release, a tick after each.
void pressKey(KeyCode code);

// The back key (Escape).
inline void pressBack() {
    pressKey(KeyCode::Escape);
}

}  // namespace engine::test
