/*
 * Checks the volume curve of the MusicFade action and what it does to the music at its end. The
 * fixture starts a track at volume 0.2 and puts a node on stage. A fade run on that node moves
 * with the Director's ticks, and the tests read volume and playing state back from the audio
 * player.
 */
#include "ui/MusicFade.h"

#include <gtest/gtest.h>

#include "tests/ui/ToolkitTest.h"

namespace {

class MusicFadeTest : public ToolkitTest {
  protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        scene_ = runScene();
        node_ = engine::Node::create();
        scene_->addChild(node_);
        audio_->playBackgroundMusic("music.wav", true);
        audio_->setBackgroundMusicVolume(0.2f);
    }
    float volume() const { return audio_->getBackgroundMusicVolume(); }

    engine::Scene* scene_ = nullptr;
    engine::Node* node_ = nullptr;
};

TEST_F(MusicFadeTest, MovesTheVolumeLinearlyFromWhereItStarts) {
    node_->runAction(MusicFade::create(1.0f, 1.4f, false));
    engine::test::advance(0.5f);
    // Halfway from 0.2 to 1.4 is 0.2 + 1.2 * 0.5 = 0.8.
    EXPECT_NEAR(volume(), 0.8f, 1e-4f);
    engine::test::advance(0.6f);
    EXPECT_FLOAT_EQ(volume(), 1.4f);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying()) << "no pause unless asked";

    // The start volume is read when the fade starts, not when it is made.
    MusicFade* later = MusicFade::create(1.0f, 0.0f, false);
    audio_->setBackgroundMusicVolume(1.0f);
    node_->runAction(later);
    engine::test::advance(0.25f);
    // From 1.0, a quarter of the way to 0 is 0.75; a start read at creation, 1.4, would give 1.05.
    EXPECT_NEAR(volume(), 0.75f, 1e-4f);
}

TEST_F(MusicFadeTest, HoldsWhileItsNodeIsPaused) {
    node_->runAction(MusicFade::create(1.0f, 1.4f, false));
    engine::test::advance(0.25f);
    const float held = volume();
    EXPECT_NEAR(held, 0.5f, 1e-4f);
    node_->pause();
    engine::test::advance(2.0f);
    EXPECT_FLOAT_EQ(volume(), held);
    node_->resume();
    engine::test::advance(0.25f);
    // The 2 s of pause don't count: 0.5 s of fade gives 0.8.
    EXPECT_NEAR(volume(), 0.8f, 1e-4f);
}

TEST_F(MusicFadeTest, PausesTheMusicWhenItStopsIfAsked) {
    node_->runAction(MusicFade::create(1.0f, 0.0f, true));
    engine::test::advance(0.5f);
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
    engine::test::advance(0.6f);
    EXPECT_FLOAT_EQ(volume(), 0.0f);
    EXPECT_TRUE(audio_->isBackgroundMusicPaused());

    // Removed before the end, it also pauses; without the flag it does not.
    audio_->resumeBackgroundMusic();
    node_->runAction(MusicFade::create(4.0f, 1.0f, false));
    engine::test::advance(0.5f);
    node_->stopAllActions();
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
    node_->runAction(MusicFade::create(4.0f, 1.0f, true));
    engine::test::advance(0.5f);
    // Stopped after 0.5 s of 4, so the pause comes from the removal and not from the end of the
    // fade.
    node_->stopAllActions();
    EXPECT_TRUE(audio_->isBackgroundMusicPaused());
}

}  // namespace
