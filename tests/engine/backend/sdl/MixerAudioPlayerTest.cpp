/*
 * Drives the mixer-backed player through the real SDL_mixer library and checks it from both sides:
 * what its own getters report, and what the library holds when asked directly. The fixture
 * synthesizes its sound files in a temporary directory and opens the device before each of its
 * tests. The tests outside the fixture create their own player, because they look at the time
 * before a device is open or at an opening that fails. Those that pick an audio driver do it
 * through the process environment and put the earlier value back.
 */
#include "engine/backend/sdl/MixerAudioPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

// A short 16-bit mono sine as a RIFF WAV file.
void writeWav(const fs::path& path, float seconds) {
    const uint32_t rate = 22050;
    const auto frames = static_cast<uint32_t>(rate * seconds);
    // Two seconds make 44100 samples and 88200 data bytes. The peak of 8000 stays well inside the
    // 16-bit range, so the cast cannot overflow.
    std::vector<int16_t> samples(frames);
    for (uint32_t i = 0; i < frames; ++i) {
        samples[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * i / rate));
    }
    const uint32_t dataBytes = frames * 2;
    std::ofstream out(path, std::ios::binary);
    // Both helpers write the value's bytes in the machine's own order, which is the order RIFF
    // expects on a little-endian machine.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 bytes of "WAVE", 24 of format chunk and 8
    // of data header make 36, plus the samples.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    // A 16-byte format chunk follows: PCM, one channel, sample rate, bytes per second, bytes per
    // frame, bits per sample. The last four must agree with the samples written below.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
}

class MixerAudioPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's files.
        dir_ = fs::temp_directory_path() / ("vm-mixer-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        music_ = (dir_ / "music.wav").string();
        effect_ = (dir_ / "effect.wav").string();
        writeWav(music_, 2.0f);
        writeWav(effect_, 0.2f);
        auto mixer = MixerAudioPlayer::create();
        // The raw pointer is taken before the move empties the local one. player_ owns the object;
        // mixer_ only reaches calls made on the concrete type and dangles once player_ is reset.
        mixer_ = mixer.get();
        player_ = std::move(mixer);
        ASSERT_TRUE(mixer_->openDevice()) << "the dummy audio driver should open";
    }
    void TearDown() override {
        // The player goes first, so nothing it holds outlives the files it was loaded from.
        player_.reset();
        fs::remove_all(dir_);
    }

    fs::path dir_;
    std::string music_;
    std::string effect_;
    std::unique_ptr<AudioPlayer> player_;
    MixerAudioPlayer* mixer_ = nullptr;
};

// A sound device that cannot be opened costs one line of the game's, not ALSA's own report of
// every step that failed.
TEST(MixerAudioPlayerNoDevice, SaysSoInOneLine) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    // Copied, since a later setenv may invalidate the pointer from getenv. The pointer itself then
    // only tells whether the variable was set.
    const std::string keep = driver != nullptr ? driver : "";
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("AUDIODEV", "no-such-card-here", 1);
    auto mixer = MixerAudioPlayer::create();
    ::testing::internal::CaptureStderr();
    const bool opened = mixer->openDevice();
    const std::string said = ::testing::internal::GetCapturedStderr();
    mixer.reset();
    unsetenv("AUDIODEV");
    if (driver != nullptr) {
        setenv("SDL_AUDIODRIVER", keep.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
    EXPECT_FALSE(opened);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(said.rfind("audio: no sound device", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST_F(MixerAudioPlayerTest, MusicPlaysPausesResumesAndStops) {
    // Looping keeps the two-second file from running out between the checks.
    player_->playBackgroundMusic(music_, true);
    EXPECT_TRUE(player_->isBackgroundMusicPlaying());
    player_->pauseBackgroundMusic();
    EXPECT_FALSE(player_->isBackgroundMusicPlaying());
    player_->resumeBackgroundMusic();
    EXPECT_TRUE(player_->isBackgroundMusicPlaying());
    player_->rewindBackgroundMusic();
    EXPECT_TRUE(player_->isBackgroundMusicPlaying());
    player_->stopBackgroundMusic();
    EXPECT_FALSE(player_->isBackgroundMusicPlaying());
}

TEST_F(MixerAudioPlayerTest, VolumesReadBackAsSetAndClampAtTheMixerMaximum) {
    struct Case {
        float volume;
        int mixer;
    };
    for (const Case c : {Case{0.0f, 0}, Case{0.5f, MIX_MAX_VOLUME / 2}, Case{1.0f, MIX_MAX_VOLUME},
                         Case{1.4f, MIX_MAX_VOLUME}, Case{-0.3f, 0}}) {
        // The getter returns the raw value while the mixer gets the clamped one: 1.4 reads back as
        // 1.4, yet the mixer holds its maximum of 128.
        player_->setBackgroundMusicVolume(c.volume);
        EXPECT_FLOAT_EQ(player_->getBackgroundMusicVolume(), c.volume);
        // A volume of -1 asks for the current one without changing it.
        EXPECT_EQ(Mix_VolumeMusic(-1), c.mixer) << c.volume;
        player_->setEffectsVolume(c.volume);
        EXPECT_FLOAT_EQ(player_->getEffectsVolume(), c.volume);
        EXPECT_EQ(Mix_Volume(0, -1), c.mixer) << c.volume;
    }
}

TEST_F(MixerAudioPlayerTest, EffectsComeFromOneCachedChunkPerFile) {
    // With a gain of 0.5 this comes to 0.55, about 70 of 128. Clamping 1.1 to 1 before scaling
    // would give 64, so the volume check below tells the two orders apart.
    player_->setEffectsVolume(1.1f);
    // An effect's id is its mixer channel plus one, which leaves 0 free to mean that nothing
    // plays.
    const unsigned first = player_->playEffect(effect_, false, 1.0f, 0.0f, 1.0f);
    const unsigned second = player_->playEffect(effect_, false, 1.0f, 0.0f, 0.5f);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second) << "two effects at once take two channels";
    EXPECT_EQ(mixer_->cachedEffectCount(), 1u);
    // gain scales the effects volume: 1.1 x 0.5 of the maximum.
    EXPECT_EQ(Mix_Volume(static_cast<int>(second) - 1, -1),
              MixerAudioPlayer::mixerVolume(1.1f * 0.5f));
    player_->stopAllEffects();
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(MixerAudioPlayerTest, MissingFilesPlayNothingSilentlyAndBadFilesSayItOnce) {
    const std::string missing = (dir_ / "missing.wav").string();
    testing::internal::CaptureStderr();
    EXPECT_EQ(player_->playEffect(missing, false, 1.0f, 0.0f, 1.0f), 0u);
    player_->playBackgroundMusic(missing, true);
    EXPECT_FALSE(player_->isBackgroundMusicPlaying());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    const std::string bad = (dir_ / "bad.wav").string();
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // player reads it.
    std::ofstream(bad) << "not a sound";
    testing::internal::CaptureStderr();
    EXPECT_EQ(player_->playEffect(bad, false, 1.0f, 0.0f, 1.0f), 0u);
    EXPECT_EQ(player_->playEffect(bad, false, 1.0f, 0.0f, 1.0f), 0u);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(bad), std::string::npos) << err;
    // A file that failed to load does not count as a cached effect.
    EXPECT_EQ(mixer_->cachedEffectCount(), 0u);
}

// Runs body with SDL_AUDIODRIVER set to driver, restoring it afterwards.
template <class Body>
void withAudioDriver(const char* driver, Body body) {
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    const std::string restore = saved ? saved : "";
    setenv("SDL_AUDIODRIVER", driver, 1);
    // The driver is in force only during this call, so a player that depends on it has to open its
    // device inside body.
    body();
    if (saved) {
        setenv("SDL_AUDIODRIVER", restore.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
}

TEST(MixerAudioPlayerDevice, OpensWithTheFirstSoundOnly) {
    auto player = MixerAudioPlayer::create();
    player->setBackgroundMusicVolume(0.5f);
    player->stopAllEffects();
    EXPECT_FALSE(player->isDeviceOpen()) << "volumes and stops need no device";
    EXPECT_FALSE(player->isBackgroundMusicPlaying());
    const auto dir = fs::temp_directory_path() / ("vm-mixer-lazy-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    writeWav(dir / "a.wav", 0.1f);
    EXPECT_NE(player->playEffect((dir / "a.wav").string(), false, 1, 0, 1), 0u);
    EXPECT_TRUE(player->isDeviceOpen());
    // The 0.5 was set while no device existed; the player keeps it and applies it on opening,
    // giving 64 of 128.
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2) << "the volume set before opening holds";
    player.reset();
    fs::remove_all(dir);
}

TEST(MixerAudioPlayerDevice, WithoutADeviceOneLineAndSilenceAndTheGameGoesOn) {
    withAudioDriver("no-such-driver", [] {
        auto player = MixerAudioPlayer::create();
        testing::internal::CaptureStderr();
        // This failed opening accounts for the single line; the two play calls after it add none.
        EXPECT_FALSE(player->openDevice());
        player->playBackgroundMusic("/nonexistent/music.wav", true);
        EXPECT_EQ(player->playEffect("/nonexistent/effect.wav", false, 1, 0, 1), 0u);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("playing silently"), std::string::npos) << err;
        EXPECT_FALSE(player->isBackgroundMusicPlaying());
        player->setBackgroundMusicVolume(1.4f);
        EXPECT_FLOAT_EQ(player->getBackgroundMusicVolume(), 1.4f);
        // These two calls have no expectation: they only have to return without a device.
        player->pauseBackgroundMusic();
        player->resumeAllEffects();
    });
}

}  // namespace
}  // namespace engine
