// A timed action that moves the background-music volume from its value at the start to a
// target. The node it runs on is only its clock: the fade holds while that node is paused.
#pragma once

#include "engine/core/Action.h"

class MusicFade : public engine::ActionInterval {
  public:
    // Autoreleased; run it on any node. With pauseAtEnd the music pauses when the fade stops
    // (completed or removed from its node).
    static MusicFade* create(float duration, float targetVolume, bool pauseAtEnd);

    ~MusicFade() override;
    void startWithTarget(engine::Node* target) override;
    void stop() override;
    void update(float t) override;

  private:
    MusicFade(float duration, float targetVolume, bool pauseAtEnd);

    float targetVolume_;
    float startVolume_ = 0.0f;
    bool pauseAtEnd_;
};
