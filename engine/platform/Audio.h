// The simple audio player: one background-music channel and fire-and-forget effects.
// Volumes are taken as given, also above 1: a backend that cannot play louder clamps.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Context.h"

namespace engine {

class AudioPlayer : public Service {
  public:
    static constexpr ServiceSlot kSlot = ServiceSlot::Audio;
    // The silent player.
    static std::unique_ptr<Service> makeDefault();

    virtual void preloadBackgroundMusic(const std::string& path) = 0;
    virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
    virtual void stopBackgroundMusic() = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual void rewindBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;
    virtual float getBackgroundMusicVolume() const = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;

    // Returns an id for the effect, 0 when it could not be played.
    virtual unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.0f,
                                float pan = 0.0f, float gain = 1.0f) = 0;
    virtual float getEffectsVolume() const = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;
};

// Plays nothing; keeps the volumes so that they read back as set. The default player.
class SilentAudioPlayer : public AudioPlayer {
  public:
    void preloadBackgroundMusic(const std::string&) override {}
    void playBackgroundMusic(const std::string&, bool) override {}
    void stopBackgroundMusic() override {}
    void pauseBackgroundMusic() override {}
    void resumeBackgroundMusic() override {}
    void rewindBackgroundMusic() override {}
    bool isBackgroundMusicPlaying() const override { return false; }
    float getBackgroundMusicVolume() const override { return musicVolume_; }
    void setBackgroundMusicVolume(float volume) override { musicVolume_ = volume; }
    unsigned playEffect(const std::string&, bool, float, float, float) override { return 0; }
    float getEffectsVolume() const override { return effectsVolume_; }
    void setEffectsVolume(float volume) override { effectsVolume_ = volume; }
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void stopAllEffects() override {}

  private:
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
};

// The current context's player (a silent one until a backend installs its own).
AudioPlayer& audio();
// Installs player in the current context; nullptr restores the silent one.
void setAudioPlayer(std::unique_ptr<AudioPlayer> player);

}  // namespace engine
