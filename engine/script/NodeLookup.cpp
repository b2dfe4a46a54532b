/*
 * Walks the node tree to find a node, work out where to touch it or print it as text. To tap by
 * name, a caller takes the root from sceneForLookup, passes it to findNodeByName and gives the
 * result to worldCentre for the point to queue. The pointers returned are plain and carry no
 * ownership, so they are good only while the tree keeps the node. dumpTree unwraps a transition by
 * itself, so it can be given the running scene directly.
 */
#include "engine/script/NodeLookup.h"

#include "engine/core/Director.h"
#include "engine/core/Transition.h"
#include "engine/core/Widget.h"
#include "engine/script/NodeProperties.h"
#include "engine/ui/BitmapText.h"
#include "engine/ui/Text.h"

namespace engine {

Node* findNodeByName(Node* root, std::string_view name) {
    if (root == nullptr) {
        return nullptr;
    }
    // Visibility is not looked at: a hidden node matches too, and masks a later visible one of the
    // same name.
    if (root->getName() == name) {
        return root;
    }
    for (Node* child : root->getChildren()) {
        if (Node* found = findNodeByName(child, name)) {
            return found;
        }
    }
    return nullptr;
}

Scene* sceneForLookup() {
    Scene* running = Director::getInstance()->getRunningScene();
    // With no running scene the cast yields null and null is returned, which findNodeByName
    // accepts as a root.
    if (auto* transition = dynamic_cast<TransitionScene*>(running)) {
        return transition->getInScene();
    }
    return running;
}

Vec2 worldCentre(const Node* node) {
    const Size size = node->getContentSize();
    // The centre is first taken in the node's own space, (50, 20) for a 100 by 40 node, then
    // converted because touches are queued in world space.
    return node->convertToWorldSpace({size.width / 2, size.height / 2});
}

void queueTap(Vec2 point, int touchId) {
    Director* director = Director::getInstance();
    // Both phases carry the same id and Began goes first, so they form one complete touch.
    director->queueTouch(TouchPhase::Began, touchId, point);
    director->queueTouch(TouchPhase::Ended, touchId, point);
}

std::optional<std::string> nodeText(const Node* node) {
    if (const auto* text = dynamic_cast<const Text*>(node)) {
        return text->getString();
    }
    if (const auto* label = dynamic_cast<const BitmapText*>(node)) {
        return label->getString();
    }
    return std::nullopt;
}

namespace {

// Texts are quoted with newlines and quotes escaped, so one node stays one line.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '"' || c == '\\') {
            // Escaping the backslash too keeps a real newline, printed as \n, apart from a typed
            // backslash and n, printed as \\n.
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

void dumpNode(const Node* node, int depth, std::string& out) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += node->kindName();
    out += ' ';
    out += quoted(node->getName());
    if (node->getTag() != Node::kInvalidTag) {
        out += " tag=" + std::to_string(node->getTag());
    }
    // A label with an empty string still prints text="", while a node that is no label prints no
    // text field.
    if (const auto text = nodeText(node)) {
        out += " text=" + quoted(*text);
    }
    out += " pos=(" + formatNumber(node->getPositionX()) + "," +
           formatNumber(node->getPositionY()) + ")";
    out += " size=(" + formatNumber(node->getContentSize().width) + "," +
           formatNumber(node->getContentSize().height) + ")";
    out += " opacity=" + std::to_string(node->getOpacity());
    out += node->isVisible() ? " visible=true" : " visible=false";
    if (const auto* widget = dynamic_cast<const Widget*>(node)) {
        out += widget->isEnabled() ? " enabled=true" : " enabled=false";
    }
    out += '\n';
    for (const Node* child : node->getChildren()) {
        dumpNode(child, depth + 1, out);
    }
}

}  // namespace

std::string dumpTree(const Node* root) {
    std::string out;
    if (root == nullptr) {
        return "(no running scene)\n";
    }
    if (const auto* transition = dynamic_cast<const TransitionScene*>(root)) {
        out += std::string(transition->kindName()) + " (in transition)\n";
        // Only the incoming scene is listed, one level below the transition's line; the outgoing
        // one is left out.
        if (transition->getInScene() != nullptr) {
            dumpNode(transition->getInScene(), 1, out);
        }
        return out;
    }
    dumpNode(root, 0, out);
    return out;
}

}  // namespace engine
