// What a player would frown at on a screen, and the registry of the screens' resting states.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/backend/headless/PixelCapture.h"
#include "engine/core/Director.h"
#include "engine/core/Widget.h"
#include "engine/ui/BitmapText.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "progress/GUIColor.h"
#include "tests/screens/ScreenFixture.h"
#include "ui/Utilities.h"

namespace {

// Rounding of adapted sizes and of glyph boxes: a label may overhang by this much.
constexpr float kTolerance = 2.0f;
// In design units, and the check adds kTolerance to the measured side first, so a button 86 wide
// passes and one 85 wide is reported.
constexpr float kMinButtonSide = 88.0f;

// The rectangle is taken once, when the node is collected, so nothing may move the node while a
// Drawn is in use.
struct Drawn {
    engine::Node* node;
    engine::Rect rect;  // world, design units
};

// The node's own box starts at its local origin, and the transform adds the position and scale of
// the node and its ancestors. Rectangles of nodes at different depths can therefore be compared
// directly.
engine::Rect worldRect(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return node->getNodeToWorldTransform().applyToRect(
        engine::Rect(0.0f, 0.0f, size.width, size.height));
}

// The tolerance holds for each side separately: an inner rectangle reaching 2 units past the right
// edge still counts as inside, one reaching 2.5 past it does not.
bool inside(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.minX() >= outer.minX() - kTolerance && inner.maxX() <= outer.maxX() + kTolerance &&
           inner.minY() >= outer.minY() - kTolerance && inner.maxY() <= outer.maxY() + kTolerance;
}

// isVisible is asked of each node up to the root, because a node under a hidden parent may still
// have its own flag set. The opacity is asked only of the node itself. The node must not be null.
bool seenNode(const engine::Node* node) {
    for (const engine::Node* n = node; n != nullptr; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    return node->getDisplayedOpacity() > 0;
}

// The search starts at the parent, so a node is not its own ancestor.
bool isAncestor(const engine::Node* ancestor, const engine::Node* node) {
    for (const engine::Node* n = node->getParent(); n != nullptr; n = n->getParent()) {
        if (n == ancestor) {
            return true;
        }
    }
    return false;
}

// Only the nearest clip is returned; callers compare with that one and do not combine it with
// clips further out.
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
        // Grouping nodes of zero width or height are passed over, since no label could fit inside
        // them.
        if (size.width > 0.0f && size.height > 0.0f) {
            return n;
        }
    }
    return nullptr;
}

// Nodes in drawing order: ascending z among siblings, equal z in insertion order.
void walk(engine::Node* node, std::vector<engine::Node*>& out) {
    // A node goes in before its descendants, so a later index never belongs to an ancestor.
    out.push_back(node);
    // This is a copy, so sorting it leaves the node's own list of children as it was.
    std::vector<engine::Node*> children = node->getChildren();
    // The sort must be stable: callers take a higher index to mean drawn later, and a plain sort
    // could swap siblings of equal z.
    std::stable_sort(children.begin(), children.end(), [](engine::Node* a, engine::Node* b) {
        return a->getLocalZOrder() < b->getLocalZOrder();
    });
    for (engine::Node* child : children) {
        walk(child, out);
    }
}

// An empty result means either no label or a label with no text, and callers skip both alike.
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
    // Coordinates are rounded to whole units, so two edges that print the same may still differ by
    // a fraction.
    std::snprintf(text, sizeof text, "[%.0f,%.0f %.0fx%.0f]", r.minX(), r.minY(), r.size.width,
                  r.size.height);
    return text;
}

// A touchable widget counts only if it has a listener. Scroll views are left out, although they
// take touches too.
bool isButton(const engine::Node* node, const engine::Rect& window) {
    const auto* widget = dynamic_cast<const engine::Widget*>(node);
    if (widget == nullptr || !widget->isTouchable() || !widget->hasTouchEventListener() ||
        dynamic_cast<const engine::ScrollView*>(node) != nullptr) {
        return false;
    }
    // Backdrops and blockers that cover the screen are not buttons.
    const engine::Rect rect = worldRect(node);
    // On a 640 x 1136 window the limit is 436,224 square units: a 640 x 600 widget (384,000) is
    // still a button, a 640 x 700 one (448,000) is not.
    return rect.size.width * rect.size.height < 0.6f * window.size.width * window.size.height;
}

// The overlap of two rectangles; empty (no width or height) when they do not meet.
engine::Rect intersection(const engine::Rect& a, const engine::Rect& b) {
    const float x0 = std::max(a.minX(), b.minX());
    const float y0 = std::max(a.minY(), b.minY());
    const float x1 = std::min(a.maxX(), b.maxX());
    const float y1 = std::min(a.maxY(), b.maxY());
    // Without the clamp, separate rectangles would get a negative size: spans 0 to 10 and 20 to 30
    // give x0 = 20 and x1 = 10, hence width 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The largest difference of the three counts, not their sum: (10,20,30) against (12,50,30) gives
// 30.
int channelDifference(engine::Color3B a, engine::Color3B b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// Text from this drawn size up (design units) may be read at the lower ratio; nothing a player
// must read is drawn smaller.
constexpr float kLargeTextSize = 24.0f;
// Both sizes are 24 now but serve different checks. A label drawn 23.8 high passes the size check
// thanks to its tolerance, yet falls below kLargeTextSize and must reach the stricter ratio.
constexpr float kSmallestTextSize = 24.0f;
constexpr float kTextSizeTolerance = 0.25f;
constexpr double kSmallTextRatio = 4.5;
constexpr double kLargeTextRatio = 3.0;
// A pixel of a label differs from the picture without labels by more than this in a channel.
constexpr int kInkThreshold = 24;
// A backdrop colour under less than this share of a label's ink is an edge it straddles.
constexpr double kBackdropShare = 0.1;

// Whether the label order[index] lies beneath a blocker (a backdrop that swallows every touch
// over most of the window): inactive while it is up, dimmed on purpose, not there to be read.
bool underBlocker(const std::vector<engine::Node*>& order, std::size_t index,
                  const engine::Rect& window) {
    const engine::Node* node = order[index];
    // The middle of what shows of it: a label of a list may stand half out of the window.
    engine::Rect rect = intersection(worldRect(node), window);
    // The part cut off by the clip must not shift the centre, or the point tested could lie where
    // nothing of the label is drawn.
    if (const engine::Node* clip = clippingAncestor(node)) {
        rect = intersection(rect, worldRect(clip));
    }
    const engine::Vec2 centre(rect.midX(), rect.midY());
    // Only nodes later in the drawing order can lie on top of the label, so the search starts just
    // after it.
    for (std::size_t j = index + 1; j < order.size(); ++j) {
        auto* widget = dynamic_cast<engine::Widget*>(order[j]);
        // A button drawn over the label does not excuse it, so buttons are passed over here like
        // hidden nodes and widgets that let touches through.
        if (widget == nullptr || !seenNode(widget) || !widget->isTouchable() ||
            !widget->isSwallowTouches() || isAncestor(widget, node) || isButton(widget, window)) {
            continue;
        }
        // Only the centre decides: a label whose edge alone is covered is still held to be
        // readable text.
        if (worldRect(widget).containsPoint(centre)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Multiplies the vertical scales from the label up to the root, since any of them shrinks the
// letters. A font size of 30 with a label scale of 1.2 under a parent scaled 0.5 gives 18.
float drawnTextSize(const engine::Node* label) {
    float scale = 1.0f;
    for (const engine::Node* n = label; n != nullptr; n = n->getParent()) {
        scale *= n->getScaleY();
    }
    if (const auto* text = dynamic_cast<const engine::Text*>(label)) {
        return text->getFontSize() * scale;
    }
    if (const auto* bitmap = dynamic_cast<const engine::BitmapText*>(label)) {
        return bitmap->getLineHeight() * scale;
    }
    return 0.0f;
}

// Works from the node tree alone, without drawing. One pass over the drawing order checks the
// labels and gathers the widgets that swallow touches; these are then narrowed to reachable
// buttons, which are measured and compared in pairs.
std::vector<std::string> playerViewProblems(engine::Node* root) {
    std::vector<std::string> problems;
    if (root == nullptr) {
        // A missing screen is itself a problem, because an empty list would let the caller's loop
        // pass without a failure.
        return {"no screen"};
    }
    engine::Director* director = engine::Director::getInstance();
    const engine::Rect window(director->getVisibleOrigin(), director->getVisibleSize());
    // Capped at 1, so a larger screen ratio never raises the height asked of a button. At 0.85 the
    // minimum height is 74.8, while the width stays at 88.
    const float ratio = std::min(1.0f, Utilities::designToRealScaleRatio);

    std::vector<engine::Node*> order;
    walk(root, order);

    std::vector<Drawn> touchable;  // every widget a touch can reach, in drawing order
    for (std::size_t i = 0; i < order.size(); ++i) {
        engine::Node* node = order[i];
        if (!seenNode(node)) {
            continue;
        }
        const engine::Rect rect = worldRect(node);
        if (auto* widget = dynamic_cast<engine::Widget*>(node);
            widget != nullptr && widget->isTouchable() && widget->isSwallowTouches()) {
            // Scroll views and backdrops are kept here too: they are not buttons, but they can
            // cover one in the search below.
            touchable.push_back({node, rect});
        }
        if (labelText(node).empty()) {
            continue;
        }
        const engine::Node* clip = clippingAncestor(node);
        if (clip != nullptr && !rect.intersectsRect(worldRect(clip))) {
            continue;  // scrolled out of view
        }
        // This holds for labels in a scrolled list as well, because the frame is a parent and
        // moves along with the label.
        if (const engine::Node* frame = frameOf(node);
            frame != nullptr && !inside(rect, worldRect(frame))) {
            problems.push_back("label " + describe(node) + " " + describeRect(rect) +
                               " leaves its parent " + describe(frame) + " " +
                               describeRect(worldRect(frame)));
        }
        // A label under a clip may run past the window, as a row scrolled half into view does, so
        // only unclipped labels are tested.
        if (clip == nullptr && !inside(rect, window)) {
            problems.push_back("label " + describe(node) + " " + describeRect(rect) +
                               " leaves the window " + describeRect(window));
        }
        // A label 23.75 high just passes (23.75 + 0.25 = 24) and one 23.7 high does not. The
        // blocker test comes last because it searches the rest of the drawing order.
        if (const float size = drawnTextSize(node);
            size + kTextSizeTolerance < kSmallestTextSize && !underBlocker(order, i, window)) {
            char line[160];
            std::snprintf(line, sizeof line, " (\"%s\") is drawn %.1f units high, under %.0f",
                          labelText(node).c_str(), size, kSmallestTextSize);
            problems.push_back("label " + describe(node) + line);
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
        // Later entries are drawn above the candidate, so earlier ones need no look.
        for (std::size_t j = i + 1; j < touchable.size() && !covered; ++j) {
            const Drawn& above = touchable[j];
            // A widget inside the button, such as a touchable part of its face, does not count as
            // covering it.
            covered = !isAncestor(candidate.node, above.node) && above.rect.containsPoint(centre);
        }
        if (!covered) {
            // Covered buttons are dropped altogether, so those beneath a dialog's backdrop are
            // neither measured nor tested for overlap.
            buttons.push_back(candidate);
        }
    }
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const engine::Rect& r = buttons[i].rect;
        if (r.size.width + kTolerance < kMinButtonSide ||
            r.size.height + kTolerance < kMinButtonSide * ratio) {
            problems.push_back("button " + describe(buttons[i].node) + " " + describeRect(r) +
                               " is smaller than 88 x 88");
        }
        // Starting at i + 1 compares each pair once and never a button with itself.
        for (std::size_t j = i + 1; j < buttons.size(); ++j) {
            // A button placed inside another overlaps it by design, so such pairs are left out.
            if (isAncestor(buttons[i].node, buttons[j].node) ||
                isAncestor(buttons[j].node, buttons[i].node)) {
                continue;
            }
            const engine::Rect& o = buttons[j].rect;
            // One rectangle is shrunk on all sides so that neighbours may touch or overlap
            // slightly. If r ends at x = 100 and o starts at 99, the shrunk one starts at 101 and
            // they do not meet; from 97 it starts at 99 and they do.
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

// Compares two pictures of the whole running scene, while the labels come from root only. The
// labels are hidden for the second picture and shown again before the pixels are judged, so the
// tree ends as it began.
std::vector<std::string> contrastProblems(engine::Node* root) {
    if (root == nullptr) {
        return {"no screen"};
    }
    engine::PixelCapture capture;
    // Reported as a problem, so that a run unable to draw fails instead of passing with nothing
    // compared.
    if (!capture.ready()) {
        return {"nothing can be drawn"};
    }
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    std::vector<engine::Node*> order;
    walk(root, order);
    const engine::Rect window(engine::Director::getInstance()->getVisibleOrigin(),
                              engine::Director::getInstance()->getVisibleSize());
    std::vector<engine::Node*> labels;
    std::vector<engine::Node*> inactive;
    for (std::size_t i = 0; i < order.size(); ++i) {
        engine::Node* node = order[i];
        if (!seenNode(node) || labelText(node).empty()) {
            continue;
        }
        // Labels beneath a blocker are not judged, but they are hidden with the others so that
        // their letters do not become part of another label's backdrop.
        const bool blocked = underBlocker(order, i, window);
        (blocked ? inactive : labels).push_back(node);
    }
    // The screen as drawn, then the same without its labels: what lies behind each letter.
    capture.draw(scene);
    // The first picture is copied row by row, with pixel (x, y) at y * width + x, because after
    // the second draw the capture is read for the picture without labels.
    const std::vector<engine::Color3B> drawn = [&] {
        std::vector<engine::Color3B> out;
        out.reserve(static_cast<std::size_t>(capture.width()) * capture.height());
        for (int y = 0; y < capture.height(); ++y) {
            for (int x = 0; x < capture.width(); ++x) {
                out.push_back(capture.pixel(x, y));
            }
        }
        return out;
    }();
    for (const std::vector<engine::Node*>* group : {&labels, &inactive}) {
        for (engine::Node* label : *group) {
            label->setVisible(false);
        }
    }
    capture.draw(scene);
    for (const std::vector<engine::Node*>* group : {&labels, &inactive}) {
        for (engine::Node* label : *group) {
            // Each label here passed seenNode, so its own flag was set before; setting it again
            // restores the earlier state exactly.
            label->setVisible(true);
        }
    }

    std::vector<std::string> problems;
    for (engine::Node* label : labels) {
        engine::Rect rect = worldRect(label);
        if (const engine::Node* clip = clippingAncestor(label)) {
            rect = intersection(rect, worldRect(clip));
            if (rect.size.width <= 0.0f || rect.size.height <= 0.0f) {
                continue;  // scrolled out of view
            }
        }
        // World y grows upwards and pixel rows grow downwards, so the first corner is the top left
        // (minX, maxY) and the second the bottom right.
        const engine::Vec2 a = capture.toPixel({rect.minX(), rect.maxY()});
        const engine::Vec2 b = capture.toPixel({rect.maxX(), rect.minY()});
        // Rounding outwards keeps the pixels the label covers only partly. Clamping to the picture
        // keeps the indices valid, and a label wholly outside it gives an empty loop.
        const int px0 = std::max(0, static_cast<int>(std::floor(a.x)));
        const int py0 = std::max(0, static_cast<int>(std::floor(a.y)));
        const int px1 = std::min(capture.width(), static_cast<int>(std::ceil(b.x)));
        const int py1 = std::min(capture.height(), static_cast<int>(std::ceil(b.y)));

        // The ink by the colour behind it: each backdrop's best contrast is what its letters'
        // cores reach (their edges blend into it).
        struct Backdrop {
            // The colour of the first pixel put in this group; it stays fixed, so the group does
            // not drift as similar colours join.
            engine::Color3B colour;
            int ink = 0;
            double best = 1.0;
            engine::Color3B bestInk;
        };
        std::vector<Backdrop> backdrops;
        int ink = 0;
        for (int y = py0; y < py1; ++y) {
            for (int x = px0; x < px1; ++x) {
                const engine::Color3B with =
                    drawn[static_cast<std::size_t>(y) * capture.width() + x];
                const engine::Color3B without = capture.pixel(x, y);
                if (channelDifference(with, without) <= kInkThreshold) {
                    continue;
                }
                ++ink;
                // Backdrops within 8 in each channel share a group, and the first match wins. With
                // a group at (100,100,100), a pixel of (108,100,100) joins it and one of
                // (109,100,100) starts another.
                auto it = std::find_if(backdrops.begin(), backdrops.end(), [&](const Backdrop& d) {
                    return channelDifference(d.colour, without) <= 8;
                });
                if (it == backdrops.end()) {
                    // The new group starts with no ink, because the increment below counts this
                    // pixel too.
                    backdrops.push_back({without, 0, 1.0, with});
                    // push_back may move the vector's storage, so the iterator has to be taken
                    // afresh.
                    it = backdrops.end() - 1;
                }
                ++it->ink;
                const double ratio = GUIColorTheme::contrastRatio(with, without);
                if (ratio > it->best) {
                    it->best = ratio;
                    it->bestInk = with;
                }
            }
        }
        const float size = drawnTextSize(label);
        // There is no tolerance here: 24.0 units need 3:1 and 23.9 units need 4.5:1.
        const double bar = size >= kLargeTextSize ? kLargeTextRatio : kSmallTextRatio;
        for (const Backdrop& backdrop : backdrops) {
            // With 400 pixels of ink, a backdrop behind fewer than 40 of them is ignored. Each
            // remaining backdrop is judged alone, so one label can give several lines.
            if (backdrop.ink < kBackdropShare * ink || backdrop.best >= bar) {
                continue;
            }
            char line[200];
            std::snprintf(line, sizeof line,
                          " (%.0f units, \"%s\") reads %.2f:1 (%d,%d,%d on %d,%d,%d), under %.1f:1",
                          size, labelText(label).c_str(), backdrop.best, backdrop.bestInk.r,
                          backdrop.bestInk.g, backdrop.bestInk.b, backdrop.colour.r,
                          backdrop.colour.g, backdrop.colour.b, bar);
            problems.push_back("label " + describe(label) + line);
        }
    }
    return problems;
}

namespace {

// The vector is built on the first call. Registrations run during static initialisation, whose
// order between source files is not fixed, so a plain global might not exist yet when the first
// one arrives.
std::vector<ScreenStates>& registry() {
    static std::vector<ScreenStates> states;
    return states;
}

}  // namespace

// The result is always true and serves only to let a file register through the initialiser of a
// constant. Registering a screen twice keeps both entries.
bool registerRestingStates(ScreenStates states) {
    registry().push_back(std::move(states));
    return true;
}

// The order of entries depends on the order in which the files were initialised, so callers search
// by screen name.
const std::vector<ScreenStates>& restingStates() {
    return registry();
}
