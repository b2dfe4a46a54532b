// The audio player on SDL2_mixer: one music stream (WAV, looping, pause, resume, rewind) and
// effects from a cache of decoded chunks, mixed on free channels.
//
// The audio device opens with the first sound (preload or play), so a run that plays nothing
// (sound switched off, the gallery) never holds it nor waits for it to close. Without a
// device one line goes to stderr then and the player stays silent: the game goes on.
//
// Volumes read back as set; the mixer gets them clamped to 0..MIX_MAX_VOLUME, so the game's
// 1.1 and 1.4 play at full volume. Effects play at effects volume x gain; pan is applied,
// pitch is not (the mixer has no resampling per channel).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/platform/Audio.h"

typedef struct _Mix_Music Mix_Music;  // NOLINT(bugprone-reserved-identifier): SDL_mixer's own name
struct Mix_Chunk;

namespace engine {

class MixerAudioPlayer : public AudioPlayer {
  public:
    static std::unique_ptr<MixerAudioPlayer> create();

    ~MixerAudioPlayer() override;
    MixerAudioPlayer(const MixerAudioPlayer&) = delete;
    MixerAudioPlayer& operator=(const MixerAudioPlayer&) = delete;

    void preloadBackgroundMusic(const std::string& path) override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void rewindBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    float getBackgroundMusicVolume() const override { return musicVolume_; }
    void setBackgroundMusicVolume(float volume) override;

    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan,
                        float gain) override;
    float getEffectsVolume() const override { return effectsVolume_; }
    void setEffectsVolume(float volume) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;

    // Volume 0..1 (above 1 allowed) to the mixer's 0..MIX_MAX_VOLUME.
    static int mixerVolume(float volume);
    // Opens the default device now if not tried yet; false when there is none.
    bool openDevice();
    bool isDeviceOpen() const { return state_ == State::Open; }
    // The music loaded last ("" when none is).
    const std::string& musicPath() const { return musicPath_; }
    std::size_t cachedEffectCount() const { return chunks_.size(); }

  private:
    enum class State { Closed, Open, Failed };

    MixerAudioPlayer() = default;
    bool loadMusic(const std::string& path);
    Mix_Chunk* chunkFor(const std::string& path);
    void reportOnce(const std::string& path, const char* what);

    Mix_Music* music_ = nullptr;
    std::string musicPath_;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    std::unordered_set<std::string> reported_;
    State state_ = State::Closed;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
};

}  // namespace engine
