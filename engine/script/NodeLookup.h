// Finding nodes by name and touching them: what scripts and key bindings share.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Types.h"

namespace engine {

class Node;
class Scene;

// The first node named `name` in depth-first pre-order (a node before its children, children
// in draw order), the root included; nullptr when none.
Node* findNodeByName(Node* root, std::string_view name);

// Where a script or a bound key looks for nodes: the running scene, or during a transition
// the scene coming in.
Scene* sceneForLookup();

// The world (design) point at the centre of the node's content rectangle.
Vec2 worldCentre(const Node* node);

// Queues a touch down and up at `point` for the next tick.
void queueTap(Vec2 point, int touchId);

// The text a label shows (Text, BitmapText), nothing for other kinds.
std::optional<std::string> nodeText(const Node* node);

// One line per node, indented by depth: kind, name, tag, text, position, size, opacity,
// visible, enabled.
std::string dumpTree(const Node* root);

}  // namespace engine
