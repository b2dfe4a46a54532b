/*
 * Plays levels without a screen by ticking the shared Director through virtual time while Gameplay
 * applies the rules. simulateAll seeds the shared random engine once, works out the highest score
 * asked of each level, then has playLevel play each valid level options.runs times and folds the
 * results into LevelStats. Within a run, playLevel starts a mini-game, draws the player's timing
 * and luck, moves the clock and sends the taps, until the lives or the tests run out. The draws
 * come from one sequence, so the order of levels, runs and draws is part of what a seed
 * reproduces.
 */
#include "tools/levels/Simulate.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "puzzle/Gameplay.h"

namespace simulate {
namespace {

// Virtual time moves in steps this long: fine enough for the one-second countdown of the
// rules, coarse enough to play thousands of levels in seconds.
constexpr float kStep = 0.05f;
// Draws of the player in thousandths.
constexpr int kPerMille = 1000;

// Ticks in steps of at most kStep, with a shorter last one: 0.12 s becomes about 0.05, 0.05 and
// 0.02. The small tolerance keeps the rounding left over from the float steps from causing one
// more, almost empty tick.
void advance(double seconds) {
    engine::Director* director = engine::Director::getInstance();
    while (seconds > 1e-6) {
        const float dt = static_cast<float>(std::min<double>(kStep, seconds));
        director->tick(dt);
        seconds -= dt;
    }
}

// A uniform draw in [0, 1) from the shared engine, so a seed replays a whole simulation.
double unit() {
    return static_cast<double>(engine::random(0, kPerMille - 1)) / kPerMille;
}

// Taps that the rules judge wrong for this mini-game (for PAIR, the two middle taps swapped
// break both pairs).
std::string wrongAnswer(const MiniGame& game) {
    std::string taps = game.correctAnswer;
    if (taps.size() == 1) {
        const int right = taps[0] - '0';
        // Drawing from three values and stepping over the right one gives each other button the
        // same chance: with 2 right, the draws 1, 2, 3 become 1, 3, 4.
        int other = engine::random(1, 3);
        if (other >= right) {
            ++other;
        }
        return std::string(1, static_cast<char>('0' + other));
    }
    if (taps.size() >= 3) {
        std::swap(taps[1], taps[2]);
    }
    return taps;
}

}  // namespace

RunResult playLevel(const LevelData& level, const Player& player) {
    // Declared before gameplay, which gets only the raw pointer, so the node is destroyed after
    // it.
    engine::RefPtr<engine::Node> timerNode(engine::Node::create());
    Gameplay gameplay([](float) {}, timerNode.get());
    gameplay.newGame(GAME_MODE::ADVENTURE, 0, level.difficulty, level.difficultyStep, level.command,
                     level.types, level.lives, static_cast<float>(level.time));
    int testsDone = 0;
    RunResult result;
    while (true) {
        gameplay.startMiniGame();
        const MiniGame& game = *gameplay.miniGame;
        const double taps = static_cast<double>(game.correctAnswer.size());
        // The draw maps to a factor from 0.75 to just under 1.25.
        const double jitter = 1.0 + Player::kJitter * (2.0 * unit() - 1.0);
        const double harder = 1.0 + Player::kDifficultySlope * std::max(0, game.difficulty);
        // With a reaction of 2.5 s, four taps, difficulty 20 and a jitter of 1, this is 2.5 * 1.75
        // * 1.2 = 5.25 s.
        const double answerAt =
            player.reaction * (1.0 + Player::kExtraTapShare * (taps - 1.0)) * harder * jitter;
        // Drawn even when the answer will come too late, so both branches below start from the
        // same point in the random sequence. The draw stays below 1, so an accuracy of 1 is right
        // each time and 0 is not right once.
        const bool right = unit() < player.accuracy;
        if (answerAt >= game.time) {
            // The rules' own timer takes the life.
            advance(static_cast<double>(game.time) + kStep);
        } else {
            advance(answerAt);
            const std::string answer = right ? game.correctAnswer : wrongAnswer(game);
            // The taps go out with no time between them, because answerAt already includes the
            // extra time for several taps.
            for (char tap : answer) {
                gameplay.sendUserAnswer(static_cast<std::int16_t>(tap - '0'));
            }
        }
        result.score = gameplay.score;
        // Tested before the count of tests, so losing the last life on the final test fails the
        // level. A wrong answer that leaves a life still counts as a test done.
        if (gameplay.state == ANSWER_RESPONSE::OUT_OF_LIVES) {
            result.passed = false;
            break;
        }
        if (++testsDone >= level.tests) {
            result.passed = true;
            break;
        }
        gameplay.getNewMiniGame();
    }
    gameplay.endGame();
    return result;
}

std::vector<LevelStats> simulateAll(const WorldData& data, const Options& options,
                                    const std::function<void(int, int)>& progress) {
    engine::seedRandom(options.seed);
    std::map<std::string, int> hardest;
    int total = 0;
    for (const WorldInfo& world : data.getWorlds()) {
        for (const LevelData& level : world.levels) {
            ++total;
            for (const LevelRequirement& requirement : level.requirements) {
                // Keeps the maximum over the whole file: if two levels ask 300 and 500 points of
                // the same one, 500 stays. This needs its own pass because a level may be named by
                // one that comes later.
                auto [at, added] = hardest.try_emplace(requirement.id, requirement.points);
                if (!added) {
                    at->second = std::max(at->second, requirement.points);
                }
            }
        }
    }
    std::vector<LevelStats> out;
    int done = 0;
    for (const WorldInfo& world : data.getWorlds()) {
        for (const LevelData& level : world.levels) {
            LevelStats& stats = out.emplace_back();
            stats.id = level.id;
            stats.referenceScore = WorldData::referenceScore(level);
            if (auto found = hardest.find(level.id); found != hardest.end()) {
                stats.hardestRequirement = found->second;
            }
            if (!level.valid) {
                stats.skipped = "the check finds a problem in it";
            } else {
                double scoreSum = 0.0;
                try {
                    for (int run = 0; run < options.runs; ++run) {
                        const RunResult result = playLevel(level, options.player);
                        // A failed run counts as a score of 0, whatever it had gathered, for the
                        // stars as well as for the requirement.
                        const int stored = result.passed ? result.score : 0;
                        ++stats.runs;
                        ++stats.stars[WorldData::litStars(stored, stats.referenceScore)];
                        if (result.passed) {
                            ++stats.passed;
                            scoreSum += result.score;
                        }
                        if (stats.hardestRequirement >= 0 && stored >= stats.hardestRequirement) {
                            ++stats.metRequirement;
                        }
                    }
                } catch (const std::runtime_error& error) {
                    // Saved before the reset below, which drops the counts of the runs finished
                    // before the error so that a skipped level shows no partial figures.
                    const int hardestRequirement = stats.hardestRequirement;
                    const int referenceScore = stats.referenceScore;
                    stats = LevelStats();
                    stats.id = level.id;
                    stats.referenceScore = referenceScore;
                    stats.hardestRequirement = hardestRequirement;
                    stats.skipped = error.what();
                }
                if (stats.passed > 0) {
                    stats.meanPassedScore = scoreSum / stats.passed;
                }
            }
            // Skipped levels are reported too, so done reaches total.
            if (progress) {
                progress(++done, total);
            }
        }
    }
    engine::Director::resetInstance();
    return out;
}

}  // namespace simulate
