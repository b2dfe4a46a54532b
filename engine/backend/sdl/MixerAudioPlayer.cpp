#include "engine/backend/sdl/MixerAudioPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

namespace {
// Limits how many effects sound together; with all 16 channels busy, a further one is dropped.
// Music does not use these channels.
constexpr int kChannels = 16;
// 512 frames (about 12 ms at 44.1 kHz): taps sound at once, and closing the device waits for
// at most one such buffer.
constexpr int kBufferFrames = 512;
}  // namespace

std::unique_ptr<MixerAudioPlayer> MixerAudioPlayer::create() {
    return std::unique_ptr<MixerAudioPlayer>(new MixerAudioPlayer());
}

namespace {

// ALSA reports every step of a failed open on stderr (eight lines with no sound card) before
// SDL says why in one; ours is the line that stays. The library is reached as SDL reaches it,
// loaded at run time, so it adds no link dependency; without it there is nothing to quiet.
extern "C" void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsa() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    // Kept loaded for the rest of the run: the handler is set in the library's own state.
    void* alsa = SDL_LoadObject("libasound.so.2");
    if (alsa == nullptr) {
        SDL_ClearError();
        return;
    }
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto* set =
            reinterpret_cast<SetHandler>(SDL_LoadFunction(alsa, "snd_lib_error_set_handler"))) {
        set(quietAlsa);
    }
    SDL_ClearError();
}

}  // namespace

bool MixerAudioPlayer::openDevice() {
    if (state_ != State::Closed) {
        return state_ == State::Open;
    }
    state_ = State::Failed;
    silenceAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "audio: no sound device (%s); playing silently\n", SDL_GetError());
        return false;
    }
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, kBufferFrames) != 0) {
        std::fprintf(stderr, "audio: no sound device (%s); playing silently\n", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    state_ = State::Open;
    Mix_AllocateChannels(kChannels);
    Mix_VolumeMusic(mixerVolume(musicVolume_));
    Mix_Volume(-1, mixerVolume(effectsVolume_));
    return true;
}

MixerAudioPlayer::~MixerAudioPlayer() {
    if (state_ != State::Open) {
        return;
    }
    // Playback is halted before the chunks and music are freed, and both are freed before the
    // device closes.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [path, chunk] : chunks_) {
        Mix_FreeChunk(chunk);
    }
    if (music_ != nullptr) {
        Mix_FreeMusic(music_);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int MixerAudioPlayer::mixerVolume(float volume) {
    // Written as a negated comparison because NaN fails every comparison and so lands here too.
    if (!(volume > 0.0f)) {
        return 0;  // negative or NaN
    }
    // MIX_MAX_VOLUME is 128: 0.5 gives 64, and 1.5 gives 192, which is capped at 128.
    return std::min(MIX_MAX_VOLUME, static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
}

void MixerAudioPlayer::reportOnce(const std::string& path, const char* what) {
    // insert() reports true only the first time a path is seen, so a sound that fails repeatedly
    // prints one line. Music and effects share this set.
    if (reported_.insert(path).second) {
        std::fprintf(stderr, "audio: cannot %s %s: %s\n", what, path.c_str(), Mix_GetError());
    }
}

bool MixerAudioPlayer::loadMusic(const std::string& path) {
    if (!openDevice()) {
        return false;
    }
    // The same track stays loaded, and keeps playing if it was; only a different path replaces it.
    if (music_ != nullptr && musicPath_ == path) {
        return true;
    }
    if (music_ != nullptr) {
        // The old track goes before the new file is opened, so a preload of another path ends the
        // current music, even if that file turns out to be missing.
        Mix_HaltMusic();
        Mix_FreeMusic(music_);
        music_ = nullptr;
        musicPath_.clear();
    }
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (file == nullptr) {
        return false;  // a missing file is not reported, as everywhere in the engine
    }
    // The 1 hands the file over to SDL_mixer, which closes it on failure as well.
    music_ = Mix_LoadMUS_RW(file, 1);
    if (music_ == nullptr) {
        reportOnce(path, "play music");
        return false;
    }
    musicPath_ = path;
    return true;
}

void MixerAudioPlayer::preloadBackgroundMusic(const std::string& path) {
    loadMusic(path);
}

void MixerAudioPlayer::playBackgroundMusic(const std::string& path, bool loop) {
    if (!loadMusic(path)) {
        return;
    }
    Mix_VolumeMusic(mixerVolume(musicVolume_));
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
        reportOnce(path, "play music");
    }
}

void MixerAudioPlayer::stopBackgroundMusic() {
    // The track stays loaded after the halt, so playing the same path again needs no file access.
    if (isDeviceOpen()) {
        Mix_HaltMusic();
    }
}

void MixerAudioPlayer::pauseBackgroundMusic() {
    if (isDeviceOpen()) {
        Mix_PauseMusic();
    }
}

void MixerAudioPlayer::resumeBackgroundMusic() {
    if (isDeviceOpen()) {
        Mix_ResumeMusic();
    }
}

void MixerAudioPlayer::rewindBackgroundMusic() {
    if (isDeviceOpen() && Mix_PlayingMusic() != 0) {
        Mix_RewindMusic();
    }
}

bool MixerAudioPlayer::isBackgroundMusicPlaying() const {
    // Mix_PlayingMusic() also counts paused music, hence the second test.
    return isDeviceOpen() && Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
}

void MixerAudioPlayer::setBackgroundMusicVolume(float volume) {
    musicVolume_ = volume;
    if (isDeviceOpen()) {
        Mix_VolumeMusic(mixerVolume(volume));
    }
}

Mix_Chunk* MixerAudioPlayer::chunkFor(const std::string& path) {
    if (!openDevice()) {
        return nullptr;
    }
    if (auto it = chunks_.find(path); it != chunks_.end()) {
        return it->second;
    }
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (file == nullptr) {
        // Failures are not cached, so a file that appears later can still be loaded.
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_LoadWAV_RW(file, 1);
    if (chunk == nullptr) {
        reportOnce(path, "play effect");
        return nullptr;
    }
    chunks_.emplace(path, chunk);
    return chunk;
}

unsigned MixerAudioPlayer::playEffect(const std::string& path, bool loop, float /*pitch*/,
                                      float pan, float gain) {
    Mix_Chunk* chunk = chunkFor(path);
    if (chunk == nullptr) {
        return 0;
    }
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) {
        return 0;  // every channel busy: the effect is dropped, as fire-and-forget allows
    }
    // The volume can only be set once the channel is known. An effects volume of 0.5 with a gain
    // of 0.5 gives 0.25, or 32 of 128.
    Mix_Volume(channel, mixerVolume(effectsVolume_ * gain));
    const float p = std::clamp(std::isfinite(pan) ? pan : 0.0f, -1.0f, 1.0f);
    // Mix_SetPanning(…, 255, 255) unregisters the effect, so a centred pan costs nothing.
    const auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f - p)));
    // Panning only lowers the far side: a pan of 0.5 gives left 128 and right 255, a pan of -1
    // gives left 255 and right 0.
    const auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f + p)));
    Mix_SetPanning(channel, left, right);
    // Shifted by one because channels count from 0 and 0 already means that nothing was played.
    return static_cast<unsigned>(channel) + 1;
}

void MixerAudioPlayer::setEffectsVolume(float volume) {
    effectsVolume_ = volume;
    if (isDeviceOpen()) {
        // Channel -1 addresses all channels, so effects already sounding change too.
        Mix_Volume(-1, mixerVolume(volume));
    }
}

void MixerAudioPlayer::pauseAllEffects() {
    if (isDeviceOpen()) {
        Mix_Pause(-1);
    }
}

void MixerAudioPlayer::resumeAllEffects() {
    if (isDeviceOpen()) {
        Mix_Resume(-1);
    }
}

void MixerAudioPlayer::stopAllEffects() {
    if (isDeviceOpen()) {
        Mix_HaltChannel(-1);
    }
}

}  // namespace engine
