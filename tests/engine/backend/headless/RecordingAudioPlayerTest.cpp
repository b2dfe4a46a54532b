/*
 * Checks an audio player that makes no sound but logs each call with its arguments and keeps the
 * state a game can ask for. One test compares a whole sequence of calls with the log, the other
 * follows the music through stopped, playing and paused, and the effects through their pause flag.
 */
#include "engine/backend/headless/RecordingAudioPlayer.h"

#include <gtest/gtest.h>

namespace engine::headless {
namespace {

using Op = RecordingAudioPlayer::Op;

TEST(RecordingAudioPlayerTest, RecordsEveryCallInOrderWithItsArguments) {
    RecordingAudioPlayer player;
    player.preloadBackgroundMusic("music.ogg");
    player.playBackgroundMusic("music.ogg", true);
    player.setBackgroundMusicVolume(1.4f);
    // After the path and the loop flag come pitch, pan and gain; the second call gives each a
    // different value, so swapped arguments would show in the log.
    unsigned first = player.playEffect("ButtonMono.wav", false, 1.0f, 0.0f, 1.0f);
    unsigned second = player.playEffect("backButtonMono.wav", true, 0.5f, -1.0f, 2.0f);
    player.setEffectsVolume(0.3f);
    player.pauseAllEffects();
    player.resumeAllEffects();
    player.stopAllEffects();
    player.rewindBackgroundMusic();
    player.stopBackgroundMusic();

    const Op expected[] = {Op::PreloadMusic,    Op::PlayMusic,        Op::SetMusicVolume,
                           Op::PlayEffect,      Op::PlayEffect,       Op::SetEffectsVolume,
                           Op::PauseAllEffects, Op::ResumeAllEffects, Op::StopAllEffects,
                           Op::RewindMusic,     Op::StopMusic};
    // The sizes must match before the loop indexes calls(), so a mismatch stops the test here.
    ASSERT_EQ(player.calls().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(player.calls()[i].op, expected[i]) << i;
    }
    EXPECT_EQ(player.calls()[1].path, "music.ogg");
    EXPECT_TRUE(player.calls()[1].loop);
    EXPECT_EQ(player.calls()[2].volume, 1.4f);  // above 1 is kept as given
    EXPECT_EQ(player.getBackgroundMusicVolume(), 1.4f);

    // The filtered calls keep their order, so effects[0] belongs to first and effects[1] to
    // second.
    std::vector<RecordingAudioPlayer::Call> effects = player.callsOf(Op::PlayEffect);
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[1].path, "backButtonMono.wav");
    EXPECT_TRUE(effects[1].loop);
    EXPECT_EQ(effects[1].pitch, 0.5f);
    EXPECT_EQ(effects[1].pan, -1.0f);
    EXPECT_EQ(effects[1].gain, 2.0f);
    // A played effect gets a nonzero id that differs from the one before it, and the same id is
    // stored in its log entry.
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(effects[0].id, first);
    EXPECT_EQ(player.getEffectsVolume(), 0.3f);

    player.clear();
    EXPECT_TRUE(player.calls().empty());
}

TEST(RecordingAudioPlayerTest, MusicStateFollowsPlayPauseResumeStop) {
    RecordingAudioPlayer player;
    EXPECT_FALSE(player.isBackgroundMusicPlaying());
    player.pauseBackgroundMusic();  // nothing playing: stays stopped
    // Resuming without a paused music must not start one, so neither the playing nor the paused
    // flag may be set afterwards.
    player.resumeBackgroundMusic();
    EXPECT_FALSE(player.isBackgroundMusicPlaying());
    EXPECT_FALSE(player.isBackgroundMusicPaused());

    player.playBackgroundMusic("a.ogg", false);
    EXPECT_TRUE(player.isBackgroundMusicPlaying());
    EXPECT_EQ(player.currentMusic(), "a.ogg");
    player.pauseBackgroundMusic();
    // Paused counts as not playing; the second flag is needed to tell paused from stopped.
    EXPECT_FALSE(player.isBackgroundMusicPlaying());
    EXPECT_TRUE(player.isBackgroundMusicPaused());
    player.resumeBackgroundMusic();
    EXPECT_TRUE(player.isBackgroundMusicPlaying());
    player.stopBackgroundMusic();
    player.resumeBackgroundMusic();  // a stopped music does not resume
    EXPECT_FALSE(player.isBackgroundMusicPlaying());

    // The effects flag needs no running effect: none has been played in this test.
    player.pauseAllEffects();
    EXPECT_TRUE(player.areEffectsPaused());
    player.resumeAllEffects();
    EXPECT_FALSE(player.areEffectsPaused());
}

}  // namespace
}  // namespace engine::headless
