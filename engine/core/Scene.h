// Scene: the root of one screen's tree. Layer: a node that can receive keys.
#pragma once

#include "engine/core/Events.h"
#include "engine/core/Node.h"

namespace engine {

// A new scene takes the view's visible size as its content size (when a view is installed).
class Scene : public Node {
  public:
    static Scene* create();
    Scene();
    const char* kindName() const override { return "Scene"; }
};

// Sized like a scene. With keys enabled the layer gets every key press and release while its
// scene is the running one (see Events.h).
class Layer : public Node {
  public:
    static Layer* create();
    Layer();
    const char* kindName() const override { return "Layer"; }

    void setKeyboardEnabled(bool enabled) { keyboardEnabled_ = enabled; }
    bool isKeyboardEnabled() const { return keyboardEnabled_; }

    virtual void onKeyPressed(KeyCode code, Event* event);
    virtual void onKeyReleased(KeyCode code, Event* event);

  private:
    bool keyboardEnabled_ = false;
};

}  // namespace engine
