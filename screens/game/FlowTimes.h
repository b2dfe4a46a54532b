// Every duration of the game screen's flow, in seconds, in the order a game meets them: a
// change of timing is one line here. The mini-game's own time comes from the rules; the
// moves between screens are the skeleton's.
#pragma once

namespace FlowTimes {

// --- the start: fade in, count down 3, 2, 1 ----------------------------------------------
// The last game's command fades out while the new game is set up.
inline constexpr float kCommandFadeOut = 0.5f;
// From the start to the game fading in, and the fade itself.
inline constexpr float kStartDelay = 0.5f;
inline constexpr float kGameFadeIn = 1.0f;
// One step of the countdown; the ring fills over the three steps, a heart over one.
inline constexpr float kCountdownStep = 1.0f;
inline constexpr int kCountdownSteps = 3;
inline constexpr float kCountdownRing = kCountdownStep * kCountdownSteps;
inline constexpr float kHeartFill = 1.0f;
// The command, the pause and clear buttons after the "1".
inline constexpr float kControlsFadeIn = 0.5f;

// --- an answer -----------------------------------------------------------------------------
// The cards fade in with a new mini-game, and out once it is answered.
inline constexpr float kCardsFadeIn = 0.3f;
inline constexpr float kCardsFadeOut = 0.1f;
// A message band slides in or out.
inline constexpr float kBandMove = 0.5f;
// Right: "Correct!" fades in this long after the bands start, holds, and fades out; the next
// mini-game follows kCorrectToNext after the answer.
inline constexpr float kCorrectTextDelay = 0.2f;
inline constexpr float kCorrectTextFade = 0.2f;
inline constexpr float kCorrectTextRise = 0.3f;
inline constexpr float kCorrectTextHold = 0.8f;
inline constexpr float kCorrectToNext = 1.5f;
// Wrong or time up: the band holds the word this long (and "Solution" as long again when
// solutions are shown); the expected cards start to light up kMissToSolution after the miss.
inline constexpr float kMissHold = 1.0f;
inline constexpr float kMissToSolution = 2.5f;
// The heart of the lost life drains.
inline constexpr float kHeartDrain = 0.5f;
// Each expected card lights up this long after the one before.
inline constexpr float kSolutionStep = 0.5f;
// From the solution's start (or the miss, when it is not shown) to the next mini-game: one
// expected card; four when they are shown, and four when they are not.
inline constexpr float kAfterMissOne = 1.0f;
inline constexpr float kAfterMissFour = 2.5f;
inline constexpr float kAfterMissFourUnshown = 1.0f;
// The ring fills again before the next mini-game.
inline constexpr float kRingRefill = 0.5f;

// --- the bonus bar -------------------------------------------------------------------------
// A full bar empties in this long while mini-games run.
inline constexpr float kBonusDrain = 30.0f;
// A correct answer's quarter slides in; a full bar holds, opens the box and slides back.
inline constexpr float kBonusFill = 0.5f;
inline constexpr float kBonusFullHold = 0.5f;
inline constexpr float kBonusEmpty = 0.5f;

// --- the end -------------------------------------------------------------------------------
// The ring runs down; then, a step apart each: the command fades (over kCommandFadeEnd), the
// game fades out (over kGameFadeOut), the game-over screen is pushed, a new game is set up
// beneath it.
inline constexpr float kRingRunDown = 0.5f;
inline constexpr float kEndStep = 0.5f;
inline constexpr float kCommandFadeEnd = 0.3f;
inline constexpr float kGameFadeOut = 0.5f;
// The clear button fades out at once when the game does.
inline constexpr float kClearButtonFadeOut = 0.1f;

}  // namespace FlowTimes
