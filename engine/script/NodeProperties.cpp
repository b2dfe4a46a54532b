/*
 * Reads properties of a node by name as text and compares such texts. One table maps each name to
 * a reader; isNodeProperty and readNodeProperty both search it, so a new entry is known to both at
 * once. Numbers with a fraction go through formatNumber, and propertyValueMatches turns texts back
 * into numbers where it can, so that rounding does not decide a comparison.
 */
#include "engine/script/NodeProperties.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>

#include "engine/core/DecimalParse.h"
#include "engine/core/Node.h"
#include "engine/core/Widget.h"
#include "engine/script/NodeLookup.h"
#include "engine/ui/ProgressTimer.h"

namespace engine {

namespace {

using Reader = std::function<std::optional<std::string>(const Node*)>;

std::string boolText(bool b) {
    return b ? "true" : "false";
}

const Widget* asWidget(const Node* node) {
    return dynamic_cast<const Widget*>(node);
}

struct Property {
    std::string_view name;
    Reader read;
};

// Built on the first call and shared from then on. A reader returns nothing when the node's kind
// lacks the property, such as "enabled" on a node that is not a Widget.
const std::vector<Property>& properties() {
    static const std::vector<Property> table = {
        {"exists", [](const Node*) { return std::optional<std::string>("true"); }},
        {"visible", [](const Node* n) { return std::optional(boolText(n->isVisible())); }},
        {"enabled",
         [](const Node* n) -> std::optional<std::string> {
             const Widget* w = asWidget(n);
             return w ? std::optional(boolText(w->isEnabled())) : std::nullopt;
         }},
        {"touchable",
         [](const Node* n) -> std::optional<std::string> {
             const Widget* w = asWidget(n);
             return w ? std::optional(boolText(w->isTouchable())) : std::nullopt;
         }},
        {"opacity", [](const Node* n) { return std::optional(std::to_string(n->getOpacity())); }},
        {"displayedOpacity",
         [](const Node* n) { return std::optional(std::to_string(n->getDisplayedOpacity())); }},
        {"text", [](const Node* n) { return nodeText(n); }},
        {"x", [](const Node* n) { return std::optional(formatNumber(n->getPositionX())); }},
        {"y", [](const Node* n) { return std::optional(formatNumber(n->getPositionY())); }},
        {"worldX", [](const Node* n) { return std::optional(formatNumber(worldCentre(n).x)); }},
        {"worldY", [](const Node* n) { return std::optional(formatNumber(worldCentre(n).y)); }},
        {"width",
         [](const Node* n) { return std::optional(formatNumber(n->getContentSize().width)); }},
        {"height",
         [](const Node* n) { return std::optional(formatNumber(n->getContentSize().height)); }},
        {"scaleX", [](const Node* n) { return std::optional(formatNumber(n->getScaleX())); }},
        {"scaleY", [](const Node* n) { return std::optional(formatNumber(n->getScaleY())); }},
        {"rotation", [](const Node* n) { return std::optional(formatNumber(n->getRotation())); }},
        {"tag", [](const Node* n) { return std::optional(std::to_string(n->getTag())); }},
        {"kind", [](const Node* n) { return std::optional<std::string>(n->kindName()); }},
        {"color",
         [](const Node* n) {
             const Color3B c = n->getColor();
             // Three decimal numbers without spaces, such as "255,128,0". An expected value must
             // be written the same way, since it is compared as text.
             return std::optional(std::to_string(c.r) + "," + std::to_string(c.g) + "," +
                                  std::to_string(c.b));
         }},
        {"children",
         [](const Node* n) { return std::optional(std::to_string(n->getChildrenCount())); }},
        {"percentage",
         [](const Node* n) -> std::optional<std::string> {
             const auto* timer = dynamic_cast<const ProgressTimer*>(n);
             return timer ? std::optional(formatNumber(timer->getPercentage())) : std::nullopt;
         }},
    };
    return table;
}

// The whole text must be a number: parsing has to stop exactly at its end, so "12px" gives
// nothing.
std::optional<double> asNumber(const std::string& text) {
    double v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = parseDecimal(text.data(), end, v);
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return v;
}

}  // namespace

bool isNodeProperty(std::string_view name) {
    for (const auto& p : properties()) {
        if (p.name == name) {
            return true;
        }
    }
    return false;
}

// Nothing means either an unknown name or a property this kind of node lacks; isNodeProperty tells
// the two apart. The node must not be null, as readers such as "visible" dereference it.
std::optional<std::string> readNodeProperty(const Node* node, std::string_view name) {
    for (const auto& p : properties()) {
        if (p.name == name) {
            return p.read(node);
        }
    }
    return std::nullopt;
}

bool propertyValueMatches(const std::string& actual, const std::string& expected) {
    const auto a = asNumber(actual);
    const auto e = asNumber(expected);
    // Numeric only if both sides are numbers: "0.333" matches "0.33", as they differ by 0.003.
    // Otherwise, as with "true" or a label's words, the texts must be equal.
    if (a && e) {
        return std::fabs(*a - *e) <= 0.01;
    }
    return actual == expected;
}

std::string formatNumber(float value) {
    // Values that would round to zero become plain zero first; -0.0004 would otherwise print as
    // "-0.000" and be trimmed to "-0".
    if (std::fabs(value) < 0.0005f) {
        value = 0.0f;  // no "-0"
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(value));
    std::string s = buf;
    // Trims 12.500 to "12.5". For 100.000 the loop stops at the point, which goes next, so the
    // zeros of "100" stay.
    while (!s.empty() && s.back() == '0') {
        s.pop_back();
    }
    if (!s.empty() && s.back() == '.') {
        s.pop_back();
    }
    return s;
}

}  // namespace engine
