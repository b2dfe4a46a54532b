/*
 * Checks that the default player is silent yet remembers its volumes, and that a replacement
 * receives the calls until null brings back a silent one.
 */
#include "engine/platform/Audio.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class CountingPlayer : public SilentAudioPlayer {
  public:
    // The counter belongs to the caller, so it can still be read after the player is gone.
    explicit CountingPlayer(int* plays) : plays_(plays) {}
    unsigned playEffect(const std::string&, bool, float, float, float) override {
        return static_cast<unsigned>(++*plays_);
    }

  private:
    int* plays_;
};

TEST(AudioTest, SilentByDefaultAndReplaceable) {
    setAudioPlayer(nullptr);
    AudioPlayer& silent = audio();
    EXPECT_FALSE(silent.isBackgroundMusicPlaying());
    silent.playBackgroundMusic("music.ogg", true);
    EXPECT_FALSE(silent.isBackgroundMusicPlaying());
    EXPECT_EQ(silent.playEffect("click.wav"), 0u);
    // Volumes read back as set, above 1 too.
    silent.setBackgroundMusicVolume(1.4f);
    silent.setEffectsVolume(0.5f);
    EXPECT_EQ(silent.getBackgroundMusicVolume(), 1.4f);
    EXPECT_EQ(silent.getEffectsVolume(), 0.5f);

    int plays = 0;
    setAudioPlayer(std::make_unique<CountingPlayer>(&plays));
    // The running count doubles as the returned id: 1, then 2. The omitted arguments take the base
    // class's defaults, as the override declares none.
    EXPECT_EQ(audio().playEffect("click.wav"), 1u);
    EXPECT_EQ(audio().playEffect("click.wav", false, 1.0f, 0.0f, 1.0f), 2u);
    setAudioPlayer(nullptr);
    EXPECT_EQ(audio().playEffect("click.wav"), 0u);
    EXPECT_EQ(plays, 2);
    EXPECT_EQ(audio().getBackgroundMusicVolume(), 1.0f);  // a new silent player
}

}  // namespace
}  // namespace engine
