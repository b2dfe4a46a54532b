// The card that tells the player an achievement was just unlocked: its picture, "Achievement
// unlocked" and its title, at the top of the screen over everything. It fades in, stays long
// enough to read and fades out; several follow one another.
#pragma once

#include <vector>

#include "progress/Achievements.h"

namespace engine {
class Node;
}

namespace AchievementToast {

// The name of each card's node, for tests and scripts.
constexpr const char* kNodeName = "AchievementToast";
constexpr float kShownSeconds = 3.0f;

// Cards for the unlocks waiting for one (Achievements::takeToasts), over `parent`.
void showPending(engine::Node* parent);

}  // namespace AchievementToast
