// The fixture of every engine-level test: a fresh Director with a headless 640 x 1136 view
// designed at 640 x 1136 (fixed width), the random engine seeded, the wall clock restored and
// everything torn down again afterwards.
#pragma once

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/ProgrammingError.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace engine::test {

// While alive, programming errors are recorded instead of asserting.
class ProgrammingErrorRecorder {
  public:
    ProgrammingErrorRecorder();
    ~ProgrammingErrorRecorder();
    ProgrammingErrorRecorder(const ProgrammingErrorRecorder&) = delete;
    ProgrammingErrorRecorder& operator=(const ProgrammingErrorRecorder&) = delete;

    const std::vector<std::string>& messages() const { return messages_; }
    std::size_t count() const { return messages_.size(); }
    void clear() { messages_.clear(); }

  private:
    std::vector<std::string> messages_;
    ProgrammingErrorHandler previous_;
};

class EngineTest : public ::testing::Test {
  protected:
    static constexpr float kFrameWidth = 640.0f;
    static constexpr float kFrameHeight = 1136.0f;
    static constexpr std::uint32_t kSeed = 12345;

    void SetUp() override;
    void TearDown() override;

    Director* director() const { return Director::getInstance(); }

    // Runs `scene` (a new empty one by default) as the first scene and ticks once so that it
    // is on stage.
    Scene* runScene(Scene* scene = nullptr);
};

// An EngineTest with a running scene that holds one plain node.
class NodeOnStageTest : public EngineTest {
  protected:
    void SetUp() override;

    Scene* scene = nullptr;
    Node* node = nullptr;
};

}  // namespace engine::test
