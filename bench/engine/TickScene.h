// The scene the tick benchmarks fill: a fresh Director with the design view and an empty
// running scene. The Director is reset again when the benchmark's TickScene goes.
#pragma once

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/View.h"

namespace bench {

// Where node i of a benchmark sits: spread over the design area.
inline engine::Vec2 spotOf(int i) {
    return {static_cast<float>(i % 640), static_cast<float>(i % 1136)};
}

class TickScene {
  public:
    TickScene() {
        engine::Director::resetInstance();
        director_ = engine::Director::getInstance();
        director_->setView(engine::View::create(640, 1136));
        scene_ = engine::Scene::create();
        director_->runWithScene(scene_);
    }
    ~TickScene() { engine::Director::resetInstance(); }
    TickScene(const TickScene&) = delete;
    TickScene& operator=(const TickScene&) = delete;

    engine::Director* director() const { return director_; }
    engine::Scene* scene() const { return scene_; }

  private:
    engine::Director* director_;
    engine::Scene* scene_;
};

}  // namespace bench
