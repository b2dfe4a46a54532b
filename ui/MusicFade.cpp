/*
 * Moves the background-music volume in a straight line from its starting level to the target as
 * the action's progress t runs from 0 to 1.
 */
#include "ui/MusicFade.h"

#include "engine/platform/Audio.h"

MusicFade* MusicFade::create(float duration, float targetVolume, bool pauseAtEnd) {
    auto* fade = new MusicFade(duration, targetVolume, pauseAtEnd);
    fade->autorelease();
    return fade;
}

MusicFade::MusicFade(float duration, float targetVolume, bool pauseAtEnd)
    : engine::ActionInterval(duration), targetVolume_(targetVolume), pauseAtEnd_(pauseAtEnd) {}

MusicFade::~MusicFade() = default;

void MusicFade::startWithTarget(engine::Node* target) {
    engine::ActionInterval::startWithTarget(target);
    // Read here, not at creation, so a fade started later begins from the volume then in force.
    startVolume_ = engine::audio().getBackgroundMusicVolume();
}

void MusicFade::stop() {
    if (pauseAtEnd_) {
        engine::audio().pauseBackgroundMusic();
    }
    engine::ActionInterval::stop();
}

void MusicFade::update(float t) {
    // From 0.8 to 0.2, t = 0.5 gives 0.5.
    engine::audio().setBackgroundMusicVolume(startVolume_ + (targetVolume_ - startVolume_) * t);
}
