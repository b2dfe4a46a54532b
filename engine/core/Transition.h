// Scene transitions: timed scenes that show an outgoing scene giving way to an incoming one.
//
// A transition wraps the scene to show (the incoming one) and is pushed or shown in its place
// (Director::pushScene, popSceneShowing). When it starts the outgoing scene gets
// onExitTransitionDidStart and the incoming one onEnter; when it ends the outgoing one gets
// onExit and the incoming one onEnterTransitionDidFinish, and the incoming scene becomes the
// running one. While it runs both scenes keep their actions and timers going and touches and
// keys are ignored.
//
// Renderers draw it as a grid of tiles over the view: the picture of the incoming scene, and
// over each tile the same tile of the outgoing scene's picture at getOutTileOpacity. A tile
// is a whole piece of each picture, never moved or scaled, so the two screens stay readable
// while one gives way to the other.
#pragma once

#include "engine/core/Scene.h"

#include <cstdint>

namespace engine {

class TransitionScene : public Scene {
  public:
    const char* kindName() const override { return "TransitionScene"; }

    Scene* getInScene() const { return inScene_.get(); }
    // nullptr before the transition starts, or when nothing was running.
    Scene* getOutScene() const { return outScene_.get(); }
    float getDuration() const { return duration_; }
    // 0 at the start, 1 at the end.
    float getProgress() const;
    bool isFinished() const { return finished_; }

    // The grid the frame is cut into; column 0 is the left, row 0 the bottom.
    virtual int getGridColumns() const { return 1; }
    virtual int getGridRows() const { return 1; }
    // How much of outgoing tile (column, row) shows over the incoming one now: 1 whole, 0 gone.
    virtual float getOutTileOpacity(int column, int row) const = 0;

  protected:
    TransitionScene(float duration, Scene* inScene);

  private:
    friend class Director;  // NOLINT(cppcoreguidelines-virtual-class-destructor): a singleton
    // Director side: start over `out`, advance, and end in two halves (the outgoing scene
    // leaves, then the incoming one finishes entering), delivering the stage events.
    void begin(Scene* out);
    void advance(float dt);
    bool reachedEnd() const;
    void finishOut();
    void finishIn();

    RefPtr<Scene> inScene_;
    RefPtr<Scene> outScene_;
    float duration_;
    double elapsed_ = 0.0;
    bool finished_ = false;
};

// The outgoing scene gives way to the incoming one tile by tile, each tile whole until it goes,
// starting at the top-right corner and sweeping to the bottom-left. The grid has kRows rows and as
// many columns as keep the tiles about square on the view.
class TransitionFadeTR : public TransitionScene {
  public:
    static constexpr int kRows = 12;

    static TransitionFadeTR* create(float duration, Scene* inScene);
    TransitionFadeTR(float duration, Scene* inScene);
    const char* kindName() const override { return "TransitionFadeTR"; }

    int getGridColumns() const override { return columns_; }
    int getGridRows() const override { return kRows; }
    float getOutTileOpacity(int column, int row) const override;
    // The opacity of outgoing tile (column, row) at progress p: 1 (whole) until the tile
    // goes, then 0. Top-right tiles go first; every tile is whole at p = 0 and gone at p = 1.
    static float outTileOpacity(int column, int row, int columns, int rows, float progress);
    static bool isOutTileVisible(int column, int row, int columns, int rows, float progress) {
        return outTileOpacity(column, row, columns, rows, progress) > 0.0f;
    }
    // Columns for a view of the given aspect (width / height).
    static int columnsForAspect(float aspect);

  private:
    int columns_;
};

// The outgoing scene fades out over the incoming one.
class TransitionCrossFade : public TransitionScene {
  public:
    static TransitionCrossFade* create(float duration, Scene* inScene);
    TransitionCrossFade(float duration, Scene* inScene) : TransitionScene(duration, inScene) {}
    const char* kindName() const override { return "TransitionCrossFade"; }

    // Opacity at which to draw the outgoing scene over the incoming one: 255 * (1 - p).
    std::uint8_t getOutOpacity() const;
    // One tile: the whole view.
    float getOutTileOpacity(int column, int row) const override;
};

}  // namespace engine
