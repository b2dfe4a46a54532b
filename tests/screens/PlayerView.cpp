// What a player would frown at on a screen, and the registry of the screens' resting states.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Widget.h"
#include "engine/ui/BitmapText.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "tests/screens/ScreenFixture.h"
#include "ui/Utilities.h"

namespace {

// Rounding of adapted sizes and of glyph boxes: a label may overhang by this much.
constexpr float kTolerance = 2.0f;
// Both sides are measured against this, in design units. The 2-unit tolerance lets a width of 86
// pass, and the height limit is scaled down further by the screen ratio where it is used.
constexpr float kMinButtonSide = 88.0f;

// Keeps a node with the world rectangle worked out during the walk, so the pairwise button checks
// compare plain rectangles and do not repeat the transforms.
struct Drawn {
    engine::Node* node;
    engine::Rect rect;  // world, design units
};

// The box is taken in the node's own space, from 0,0 to its content size, and the transform then
// brings in position and scale. That makes rectangles from different parents comparable.
engine::Rect worldRect(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return node->getNodeToWorldTransform().applyToRect(
        engine::Rect(0.0f, 0.0f, size.width, size.height));
}

bool inside(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.minX() >= outer.minX() - kTolerance && inner.maxX() <= outer.maxX() + kTolerance &&
           inner.minY() >= outer.minY() - kTolerance && inner.maxY() <= outer.maxY() + kTolerance;
}

// Visibility has to be asked of every ancestor, because a hidden parent leaves the child's own
// flag set. Opacity is one read of the displayed value on the node itself. The node must not be
// null.
bool seenNode(const engine::Node* node) {
    for (const engine::Node* n = node; n != nullptr; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    return node->getDisplayedOpacity() > 0;
}

// Strict: the search starts at the parent, so a node is not its own ancestor.
bool isAncestor(const engine::Node* ancestor, const engine::Node* node) {
    for (const engine::Node* n = node->getParent(); n != nullptr; n = n->getParent()) {
        if (n == ancestor) {
            return true;
        }
    }
    return false;
}

const engine::Node* clippingAncestor(const engine::Node* node) {
    for (const engine::Node* n = node->getParent(); n != nullptr; n = n->getParent()) {
        if (n->isClippingChildren()) {
            return n;
        }
    }
    return nullptr;
}

// The nearest ancestor with an area: what a label must stay inside.
const engine::Node* frameOf(const engine::Node* node) {
    for (const engine::Node* n = node->getParent(); n != nullptr; n = n->getParent()) {
        const engine::Size size = n->getContentSize();
        // Nodes without an area are passed over. A label under a zero-sized grouping node would
        // otherwise always be reported as leaving it.
        if (size.width > 0.0f && size.height > 0.0f) {
            return n;
        }
    }
    return nullptr;
}

// Nodes in drawing order: ascending z among siblings, equal z in insertion order.
void walk(engine::Node* node, std::vector<engine::Node*>& out) {
    out.push_back(node);
    // The sort works on a copy, so the tree keeps its own child order. It has to be stable, since
    // a swap of two equal z values would change which of two overlapping widgets counts as the
    // upper one.
    std::vector<engine::Node*> children = node->getChildren();
    std::stable_sort(children.begin(), children.end(), [](engine::Node* a, engine::Node* b) {
        return a->getLocalZOrder() < b->getLocalZOrder();
    });
    for (engine::Node* child : children) {
        walk(child, out);
    }
}

// An empty result means either that the node is no label or that the label has no text. The caller
// skips both alike, as neither has anything to overhang.
std::string labelText(const engine::Node* node) {
    if (const auto* text = dynamic_cast<const engine::Text*>(node)) {
        return text->getString();
    }
    if (const auto* bitmap = dynamic_cast<const engine::BitmapText*>(node)) {
        return bitmap->getString();
    }
    return {};
}

std::string describe(const engine::Node* node) {
    const std::string name = node->getName().empty() ? std::string("(unnamed)") : node->getName();
    return std::string(node->kindName()) + " \"" + name + "\"";
}

std::string describeRect(const engine::Rect& r) {
    char text[96];
    // Rounds to whole units, so a button at 10,20 reads "[10,20 88x90]". snprintf cuts text that
    // would not fit the buffer.
    std::snprintf(text, sizeof text, "[%.0f,%.0f %.0fx%.0f]", r.minX(), r.minY(), r.size.width,
                  r.size.height);
    return text;
}

bool isButton(const engine::Node* node, const engine::Rect& window) {
    const auto* widget = dynamic_cast<const engine::Widget*>(node);
    // A scroll view takes touches for dragging, so it is ruled out even when it has a listener.
    if (widget == nullptr || !widget->isTouchable() || !widget->hasTouchEventListener() ||
        dynamic_cast<const engine::ScrollView*>(node) != nullptr) {
        return false;
    }
    // Backdrops and blockers that cover the screen are not buttons.
    const engine::Rect rect = worldRect(node);
    // The limit is on area, not on either side. In a 640 x 1136 window it is about 436,000 square
    // units, so a 640 x 700 panel is taken for a backdrop and a 640 x 100 bar is still a button.
    return rect.size.width * rect.size.height < 0.6f * window.size.width * window.size.height;
}

}  // namespace

std::vector<std::string> playerViewProblems(engine::Node* root) {
    std::vector<std::string> problems;
    if (root == nullptr) {
        return {"no screen"};
    }
    engine::Director* director = engine::Director::getInstance();
    const engine::Rect window(director->getVisibleOrigin(), director->getVisibleSize());
    // Capped at 1, so the ratio can only relax the minimum height and a larger value does not
    // demand taller buttons.
    const float ratio = std::min(1.0f, Utilities::designToRealScaleRatio);

    std::vector<engine::Node*> order;
    walk(root, order);

    std::vector<Drawn> touchable;  // every widget a touch can reach, in drawing order
    for (engine::Node* node : order) {
        if (!seenNode(node)) {
            continue;
        }
        const engine::Rect rect = worldRect(node);
        // Recorded ahead of the label checks, whose continue statements would drop every widget
        // that carries no text. Widgets that do not swallow touches are left out, because a touch
        // goes on to what lies below them.
        if (auto* widget = dynamic_cast<engine::Widget*>(node);
            widget != nullptr && widget->isTouchable() && widget->isSwallowTouches()) {
            touchable.push_back({node, rect});
        }
        if (labelText(node).empty()) {
            continue;
        }
        const engine::Node* clip = clippingAncestor(node);
        if (clip != nullptr && !rect.intersectsRect(worldRect(clip))) {
            continue;  // scrolled out of view
        }
        if (const engine::Node* frame = frameOf(node);
            frame != nullptr && !inside(rect, worldRect(frame))) {
            problems.push_back("label " + describe(node) + " " + describeRect(rect) +
                               " leaves its parent " + describe(frame) + " " +
                               describeRect(worldRect(frame)));
        }
        // A label in a clipping view may run past the window while it is partly scrolled out, so
        // only unclipped labels are held to the window.
        if (clip == nullptr && !inside(rect, window)) {
            problems.push_back("label " + describe(node) + " " + describeRect(rect) +
                               " leaves the window " + describeRect(window));
        }
    }

    // A button a touch at its centre reaches: nothing swallowing above it covers that point.
    std::vector<Drawn> buttons;
    for (std::size_t i = 0; i < touchable.size(); ++i) {
        const Drawn& candidate = touchable[i];
        if (!isButton(candidate.node, window)) {
            continue;
        }
        const engine::Vec2 centre(candidate.rect.midX(), candidate.rect.midY());
        bool covered = false;
        // Only later entries are drawn above the candidate, so the search starts after it. Its own
        // descendants are part of it and do not cover it. Full-screen blockers are in this list
        // although they are no buttons, which is how an open popup takes the buttons behind it out
        // of the checks.
        for (std::size_t j = i + 1; j < touchable.size() && !covered; ++j) {
            const Drawn& above = touchable[j];
            covered = !isAncestor(candidate.node, above.node) && above.rect.containsPoint(centre);
        }
        if (!covered) {
            buttons.push_back(candidate);
        }
    }
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const engine::Rect& r = buttons[i].rect;
        // Only the height follows the ratio. At a ratio of 0.8 the least height is 70.4, or 68.4
        // with the tolerance, while the width must still reach 86.
        if (r.size.width + kTolerance < kMinButtonSide ||
            r.size.height + kTolerance < kMinButtonSide * ratio) {
            problems.push_back("button " + describe(buttons[i].node) + " " + describeRect(r) +
                               " is smaller than 88 x 88");
        }
        for (std::size_t j = i + 1; j < buttons.size(); ++j) {
            // A button nested in another overlaps it by design.
            if (isAncestor(buttons[i].node, buttons[j].node) ||
                isAncestor(buttons[j].node, buttons[i].node)) {
                continue;
            }
            const engine::Rect& o = buttons[j].rect;
            // One rectangle is shrunk by the tolerance on each side, so buttons that touch or
            // barely overlap pass. If one spans x 0 to 100 and the next 99 to 199, the shrunk one
            // starts at 101 and they do not meet.
            const engine::Rect shrunk(o.minX() + kTolerance, o.minY() + kTolerance,
                                      o.size.width - 2 * kTolerance,
                                      o.size.height - 2 * kTolerance);
            if (r.intersectsRect(shrunk)) {
                problems.push_back("buttons " + describe(buttons[i].node) + " " + describeRect(r) +
                                   " and " + describe(buttons[j].node) + " " + describeRect(o) +
                                   " overlap");
            }
        }
    }
    return problems;
}

namespace {

std::vector<ScreenStates>& registry() {
    // A function-local static is built on the first call. Registrations run during static
    // initialisation, whose order between source files is not fixed, and a plain global might not
    // exist yet.
    static std::vector<ScreenStates> states;
    return states;
}

}  // namespace

bool registerRestingStates(ScreenStates states) {
    // The constant result exists so that a namespace-scope bool can be initialised with the call,
    // which is what makes the registration run before main.
    registry().push_back(std::move(states));
    return true;
}

const std::vector<ScreenStates>& restingStates() {
    return registry();
}
