/*
 * Copies a node subtree by recursion. cloneNode() makes a new node of the same kind, copies the
 * common node and widget properties onto it, then clones the children into it. Kinds with state of
 * their own supply the new node through newCopy().
 */
#include "engine/ui/Clone.h"

#include <typeinfo>

#include "engine/core/Widget.h"
#include "engine/ui/ScrollView.h"

namespace engine {
namespace {

void copyNodeProperties(const Node& from, Node& to) {
    to.setName(from.getName());
    to.setTag(from.getTag());
    to.setUserObject(from.getUserObject());
    to.setAnchorPoint(from.getAnchorPoint());
    to.setPosition(from.getPosition());
    to.setContentSize(from.getContentSize());
    to.setScale(from.getScaleX(), from.getScaleY());
    to.setRotation(from.getRotation());
    to.setColor(from.getColor());
    to.setOpacity(from.getOpacity());
    to.setCascadeColorEnabled(from.isCascadeColorEnabled());
    to.setCascadeOpacityEnabled(from.isCascadeOpacityEnabled());
    to.setVisible(from.isVisible());
    to.setLocalZOrder(from.getLocalZOrder());
    // The widget flags are copied only when both sides are widgets; a plain node ends with the
    // properties above.
    const auto* fromWidget = dynamic_cast<const Widget*>(&from);
    auto* toWidget = dynamic_cast<Widget*>(&to);
    if (fromWidget != nullptr && toWidget != nullptr) {
        toWidget->setTouchEnabled(fromWidget->isTouchEnabled());
        toWidget->setEnabled(fromWidget->isEnabled());
        toWidget->setSwallowTouches(fromWidget->isSwallowTouches());
        toWidget->setInterceptsChildTouches(fromWidget->isInterceptingChildTouches());
    }
}

void cloneChildren(const Node& from, Node& to) {
    for (const Node* child : from.getChildren()) {
        if (Node* copy = cloneNode(child)) {
            // cloneNode() has already copied the z-order, so reading it from the copy gives the
            // original child's value.
            to.addChild(copy, copy->getLocalZOrder());
        }
    }
}

}  // namespace

Node* cloneNode(const Node* node) {
    if (node == nullptr) {
        return nullptr;
    }
    Node* copy = nullptr;
    if (const auto* cloneable = dynamic_cast<const Cloneable*>(node)) {
        copy = cloneable->newCopy();
        // The string is private to Cloneable and not part of newCopy()'s work, so it is carried
        // over here for every cloneable kind.
        dynamic_cast<Cloneable&>(*copy).setCustomProperty(cloneable->getCustomProperty());
    } else if (typeid(*node) == typeid(Node)) {
        // typeid compares the exact type, so a subclass that is not Cloneable is refused instead
        // of being reduced to a bare Node.
        copy = Node::create();
    } else if (typeid(*node) == typeid(Widget)) {
        copy = Widget::create();
    } else {
        return nullptr;
    }
    copyNodeProperties(*node, *copy);
    if (const auto* scroll = dynamic_cast<const ScrollView*>(node)) {
        // The inner container is part of the scroll view: copy its geometry, then the content.
        auto* scrollCopy = static_cast<ScrollView*>(copy);
        // This runs after the scroll view's own properties are set, so any change that sizing it
        // makes to the container is overwritten.
        copyNodeProperties(*scroll->getInnerContainer(), *scrollCopy->getInnerContainer());
        cloneChildren(*scroll->getInnerContainer(), *scrollCopy->getInnerContainer());
        return copy;
    }
    cloneChildren(*node, *copy);
    return copy;
}

}  // namespace engine
