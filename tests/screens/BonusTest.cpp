// The surprise box on its real layout, pushed as the shop and the game push it: taps that
// shake and open the box against its dial, the prizes and their odds for both origins, the
// time-out, the music and leaving.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/LanguageManager.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/ProgressTimer.h"
#include "engine/ui/Text.h"
#include "screens/Navigation.h"
#include "screens/bonus/Bonus.h"
#include "tests/screens/ScreenFixture.h"
#include "tests/support/Input.h"
#include "tests/support/VirtualTime.h"
#include "ui/Utilities.h"

namespace {

using engine::headless::RecordingAudioPlayer;
using engine::test::advance;
using engine::test::tapNode;
using engine::test::tickFrames;
using Op = RecordingAudioPlayer::Op;
using Prize = Bonus::Prize;
using Origin = Navigation::BoxOrigin;

// Only the tails of the recorded paths are compared, so the directory the sounds load from doesn't
// matter to these tests.
constexpr const char* kBoxMusic = "Bonus_48_Mono_4.wav";
constexpr const char* kMenuMusic = "musica_vlm_tamu_Ok_02.wav";

// The length check has to come first: the sizes are unsigned, so a text shorter than the tail
// would wrap the start position to a huge value and compare would throw. An empty tail matches
// every text.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// What the next box would hold if the shared engine were seeded with seed: the prize, the
// last draw and, for Rodude, the amount.
struct Prediction {
    Prize prize = Prize::Energy;
    // For a phrase this is its number, 2 to 12, which is also the key of its text.
    int draw = 0;
    // Stays 0 for any prize but Rodude, so seedFor can use 0 to mean "any amount".
    int amount = 0;
};
// Replays the draws of an opening box in the same order: the prize first, then the Rodude amount
// from the same engine. A change to that order in the box must be made here too. The call reseeds
// the shared engine and leaves it some draws further on, so a test has to seed again before it
// opens the real box.
Prediction predict(std::uint32_t seed, std::string_view origin) {
    engine::seedRandom(seed);
    Prediction p;
    p.prize = Bonus::drawPrize(origin, p.draw);
    if (p.prize == Prize::Rodude) {
        p.amount = engine::random(1, 4);
    }
    return p;
}

// The first seed whose box holds that prize (and that Rodude amount, when given).
std::uint32_t seedFor(Prize prize, std::string_view origin, int amount = 0) {
    // Tries seeds in ascending order, so the same request gives the same seed on every run as long
    // as the draws don't change. The engine is left where the last prediction stopped.
    for (std::uint32_t seed = 1; seed < 10000; ++seed) {
        const Prediction p = predict(seed, origin);
        if (p.prize == prize && (amount == 0 || p.amount == amount)) {
            return seed;
        }
    }
    // ADD_FAILURE records the failure without ending the test. The 0 returned is only a filler,
    // and the caller goes on with it.
    ADD_FAILURE() << "no seed gives that prize";
    return 0;
}

// Holds the set-up and the lookups the tests share. The lookups search the running screen anew at
// each call, so they follow a relaunch, but a pointer kept from before one should not be used
// after it.
class BonusTest : public ScreenFixture {
  protected:
    // The starting balances are not round zeros for neurons, so a test can tell a credit from an
    // untouched value.
    struct Setup {
        Origin origin = Origin::Store;
        bool sound = true;
        int neurons = 10;
        int purchased = 0;
    };

    // The box pushed over a stand-in of its opener, as the navigation unit pushes it, with the
    // push's fade run out; the audio calls recorded from then on.
    Bonus* openBox(const Setup& setup) {
        prefs_.sound(setup.sound);
        prefs_.setNeurons(setup.neurons);
        // Purchased energy can only be added to here, so the difference to the stored value is
        // added to reach the wanted one. With 4 stored and 3 wanted it adds -1.
        prefs_.addPurchasedEnergy(setup.purchased - prefs_.getPurchasedEnergy());
        // Kept in a member so that a test can check that leaving the box brings back this very
        // scene.
        beneath_ = engine::Scene::create();
        Screen::pushWithoutTransition(beneath_);
        tickFrames(2);
        audio_->clear();
        Navigation::openBonus(setup.origin);
        // Input is ignored while the fade runs: the dial counts from creation all the same.
        tickFrames(1);
        // Waits on the transition itself instead of a fixed time, so a tap made after this
        // function returns is not swallowed by the fade.
        while (engine::Director::getInstance()->isInTransition()) {
            tickFrames(1);
        }
        // A function that returns a value can't use ASSERT, so a wrong screen is reported here and
        // nullptr goes back to the caller.
        auto* box = dynamic_cast<Bonus*>(runningScreen());
        EXPECT_NE(box, nullptr) << "the surprise box is not on the stage";
        return box;
    }
    Bonus* openBox() { return openBox(Setup{}); }

    // The dial is found by its type among the direct children of its holder. If it were nested one
    // level deeper this search would miss it, and the callers use the result without a null check.
    engine::ProgressTimer* dial() const {
        engine::Node* holder = node("Panel_Contenedor_Temporizador");
        for (engine::Node* child : holder->getChildren()) {
            if (auto* timer = dynamic_cast<engine::ProgressTimer*>(child)) {
                return timer;
            }
        }
        ADD_FAILURE() << "no dial";
        return nullptr;
    }
    engine::Widget* box() const { return node<engine::Widget>("Panel_3"); }
    // Each pass is a whole touch, began and ended. Twenty passes on a fresh box leave it closed,
    // and the twenty-first opens it.
    void tapBox(int times) {
        for (int i = 0; i < times; ++i) {
            tapNode(box());
        }
    }
    engine::Text* result() const { return node<engine::Text>("Text_Frase"); }
    engine::Text* phrase() const { return node<engine::Text>("Text_Frase_Sabiduria"); }
    // The picture the prize panel shows, nullptr when it shows none.
    engine::Sprite* prizePicture() const {
        // The panel may hold one picture at most. A second one would mean that a new prize was
        // laid over an old picture.
        const auto& children = node("Panel_Image_Prize")->getChildren();
        EXPECT_LE(children.size(), 1u);
        return children.empty() ? nullptr : dynamic_cast<engine::Sprite*>(children.front());
    }
    // Also serves as the sign of how a box ended: an opened box has a particle system directly
    // under the screen's root, while a lost one has none and gives nullptr.
    engine::ParticleSystem* confetti() const {
        for (engine::Node* child : runningScreen()->getRoot()->getChildren()) {
            if (auto* system = dynamic_cast<engine::ParticleSystem*>(child)) {
                return system;
            }
        }
        return nullptr;
    }
    // Requires both the prize panel and the blocking panel to be visible and enabled, because a
    // panel that shows but is disabled, or the reverse, would be a half-finished change of state.
    bool prizePanelShown() const {
        return seen(node("Panel_Prize")) && node<engine::Widget>("Panel_Prize")->isEnabled() &&
               seen(node("Panel_Bloqueo")) && node<engine::Widget>("Panel_Bloqueo")->isEnabled();
    }
    static std::string text(const std::string& key) { return LanguageManager::getString(key); }

    engine::Scene* beneath_ = nullptr;
};

// --- the taps and the dial ------------------------------------------------------------------

TEST_F(BonusTest, TwentyTapsShakeTheBoxAndTheTwentyFirstOpensIt) {
    Bonus* bonus = openBox();
    engine::Node* picture = node("Panel_Imagen_Caja");
    // The counter starts at 20 although the box takes 21 taps: it counts the shakes, and the tap
    // that finds it at 0 opens the box.
    EXPECT_EQ(bonus->getTapsLeft(), 20);
    EXPECT_TRUE(box()->isEnabled());
    EXPECT_FALSE(prizePanelShown());
    // The dial loses 100 % in 5 s, so more than 80 % left means that less than 1 s has passed
    // since the box was created.
    const float dialAtStart = dial()->getPercentage();
    EXPECT_GT(dialAtStart, 80.0f) << "the dial ran during the push's fade only";

    // A touch acts when it begins: the box shakes before the finger lifts.
    engine::test::touch(engine::TouchPhase::Began, engine::test::centreOf(box()));
    EXPECT_EQ(bonus->getTapsLeft(), 19);
    EXPECT_EQ(picture->getNumberOfRunningActions(), 1u) << "the shake has started";
    engine::test::touch(engine::TouchPhase::Ended, engine::test::centreOf(box()));
    EXPECT_LT(picture->getRotation(), 0.0f) << "the shake goes towards -20 degrees first";
    // Longer than one shake, so the picture is at rest and the next taps start from an upright
    // box.
    advance(0.7f);
    EXPECT_FLOAT_EQ(picture->getRotation(), 0.0f) << "a shake ends upright";

    // With the single touch above this makes 20, which uses up the counter and still leaves the
    // box closed.
    tapBox(19);
    EXPECT_EQ(bonus->getTapsLeft(), 0);
    EXPECT_TRUE(box()->isEnabled());
    EXPECT_FALSE(prizePanelShown()) << "twenty taps only shake the box";
    EXPECT_NE(picture->getRotation(), 0.0f) << "the last shake is still running";
    EXPECT_EQ(confetti(), nullptr);

    // Read just before the opening tap, since the fade starts from whatever volume the music has
    // then.
    const float volumeBefore = audio_->getBackgroundMusicVolume();
    tapBox(1);
    EXPECT_FALSE(box()->isEnabled());
    EXPECT_TRUE(prizePanelShown());
    ASSERT_NE(confetti(), nullptr) << "an opened box throws confetti";
    // Anything above zero shows that the tap opened the box and not the end of the countdown. The
    // value is kept to prove later that the dial no longer moves.
    const float dialWhenOpened = dial()->getPercentage();
    EXPECT_GT(dialWhenOpened, 0.0f);

    // The box music fades out over 1 s; the dial has stopped for good.
    advance(0.5f);
    EXPECT_NEAR(audio_->getBackgroundMusicVolume(), volumeBefore * 0.5f, 0.05f);
    // Longer than the dial's full 5 s. A dial still running would reach 0 in this time and turn
    // the result into the loser's text.
    advance(6.0f);
    EXPECT_NEAR(audio_->getBackgroundMusicVolume(), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(dial()->getPercentage(), dialWhenOpened);
    EXPECT_NE(result()->getString(), text("Loser"));
}

// While the player taps, the screen says how many taps the box still needs; a box opened or
// lost needs none, so the count goes.
TEST_F(BonusTest, TheCountOfTapsToBreakTheBoxFollowsEveryTap) {
    struct Case {
        const char* language;
        std::string caption;
        bool timesOut;
    };
    // One language goes through opening the box and the other through the time-out, so both ways
    // of removing the count are covered.
    for (const Case& c :
         {Case{"en", "Taps left: ", false}, Case{"es", "Toques restantes: ", true}}) {
        SCOPED_TRACE(c.language);
        launch(540.0f, 960.0f, c.language);
        Bonus* bonus = openBox();
        auto* count = node<engine::BitmapText>("Text_Golpes");
        EXPECT_TRUE(seen(count));
        EXPECT_EQ(count->getString(), c.caption + "21");
        // The taps to break are the taps left plus the opening one: 20 + 1 = 21 on a new box.
        EXPECT_EQ(bonus->getTapsToBreak(), 21);
        // The scale at rest is read before the first tap, because the beat changes it and must
        // bring it back to this value.
        const float rest = count->getScale();
        tapBox(1);
        EXPECT_EQ(bonus->getTapsToBreak(), 20);
        EXPECT_EQ(count->getString(), c.caption + "20");
        EXPECT_GT(count->getScale(), rest) << "a beat on the tap";
        advance(0.3f);
        EXPECT_FLOAT_EQ(count->getScale(), rest);
        if (c.timesOut) {
            // The dial's whole duration is run from here. Part of it has already gone by, so the
            // countdown is sure to end.
            advance(5.0f);
        } else {
            // One tap was made above, so 19 more leave 21 - 20 = 1.
            tapBox(19);
            EXPECT_EQ(count->getString(), c.caption + "1");
            // Measured right after a tap, while the beat still enlarges the count, so the text has
            // to fit its panel at its larger size too.
            EXPECT_LE(count->getBoundingBox().size.width,
                      count->getParent()->getBoundingBox().size.width);
            tapBox(1);
            ASSERT_TRUE(prizePanelShown());
        }
        EXPECT_FALSE(seen(count)) << "nothing left to count";
        EXPECT_FALSE(seen(node("Panel_Golpes")));
    }
}

TEST_F(BonusTest, ATapAfterTheTimeOutDoesNothing) {
    // Ten neurons and 3 purchased energy are given so that the last two checks would notice any
    // credit made to a lost box.
    Bonus* bonus = openBox(Setup{Origin::Store, true, 10, 3});
    tapBox(5);
    // Taken before the time-out, because the fade of the music belongs to opening the box and a
    // lost box must leave the volume alone.
    const float volume = audio_->getBackgroundMusicVolume();
    advance(5.0f);

    EXPECT_FLOAT_EQ(dial()->getPercentage(), 0.0f);
    EXPECT_FALSE(box()->isEnabled());
    EXPECT_TRUE(prizePanelShown());
    EXPECT_EQ(result()->getString(), text("Loser"));
    EXPECT_EQ(result()->getOpacity(), 255);
    EXPECT_EQ(phrase()->getOpacity(), 0);
    ASSERT_NE(prizePicture(), nullptr);
    EXPECT_TRUE(endsWith(prizePicture()->getTextureFile(), "icono_candado_125.png"));
    EXPECT_EQ(confetti(), nullptr) << "a lost box throws no confetti";
    EXPECT_FLOAT_EQ(audio_->getBackgroundMusicVolume(), volume) << "the music is not faded";

    // With the 5 taps before the time-out this makes 25, enough to open the box if late taps still
    // counted. The counter must stay at 20 - 5 = 15.
    tapBox(20);
    EXPECT_EQ(bonus->getTapsLeft(), 15);
    EXPECT_FALSE(box()->isEnabled());
    EXPECT_EQ(result()->getString(), text("Loser"));
    EXPECT_EQ(confetti(), nullptr);
    EXPECT_EQ(prefs_.getNeurons(), 10);
    EXPECT_EQ(prefs_.getPurchasedEnergy(), 3);
}

// The 21st tap lands in the very tick in which the dial runs out: opening stops the dial
// first, so the player gets the prize and never "Loser" too. Without the tap, that same tick
// ends the countdown, which shows the tap is on the right tick.
TEST_F(BonusTest, TheCountdownEndingOnTheOpeningTickGivesThePrizeOnly) {
    for (const bool tapOnLastTick : {true, false}) {
        SCOPED_TRACE(tapOnLastTick ? "tap on the last tick" : "no tap");
        launch(640.0f, 1136.0f);
        openBox();
        tapBox(20);
        // What the dial loses in one tick at 60 ticks a second: 100 / 300, about 0.333 %.
        const float step = 100.0f / (5.0f * 60.0f);
        // Stops with one tick left: at about 0.667 % the loop goes on, since the limit is 0.5 %,
        // and at about 0.333 % it ends. The half step of margin keeps float rounding from stopping
        // it a tick early or late.
        while (dial()->getPercentage() > step * 1.5f) {
            tickFrames(1);
        }
        // If the dial were already empty, the case below would test a tap after the time-out
        // instead of one on the last tick.
        ASSERT_GT(dial()->getPercentage(), 0.0f);
        ASSERT_TRUE(box()->isEnabled());
        if (tapOnLastTick) {
            // Only the beginning of a touch is sent, because that alone acts on the box. A full
            // tap would also send the end, which this case doesn't need.
            engine::test::touch(engine::TouchPhase::Began, engine::test::centreOf(box()));
            EXPECT_NE(confetti(), nullptr);
            EXPECT_NE(result()->getString(), text("Loser"));
            // Gives a dial that was not stopped ample time to run out and overwrite the prize.
            advance(1.0f);
            EXPECT_NE(result()->getString(), text("Loser"));
            // The engine is not seeded here, so the prize may be a phrase, which has no picture to
            // check.
            if (prizePicture() != nullptr) {
                EXPECT_FALSE(endsWith(prizePicture()->getTextureFile(), "icono_candado_125.png"));
            }
        } else {
            tickFrames(1);
            EXPECT_EQ(result()->getString(), text("Loser"));
            EXPECT_EQ(confetti(), nullptr);
        }
        EXPECT_FALSE(box()->isEnabled());
    }
}

// --- the prizes -----------------------------------------------------------------------------

TEST_F(BonusTest, EachPrizeShowsItsTextPictureAndConfettiAndIsCredited) {
    struct Case {
        Prize prize;
        Origin origin;
        int amount;  // Rodude only: 0 any
    };
    for (const Case& c :
         {Case{Prize::Energy, Origin::Store, 0}, Case{Prize::Rodude, Origin::Game, 0},
          Case{Prize::Phrase, Origin::Store, 0}}) {
        // Translates the opener into the origin string that drawPrize takes, so the prediction
        // uses the same odds as the box opened below.
        const std::string_view origin = c.origin == Origin::Game ? Bonus::kFromGame : "";
        const std::uint32_t seed = seedFor(c.prize, origin, c.amount);
        // seedFor returns the seed alone, so the draws are repeated to learn the amount or the
        // phrase number to expect.
        const Prediction expected = predict(seed, origin);
        SCOPED_TRACE("seed " + std::to_string(seed));
        for (const char* language : kLanguages) {
            SCOPED_TRACE(language);
            launch(720.0f, 1560.0f, language);
            openBox(Setup{c.origin, true, 10, 3});
            tapBox(20);
            // Seeded after the 20 shakes and right before the opening tap, so that the prize is
            // the first thing drawn. Seeding earlier would let any draw made in between shift the
            // result away from the prediction.
            engine::seedRandom(seed);
            tapBox(1);

            // Built inside the language loop, after the launch, because the texts depend on the
            // language in use.
            const std::string congrats = text("Congrats") + " " + text("NowYouHave") + "\n";
            engine::ParticleSystem* thrown = confetti();
            ASSERT_NE(thrown, nullptr) << "every opened box throws confetti";
            const engine::Color4F primary(Utilities::currentColors.primary);
            EXPECT_EQ(thrown->getStartColor(), primary);
            EXPECT_EQ(thrown->getEndColor(), primary);
            // From the top centre of the panel that holds the "Bonus" caption.
            const engine::Node* from = node("Text_Bonus")->getParent();
            EXPECT_FLOAT_EQ(thrown->getPositionX(),
                            from->getPositionX() + from->getContentSize().width * 0.5f);
            EXPECT_FLOAT_EQ(thrown->getPositionY(),
                            from->getPositionY() + from->getContentSize().height);

            switch (c.prize) {
                case Prize::Energy:
                    EXPECT_EQ(result()->getString(),
                              congrats + "1 " + text("Energy") + text("More"));
                    // The 3 purchased at the start plus the 1 won. Neurons are checked as well, so
                    // a prize credited to the wrong balance fails.
                    EXPECT_EQ(prefs_.getPurchasedEnergy(), 4);
                    EXPECT_EQ(prefs_.getNeurons(), 10);
                    ASSERT_NE(prizePicture(), nullptr);
                    EXPECT_TRUE(endsWith(prizePicture()->getTextureFile(), "icono_pila.png"));
                    break;
                case Prize::Rodude:
                    EXPECT_EQ(result()->getString(), congrats + std::to_string(expected.amount) +
                                                         " " + text("Neurons") + text("More"));
                    // The amount comes from the prediction: a draw of 4, for example, must leave
                    // 10 + 4 = 14.
                    EXPECT_EQ(prefs_.getNeurons(), 10 + expected.amount);
                    EXPECT_EQ(prefs_.getPurchasedEnergy(), 3);
                    ASSERT_NE(prizePicture(), nullptr);
                    EXPECT_TRUE(endsWith(prizePicture()->getTextureFile(), "icono_moneda_250.png"));
                    break;
                case Prize::Phrase:
                    // ASSERT ends the test here, since a number outside 2 to 12 has no phrase and
                    // the text checks below would mean nothing.
                    ASSERT_GE(expected.draw, 2);
                    ASSERT_LE(expected.draw, 12);
                    EXPECT_EQ(phrase()->getString(), text(std::to_string(expected.draw)));
                    // Needed beside the check above: if a lookup without a text handed back its
                    // key, both sides there would be equal with no phrase shown at all.
                    EXPECT_NE(phrase()->getString(), std::to_string(expected.draw))
                        << "the phrase key has a text";
                    EXPECT_EQ(phrase()->getOpacity(), 255);
                    EXPECT_EQ(result()->getOpacity(), 0) << "a phrase shows no prize text";
                    EXPECT_EQ(prizePicture(), nullptr) << "a phrase shows no picture";
                    EXPECT_EQ(prefs_.getNeurons(), 10);
                    EXPECT_EQ(prefs_.getPurchasedEnergy(), 3);
                    break;
            }
            if (c.prize != Prize::Phrase) {
                EXPECT_EQ(result()->getOpacity(), 255);
                EXPECT_EQ(phrase()->getOpacity(), 0);
                // The picture takes the colour the phrase's text shows.
                const engine::Color4B shown = phrase()->getTextColor();
                // The text colour carries an alpha value and the sprite's colour has none, so only
                // red, green and blue are compared.
                EXPECT_EQ(prizePicture()->getColor(), engine::Color3B(shown.r, shown.g, shown.b));
            }
        }
    }
}

TEST_F(BonusTest, RodudeAreCappedAt9999) {
    // Asks for the largest amount, 4, so that the sum from 9998 would be 10002 and clearly passes
    // the limit.
    const std::uint32_t seed = seedFor(Prize::Rodude, "", 4);
    SCOPED_TRACE("seed " + std::to_string(seed));
    openBox(Setup{Origin::Store, true, 9998, 0});
    tapBox(20);
    engine::seedRandom(seed);
    tapBox(1);
    // The text names the full prize of 4 although the balance rises by only 1: the cap applies to
    // what is stored, not to what is shown.
    EXPECT_EQ(result()->getString(), text("Congrats") + " " + text("NowYouHave") + "\n4 " +
                                         text("Neurons") + text("More"));
    EXPECT_EQ(prefs_.getNeurons(), 9999);
}

// Over many seeded draws each origin's prizes come up as often as its odds say: within five
// standard deviations of the expected share. A failure names the seed to replay it.
TEST_F(BonusTest, PrizeOddsOfBothOriginsMatchOverSeededDraws) {
    // The shares of an origin add up to 1 with its 11 phrases: for the shop 1/26 + 3/26 + 22/26,
    // and for the game 21/208 + 99/208 + 88/208. Keep that sum when an odd changes.
    struct Odds {
        std::string_view origin;
        double energy, rodude, eachPhrase;
    };
    constexpr int kDraws = 200000;
    // A new seed on each run widens what is tested over time. The environment variable replaces
    // it, and strtoul turns a value that isn't a number into 0.
    std::uint32_t seed = std::random_device{}();
    if (const char* fixed = std::getenv("VELOMIND_TEST_SEED")) {
        seed = static_cast<std::uint32_t>(std::strtoul(fixed, nullptr, 10));
    }
    SCOPED_TRACE("seed " + std::to_string(seed) + " (VELOMIND_TEST_SEED replays it)");
    for (const Odds& odds : {Odds{"", 1.0 / 26, 3.0 / 26, 1.0 / 13},
                             Odds{Bonus::kFromGame, 21.0 / 208, 99.0 / 208, 1.0 / 26}}) {
        SCOPED_TRACE(odds.origin.empty() ? "from the shop" : "from the game");
        // Both origins start from the same seed, so the second one's draws don't depend on how
        // many the first one used.
        engine::seedRandom(seed);
        int energy = 0;
        int rodude = 0;
        // Thirteen places let a phrase number index the vector directly. Places 0 and 1 stay
        // unused.
        std::vector<int> phrases(13, 0);
        for (int i = 0; i < kDraws; ++i) {
            int draw = -1;
            switch (Bonus::drawPrize(odds.origin, draw)) {
                case Prize::Energy:
                    ++energy;
                    break;
                case Prize::Rodude:
                    ++rodude;
                    break;
                case Prize::Phrase:
                    // These two checks also guard the index below: ASSERT leaves the test before a
                    // wrong number could write outside the vector.
                    ASSERT_GE(draw, 2) << "a phrase is numbered 2 to 12";
                    ASSERT_LE(draw, 12);
                    ++phrases[static_cast<std::size_t>(draw)];
                    break;
            }
        }
        const auto expectShare = [](int count, double p, const std::string& what) {
            const double share = static_cast<double>(count) / kDraws;
            // The standard deviation of a share over n draws is sqrt(p(1 - p) / n). For the shop's
            // energy, p = 1/26 gives about 0.00043, so the share may differ by about 0.00215,
            // which is some 430 of the 7692 boxes expected.
            const double sd = std::sqrt(p * (1.0 - p) / kDraws);
            EXPECT_NEAR(share, p, 5.0 * sd) << what;
        };
        expectShare(energy, odds.energy, "energy");
        expectShare(rodude, odds.rodude, "Rodude");
        for (int d = 2; d <= 12; ++d) {
            expectShare(phrases[static_cast<std::size_t>(d)], odds.eachPhrase,
                        "phrase " + std::to_string(d));
        }
    }
}

// The shop's first draw is U(0, 12) on the shared engine by the division method: a copy of the
// generator with the same seed, divided by hand, tells which phrase comes.
TEST_F(BonusTest, TheShopDrawIsTheDivisionMethodOnTheSharedEngine) {
    // The 32-bit range is cut into 13 equal parts of 330382099 values each.
    constexpr std::uint64_t kQuotient = 0xFFFFFFFFull / 13;
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        // Relies on the shared engine being an mt19937 seeded directly with this value. With
        // another generator or another way of seeding, the two would give unrelated numbers.
        std::mt19937 copy(seed);
        std::uint64_t raw = copy();
        // 13 x 330382099 is 4294967287, so the 9 highest raw values fit in no part and are drawn
        // again. Without this the division could give 13.
        while (raw >= 13 * kQuotient) {
            raw = copy();
        }
        // Seed 1 gives 1791095845 as its first raw number. Divided by 330382099 that is 5, so
        // phrase 5 is expected.
        const int expected = static_cast<int>(raw / kQuotient);
        engine::seedRandom(seed);
        int draw = -1;
        const Prize prize = Bonus::drawPrize("", draw);
        // A result of 0 is not checked, because it doesn't settle the prize: by the odds in the
        // test above, its 1/13 is shared equally between energy and Rodude.
        if (expected >= 2) {
            EXPECT_EQ(prize, Prize::Phrase) << "seed " << seed;
            EXPECT_EQ(draw, expected) << "seed " << seed;
        } else if (expected == 1) {
            EXPECT_EQ(prize, Prize::Rodude) << "seed " << seed;
        }
    }
}

// --- the music and leaving ------------------------------------------------------------------

TEST_F(BonusTest, SoundDecidesTheMusicButTheFadesAlwaysRun) {
    for (const bool sound : {true, false}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        launch(640.0f, 1136.0f);
        // A known starting volume makes the fade's midpoint computable: from 0.2 to 1.2 in 0.5 s,
        // the music is at 0.7 after 0.25 s.
        audio_->setBackgroundMusicVolume(0.2f);
        prefs_.sound(sound);
        // The box is pushed by hand instead of through openBox, which would run out the push's
        // fade and with it the rise in volume measured below.
        Screen::pushWithoutTransition(engine::Scene::create());
        tickFrames(2);
        audio_->clear();
        Navigation::openBonus(Origin::Store);
        // Read before any tick, so the music must be requested while the box is being opened, not
        // later.
        const auto played = audio_->callsOf(Op::PlayMusic);
        if (sound) {
            ASSERT_EQ(played.size(), 1u);
            EXPECT_TRUE(endsWith(played[0].path, kBoxMusic));
            EXPECT_TRUE(played[0].loop);
        } else {
            EXPECT_TRUE(played.empty()) << "no box music with sound off";
        }
        // Up to 1.2 over 0.5 s.
        advance(0.25f);
        EXPECT_NEAR(audio_->getBackgroundMusicVolume(), 0.7f, 0.05f);
        advance(0.5f);
        EXPECT_NEAR(audio_->getBackgroundMusicVolume(), 1.2f, 1e-4f);
        // Lets the push finish before the taps, which would otherwise be ignored.
        settle();

        // Opening fades to 0 over 1 s.
        tapBox(21);
        advance(1.1f);
        EXPECT_NEAR(audio_->getBackgroundMusicVolume(), 0.0f, 1e-4f);

        // Leaving prepares the menu music for the screen beneath, paused, at 1.4.
        audio_->clear();
        engine::test::pressBack();
        settle();
        // The list was cleared before the key, so the box's own music can't be mistaken for the
        // menu's.
        const auto menu = audio_->callsOf(Op::PlayMusic);
        if (sound) {
            ASSERT_EQ(menu.size(), 1u);
            EXPECT_TRUE(endsWith(menu[0].path, kMenuMusic));
            EXPECT_TRUE(menu[0].loop);
            EXPECT_TRUE(audio_->isBackgroundMusicPaused());
            EXPECT_FLOAT_EQ(audio_->getBackgroundMusicVolume(), 1.4f);
        } else {
            EXPECT_TRUE(menu.empty()) << "no menu music with sound off";
            // Pausing is checked as well, since with sound off there is no music that leaving
            // would have prepared.
            EXPECT_TRUE(audio_->callsOf(Op::PauseMusic).empty());
        }
    }
}

TEST_F(BonusTest, BackButtonStartsALongFadeAndBackKeyLeavesAtOnce) {
    struct Case {
        const char* name;
        bool button;
    };
    for (const Case& c : {Case{"back button", true}, Case{"back key", false}}) {
        SCOPED_TRACE(c.name);
        launch(640.0f, 1136.0f);
        openBox();
        const std::size_t depth = stackDepth();
        advance(0.5f);
        // The rise in volume on entering is over by now, so a later change can only come from the
        // way the box is left.
        const float volume = audio_->getBackgroundMusicVolume();
        audio_->clear();
        if (c.button) {
            tapNode(node("Panel_Atras"));
            EXPECT_TRUE(audio_->callsOf(Op::PlayEffect).empty()) << "leaving plays no sound";
            // The 4-s fade runs while the screen leaves (0.5 s).
            advance(0.25f);
            EXPECT_LT(audio_->getBackgroundMusicVolume(), volume);
            // After 0.25 s of a 4-s fade 93.75 % of the volume remains. A fade as short as the 1-s
            // one used for opening would be at 75 % and fail here.
            EXPECT_GT(audio_->getBackgroundMusicVolume(), volume * 0.9f);
        } else {
            engine::test::pressBack();
            advance(0.25f);
            EXPECT_FLOAT_EQ(audio_->getBackgroundMusicVolume(), volume) << "no fade on the key";
        }
        settle();
        EXPECT_EQ(stackDepth(), depth - 1);
        EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), beneath_);
    }
}

TEST_F(BonusTest, TheOpenerGivesTheOriginAndEnteringClearsTheReturnPlace) {
    for (const Origin origin : {Origin::Store, Origin::Game}) {
        launch(640.0f, 1136.0f);
        // Set to true beforehand, so that finding it false later proves that entering the box
        // cleared it.
        prefs_.setReturnPlace(true);
        Bonus* bonus = openBox(Setup{origin, true, 10, 0});
        ASSERT_NE(bonus, nullptr);
        EXPECT_EQ(bonus->getBoxOrigin(), origin == Origin::Game ? "noStore" : "");
        EXPECT_FALSE(prefs_.getReturnPlace());
    }
}

// The states a player rests in: the box counting down, an opened box, a lost one.
const bool kRegistered = registerRestingStates({"bonus",
                                                {{"running", {}},
                                                 {"prize",
                                                  [] {
                                                      // Uses the free function screenNode, because these
                                                      // steps also run in tests that have no BonusTest
                                                      // fixture, such as the one that tries the back key
                                                      // in each resting state.
                                                      for (int i = 0; i < 21; ++i) {
                                                          tapNode(screenNode("Panel_3"));
                                                      }
                                                      advance(0.5f);
                                                  }},
                                                 {"loser", [] { advance(6.0f); }}}});

}  // namespace
