// What a drawing backend implements. The Director calls render() at the end of every tick
// while one is attached; headless runs attach none (or a recorder).
#pragma once

namespace engine {

class Scene;

class Renderer {
  public:
    virtual ~Renderer() = default;
    // `running` is the running scene, possibly a TransitionScene (Transition.h: drawn as its
    // grid of whole tiles of the two pictures), or nullptr.
    virtual void render(Scene* running) = 0;
};

}  // namespace engine
