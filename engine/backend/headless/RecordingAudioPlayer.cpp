/*
 * Logs each audio call and keeps just enough state to answer queries. Every operation first goes
 * through record(), which appends an entry with the defaults; the method then fills in its own
 * arguments on that newest entry and updates the music, volume or pause state. Calls are logged
 * even when they change no state, such as a pause with nothing playing.
 */
#include "engine/backend/headless/RecordingAudioPlayer.h"

namespace engine::headless {

std::vector<RecordingAudioPlayer::Call> RecordingAudioPlayer::callsOf(Op op) const {
    // Returns copies, so the result stays valid after clear() or further calls.
    std::vector<Call> found;
    for (const Call& call : calls_) {
        if (call.op == op) {
            found.push_back(call);
        }
    }
    return found;
}

void RecordingAudioPlayer::record(Op op, std::string path) {
    Call call{op, std::move(path)};
    calls_.push_back(std::move(call));
}

void RecordingAudioPlayer::preloadBackgroundMusic(const std::string& path) {
    record(Op::PreloadMusic, path);
}

void RecordingAudioPlayer::playBackgroundMusic(const std::string& path, bool loop) {
    record(Op::PlayMusic, path);
    // calls_.back() is the entry record() has just appended; nothing may be recorded in between.
    calls_.back().loop = loop;
    music_ = path;
    musicState_ = MusicState::Playing;
}

void RecordingAudioPlayer::stopBackgroundMusic() {
    record(Op::StopMusic);
    // music_ keeps its path, so currentMusic() still names the last track played.
    musicState_ = MusicState::Stopped;
}

// Pause and resume act only on music that is playing or paused, as a mixer does.
void RecordingAudioPlayer::pauseBackgroundMusic() {
    record(Op::PauseMusic);
    if (musicState_ == MusicState::Playing) {
        musicState_ = MusicState::Paused;
    }
}

void RecordingAudioPlayer::resumeBackgroundMusic() {
    record(Op::ResumeMusic);
    if (musicState_ == MusicState::Paused) {
        musicState_ = MusicState::Playing;
    }
}

void RecordingAudioPlayer::rewindBackgroundMusic() {
    record(Op::RewindMusic);
}

void RecordingAudioPlayer::setBackgroundMusicVolume(float volume) {
    record(Op::SetMusicVolume);
    calls_.back().volume = volume;
    // Stored as given, without clamping: 1.5 reads back as 1.5.
    musicVolume_ = volume;
}

unsigned RecordingAudioPlayer::playEffect(const std::string& path, bool loop, float pitch,
                                          float pan, float gain) {
    record(Op::PlayEffect, path);
    Call& call = calls_.back();
    call.loop = loop;
    call.pitch = pitch;
    call.pan = pan;
    call.gain = gain;
    // Ids start at 1 and go on rising after clear(), so the first two effects get 1 and 2.
    call.id = nextEffectId_++;
    return call.id;
}

void RecordingAudioPlayer::setEffectsVolume(float volume) {
    record(Op::SetEffectsVolume);
    calls_.back().volume = volume;
    effectsVolume_ = volume;
}

void RecordingAudioPlayer::pauseAllEffects() {
    record(Op::PauseAllEffects);
    effectsPaused_ = true;
}

void RecordingAudioPlayer::resumeAllEffects() {
    record(Op::ResumeAllEffects);
    effectsPaused_ = false;
}

void RecordingAudioPlayer::stopAllEffects() {
    record(Op::StopAllEffects);
    // Stopping also lifts the pause, as no effect is left to resume.
    effectsPaused_ = false;
}

}  // namespace engine::headless
