/*
 * Runs particle systems through virtual time and checks their life cycle, colours, pausing, random
 * numbers and file parsing. A system emits for its duration, goes inactive, and is finished once
 * its last particle has died; by default it then leaves its parent. Expected counts and times
 * follow from the rate, duration and life span of the picture file's settings. Parsing reports one
 * message per bad file, which create() prints to stderr when it returns null.
 */
#include "engine/ui/ParticleSystem.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Random.h"
#include "tests/engine/ui/UiTest.h"
#include "tests/support/VirtualTime.h"

namespace engine::test {
namespace {

// confetti.plist: 100 particles a second for 0.5 s, each living 0.75 to 1.25 s.
class ParticleSystemTest : public UiTest {};

TEST_F(ParticleSystemTest, EmitsForItsDurationThenRemovesItselfWhenTheLastParticleDies) {
    Scene* scene = runScene();
    ParticleSystem* confetti = ParticleSystem::create("confetti.plist");
    ASSERT_NE(confetti, nullptr);
    // Equal to the whole emission, 100 a second for 0.5 s, so the limit does not hold any particle
    // back.
    EXPECT_EQ(confetti->getConfig().maxParticles, 50);
    EXPECT_FALSE(confetti->getPicture().empty());
    confetti->setPosition(320, 1000);
    scene->addChild(confetti);
    advance(0.1f);
    EXPECT_NEAR(static_cast<double>(confetti->particles().size()), 10.0, 1.0);
    // 0.55 s in all: past the end of emission, yet before the shortest life of 0.75 s, so no
    // particle has died and nearly all 50 must be there.
    advance(0.45f);
    EXPECT_FALSE(confetti->isActive());
    EXPECT_GE(confetti->particles().size(), 48u);
    EXPECT_LE(confetti->particles().size(), 50u);  // never above maxParticles
    for (const auto& p : confetti->particles()) {
        EXPECT_LE(p.timeToLive, 1.25f);
        EXPECT_GE(p.size, 0.0f);
    }
    // At 1.55 s emission is long over, but a particle born near 0.5 s may live until 1.75 s, so
    // the node has to be still in the scene.
    advance(1.0f);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    // At 2.05 s even the longest life is over. Only the scene is asked from here on, not the
    // removed node.
    advance(0.5f);
    EXPECT_EQ(scene->getChildrenCount(), 0u);  // gone once finished
}

TEST_F(ParticleSystemTest, ColoursRestartAndPausing) {
    Scene* scene = runScene();
    ParticleSystem* confetti = ParticleSystem::create("confetti.plist");
    const Color4F green(Color3B{147, 206, 89});
    // With the same start and end colour the blend gives that colour at every age, so the check
    // below holds for old and new particles alike.
    confetti->setStartColor(green);
    confetti->setEndColor(green);
    // Without this the system would leave the scene at its end, and there would be nothing to
    // restart below.
    confetti->setAutoRemoveOnFinish(false);
    scene->addChild(confetti);
    advance(0.2f);
    ASSERT_FALSE(confetti->particles().empty());
    for (const auto& p : confetti->particles()) {
        EXPECT_NEAR(p.color.g, 206.0f / 255.0f, 1e-4f);
        EXPECT_FLOAT_EQ(p.color.a, 1.0f);
    }
    // 2.2 s in all, beyond the last possible death at 1.75 s.
    advance(2.0f);
    EXPECT_TRUE(confetti->isFinished());
    EXPECT_EQ(confetti->getParent(), scene);  // kept when asked to

    confetti->resetSystem();
    EXPECT_TRUE(confetti->isActive());
    advance(0.1f);
    EXPECT_FALSE(confetti->particles().empty());

    confetti->pause();
    const auto frozen = confetti->particles().size();
    const Vec2 where = confetti->particles()[0].position;
    advance(0.5f);
    EXPECT_EQ(confetti->particles().size(), frozen);
    EXPECT_EQ(confetti->particles()[0].position, where);
}

TEST_F(ParticleSystemTest, DrawsFromItsOwnGeneratorNotTheGamesOne) {
    seedRandom(7);
    // A copy of the whole generator. Comparing states shows even a single draw, and the comparison
    // itself draws nothing.
    const auto before = randomEngine();
    ParticleSystem* a = ParticleSystem::create("confetti.plist");
    ParticleSystem* b = ParticleSystem::create("confetti.plist");
    // The two are updated in turn: if they shared one generator, each would get different numbers
    // and their particles would drift apart.
    for (int i = 0; i < 30; ++i) {
        a->update(1.0f / 60.0f);
        b->update(1.0f / 60.0f);
    }
    EXPECT_TRUE(randomEngine() == before);
    ASSERT_EQ(a->particles().size(), b->particles().size());
    EXPECT_EQ(a->particles()[3].position, b->particles()[3].position);
}

TEST_F(ParticleSystemTest, TheDocumentedExampleReads) {
    const std::string example = jsonExample("particles.md", "## Example");
    std::string error;
    const auto config = ParticleConfig::parse(example, "confeti_vlm.plist", &error);
    ASSERT_TRUE(config.has_value()) << error;
    EXPECT_EQ(config->maxParticles, 120);
    EXPECT_FLOAT_EQ(config->gravity.y, -900.0f);
    EXPECT_FLOAT_EQ(config->endColor.a, 0.2f);
}

TEST_F(ParticleSystemTest, ABadFileGivesOneLineAndNoSystem) {
    struct Case {
        std::string json;
        std::string error;
    };
    // Whole messages are compared, with the file name given to parse() in front. The cut-off text
    // in the last case is 11 characters long, so the error is at column 12, just past its end.
    const Case cases[] = {
        {"[1]", "c.plist: the file must hold one JSON object"},
        {"{\"life\": 0}", "c.plist: \"life\" must be a number from 0.001 to 3600"},
        {"{\"maxParticles\": 2.5}", "c.plist: \"maxParticles\" must be an integer"},
        {"{\"maxParticles\": 0}", "c.plist: \"maxParticles\" must be an integer from 1 to 10000"},
        {"{\"gravity\": [0]}",
         "c.plist: \"gravity\" must be an array of 2 numbers from -1e+06 "
         "to 1e+06"},
        {"{\"startColor\": [1, 1, 1, 2]}",
         "c.plist: \"startColor\" must be an array of 4 "
         "numbers from 0 to 1"},
        {"{\"texture\": \"../../x.png\"}",
         "c.plist: \"texture\" must be a file name inside the "
         "resources (no \"..\", not absolute)"},
        {"{\"blend\": \"screen\"}", "c.plist: \"blend\" must be one of \"normal\", \"additive\""},
        {"{\"speeed\": 3}", "c.plist: unknown field \"speeed\""},
        {"{\"life\": 1, \"life\": 2}", "c.plist: field \"life\" given twice"},
        {"{\"life\": 1,", "c.plist: line 1, column 12: Missing a name for object member."},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParticleConfig::parse(c.json, "c.plist", &error).has_value()) << c.json;
        EXPECT_EQ(error, c.error);
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(ParticleSystem::create("missing.plist"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // a missing file is not an error
    testing::internal::CaptureStderr();
    // This file exists but is not JSON, so unlike the missing one it has to be reported.
    EXPECT_EQ(ParticleSystem::create("tiny.fnt"), nullptr);
    const std::string line = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the start, so this is a "starts with"
    // test that leaves the parser's own wording open.
    EXPECT_EQ(line.rfind("tiny.fnt: line 1, column 1: ", 0), 0u) << line;
    // The first line break is also the last character, which means exactly one line was printed.
    EXPECT_EQ(line.find('\n'), line.size() - 1);
}

}  // namespace
}  // namespace engine::test
