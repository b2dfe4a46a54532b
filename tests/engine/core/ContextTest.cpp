/*
 * Checks how a Context holds one service per slot and how nested contexts pass on the role of the
 * current one. Constructing a context makes it current and destroying it hands the role back, so
 * blocks and unique_ptrs decide the nesting here. Probe services write their shutdown and
 * destruction into a log, whose order is compared after the context is cleared or destroyed. Free
 * functions such as seedRandom and logPrefix act on whichever context is current at the call.
 */
#include "engine/core/Context.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/WallClock.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

// A service that stands in any slot and writes what happens to it into a shared log. While
// shutting down it checks that every other probe is still installed.
template <ServiceSlot Slot>
class Probe final : public Service {
  public:
    static constexpr ServiceSlot kSlot = Slot;
    // An empty slot is filled from here when get asks for it; the tests recognise that instance by
    // its name. It has no log, so it ends silently.
    static std::unique_ptr<Service> makeDefault() { return std::make_unique<Probe>("default"); }

    explicit Probe(std::string name, std::vector<std::string>* log = nullptr)
        : name_(std::move(name)), log_(log) {}
    // Logged from the destructor, so the entry marks the real end of the object and not merely its
    // removal from the slot.
    ~Probe() override {
        if (log_ != nullptr) {
            log_->push_back("destroyed " + name_);
        }
    }
    void shutDown() override {
        if (log_ == nullptr) {
            return;
        }
        Context& context = Context::current();
        // Uses peek because get would supply a default for an empty slot and hide that a service
        // has gone.
        const bool othersThere = context.peek<Probe<ServiceSlot::Files>>() != nullptr &&
                                 context.peek<Probe<ServiceSlot::Audio>>() != nullptr &&
                                 context.peek<Probe<ServiceSlot::Ads>>() != nullptr;
        log_->push_back("shut down " + name_ + (othersThere ? "" : " alone"));
    }
    const std::string& name() const { return name_; }

  private:
    std::string name_;
    // Not owned and may be null; a log that is given must outlive the probe, whose destructor
    // still writes to it.
    std::vector<std::string>* log_;
};

using Files = Probe<ServiceSlot::Files>;
using Audio = Probe<ServiceSlot::Audio>;
using Ads = Probe<ServiceSlot::Ads>;

TEST(ContextTest, ServicesShutDownThenGoInTheReverseOrderOfTheirSlots) {
    std::vector<std::string> log;
    {
        Context context;
        // Installed out of order: the slots decide, not the order of installing.
        context.exchange<Ads>(std::make_unique<Ads>("ads", &log));
        context.exchange<Files>(std::make_unique<Files>("files", &log));
        context.exchange<Audio>(std::make_unique<Audio>("audio", &log));
    }
    // Two full passes: every service shuts down before the first is destroyed, so no entry ends in
    // "alone". With a single pass, ads would be gone when audio shuts down.
    EXPECT_EQ(log,
              (std::vector<std::string>{"shut down ads", "shut down audio", "shut down files",
                                        "destroyed ads", "destroyed audio", "destroyed files"}));
}

TEST(ContextTest, AContextIsCurrentWhileItLivesAndHasServicesOfItsOwn) {
    Context& outer = Context::current();
    outer.exchange<Audio>(std::make_unique<Audio>("outer"));
    // Draws from a copy, which leaves the outer engine where it was. The value is what the outer
    // engine must return on its own next draw.
    const std::uint32_t outerDraw = [] {
        std::mt19937 copy = Context::current().random();
        return copy();
    }();
    {
        GameIdentity identity;
        identity.logPrefix = "inner-game";
        Context inner(identity);
        EXPECT_EQ(&Context::current(), &inner);
        EXPECT_STREQ(logPrefix(), "inner-game");
        // Its own services (defaults until installed) and its own random engine.
        EXPECT_EQ(inner.get<Audio>().name(), "default");
        seedRandom(99);
        // Comes before the comparison with peek, which creates nothing; here getInstance puts a
        // director into the inner context.
        EXPECT_NE(Director::getInstance(), nullptr);
        EXPECT_EQ(Director::getInstance(), inner.peek<Director>());
    }
    EXPECT_EQ(&Context::current(), &outer);
    EXPECT_EQ(outer.get<Audio>().name(), "outer");
    EXPECT_EQ(outer.random()(), outerDraw) << "the inner seed must not reach the outer engine";
    // The outer context existed before this test, so the probe is taken out again for whatever
    // uses that context next.
    outer.reset<Audio>();
}

TEST(ContextTest, ExchangeGivesBackThePreviousServiceAndNullRestoresTheDefault) {
    Context context;
    // The slot was empty, and exchange reports that as null instead of making a default first.
    EXPECT_EQ(context.exchange<Audio>(std::make_unique<Audio>("first")), nullptr);
    const std::unique_ptr<Audio> first = context.exchange<Audio>(std::make_unique<Audio>("second"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "first");
    EXPECT_EQ(context.get<Audio>().name(), "second");
    // The returned owner is discarded, which destroys "second" at once.
    context.exchange<Audio>(nullptr);
    EXPECT_EQ(context.peek<Audio>(), nullptr);
    EXPECT_EQ(context.get<Audio>().name(), "default");
}

TEST(ContextTest, ClearingEndsTheServicesButKeepsIdentityClockAndRandomEngine) {
    class FixedClock final : public WallClock {
      public:
        std::int64_t nowSeconds() const override { return 42; }
    };
    // The context receives only a pointer to the clock, so the clock is declared first and
    // outlives it.
    const FixedClock clock;
    GameIdentity identity;
    identity.title = "Kept";
    Context context(identity);
    context.setClock(&clock);
    seedRandom(7);
    // A separate engine with the same seed. Its first draw matches the context's only if clearing
    // neither reseeded nor used the engine.
    std::mt19937 expected(7);
    // Declared after the context and therefore destroyed before it; the probe pointing here has to
    // be ended by clear() while the log still exists.
    std::vector<std::string> log;
    context.exchange<Files>(std::make_unique<Files>("files", &log));
    Director* director = Director::getInstance();
    ASSERT_NE(director, nullptr);

    context.clear();

    EXPECT_EQ(log, (std::vector<std::string>{"shut down files alone", "destroyed files"}));
    EXPECT_EQ(context.peek<Director>(), nullptr);
    EXPECT_EQ(context.peek<Files>(), nullptr);
    EXPECT_EQ(context.identity().title, "Kept");
    EXPECT_EQ(wallClock().nowSeconds(), 42);
    EXPECT_EQ(randomEngine()(), expected());
}

// Contexts nest; one ended out of turn is a programming error, and the chain still leads back
// past it, never to it.
TEST(ContextTest, AContextEndedBeforeAnInnerOneIsTakenOutOfTheChain) {
    test::ProgrammingErrorRecorder errors;
    Context& before = Context::current();
    auto outer = std::make_unique<Context>();
    auto inner = std::make_unique<Context>();
    // Ends the outer context while the inner one is current: one error is reported and the inner
    // one stays current.
    outer.reset();
    EXPECT_EQ(errors.count(), 1u);
    EXPECT_EQ(&Context::current(), inner.get());
    // The way back must skip the context already destroyed. This ending is in order, so the error
    // count stays at one.
    inner.reset();
    EXPECT_EQ(&Context::current(), &before);
    EXPECT_EQ(errors.count(), 1u);
}

}  // namespace
}  // namespace engine
