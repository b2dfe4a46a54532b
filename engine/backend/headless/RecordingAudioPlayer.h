// An audio player that plays nothing and records every call, for tests to read. It keeps the
// state a real player would report (music playing or paused, volumes as given).
#pragma once

#include <string>
#include <vector>

#include "engine/platform/Audio.h"

namespace engine::headless {

class RecordingAudioPlayer : public AudioPlayer {
  public:
    enum class Op {
        PreloadMusic,
        PlayMusic,
        StopMusic,
        PauseMusic,
        ResumeMusic,
        RewindMusic,
        SetMusicVolume,
        PlayEffect,
        SetEffectsVolume,
        PauseAllEffects,
        ResumeAllEffects,
        StopAllEffects,
    };
    struct Call {
        Op op;
        std::string path;  // music and effect calls
        bool loop = false;
        float pitch = 0.0f, pan = 0.0f, gain = 0.0f;  // PlayEffect
        float volume = 0.0f;                          // Set*Volume
        unsigned id = 0;                              // PlayEffect: the id returned
    };

    const std::vector<Call>& calls() const { return calls_; }
    // The calls with op, in order.
    std::vector<Call> callsOf(Op op) const;
    void clear() { calls_.clear(); }
    const std::string& currentMusic() const { return music_; }
    bool isBackgroundMusicPaused() const { return musicState_ == MusicState::Paused; }
    bool areEffectsPaused() const { return effectsPaused_; }

    void preloadBackgroundMusic(const std::string& path) override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void rewindBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override { return musicState_ == MusicState::Playing; }
    float getBackgroundMusicVolume() const override { return musicVolume_; }
    void setBackgroundMusicVolume(float volume) override;

    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan,
                        float gain) override;
    float getEffectsVolume() const override { return effectsVolume_; }
    void setEffectsVolume(float volume) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;

  private:
    enum class MusicState { Stopped, Playing, Paused };

    void record(Op op, std::string path = {});

    std::vector<Call> calls_;
    std::string music_;
    MusicState musicState_ = MusicState::Stopped;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    bool effectsPaused_ = false;
    unsigned nextEffectId_ = 1;
};

}  // namespace engine::headless
