// Copies of node subtrees (the level browser clones pages and entries from a template).
#pragma once

#include <string>
#include <utility>

namespace engine {

class Node;

// Every node kind of engine/ui implements this. It also carries the layout's custom-property
// string of the node (the game attaches its own object for it through the loader's hook).
class Cloneable {
  public:
    virtual ~Cloneable() = default;

    const std::string& getCustomProperty() const { return customProperty_; }
    void setCustomProperty(std::string text) { customProperty_ = std::move(text); }

  protected:
    // A new node of the same kind (autoreleased) holding this node's kind-specific state;
    // cloneNode() copies what every node and widget has, and the children.
    virtual Node* newCopy() const = 0;

  private:
    friend Node* cloneNode(const Node* node);
    std::string customProperty_;
};

// A copy of node and its whole subtree, autoreleased: every property of Node (name, tag,
// geometry, colour, opacity, cascading, visibility, z-order; the user object is shared, not
// copied) and of Widget (touch-enabled, enabled, swallowing, intercepting), the kind's own
// properties, the custom-property string and the children in order. Not copied: running
// actions and timers, touch handlers and listeners. Children of kinds that cannot be cloned
// (game subclasses) are left out. nullptr for such a node itself or for nullptr.
Node* cloneNode(const Node* node);

// The same, typed: nullptr when node is nullptr or not clonable.
template <class T>
T* cloneOf(const T* node) {
    return static_cast<T*>(cloneNode(node));
}

}  // namespace engine
