/*
 * Creates autoreleased scenes and layers whose constructors take their content size from the
 * Director's visible size, and gives layers key handlers that do nothing until overridden.
 */
#include "engine/core/Scene.h"

#include "engine/core/Director.h"

namespace engine {
namespace {

Size visibleSize() {
    return Director::getInstance()->getVisibleSize();
}

}  // namespace

Scene* Scene::create() {
    return makeAutoreleased<Scene>();
}

Scene::Scene() {
    setContentSize(visibleSize());
}

Layer* Layer::create() {
    return makeAutoreleased<Layer>();
}

Layer::Layer() {
    setContentSize(visibleSize());
}

void Layer::onKeyPressed(KeyCode, Event*) {}
void Layer::onKeyReleased(KeyCode, Event*) {}

}  // namespace engine
