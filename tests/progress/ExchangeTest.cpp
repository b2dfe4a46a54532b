#include "progress/Exchange.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "engine/platform/SettingsStore.h"
#include "progress/PlayerPrefs.h"
#include "tests/support/TempDir.h"

namespace {

// A store in a folder, and what a second process opening that folder would read.
class ExchangeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(store_.open(folder_.str()));
        prefs_.setNeurons(20);
        prefs_.addPurchasedEnergy(3);
    }

    struct OnDisk {
        int neurons;
        int purchased;
        bool operator==(const OnDisk&) const = default;
    };
    OnDisk onDisk() const {
        engine::SettingsStore reader;
        EXPECT_TRUE(reader.open(folder_.str()));
        return {reader.getIntegerForKey("neurons"), reader.getIntegerForKey("purchasedEnergy")};
    }

    void buy() {
        prefs_.addOrSubstractNeurons(-5);
        prefs_.addPurchasedEnergy(1);
    }

    engine::test::TempDir folder_;
    engine::SettingsStore store_;
    PlayerPrefs prefs_{store_};
};

TEST_F(ExchangeTest, BothSidesReachTheFileInOneCommitAndNoFlushCarriesHalf) {
    Exchange exchange(prefs_);
    prefs_.addOrSubstractNeurons(-5);
    // Every PlayerPrefs on the store reads what the exchange set.
    EXPECT_EQ(PlayerPrefs(store_).getNeurons(), 15);
    // A flush from outside (the quit path, another screen) finds nothing of it to write.
    store_.flush();
    EXPECT_EQ(onDisk(), (OnDisk{20, 3}));
    prefs_.addPurchasedEnergy(1);
    EXPECT_EQ(onDisk(), (OnDisk{20, 3}));

    EXPECT_TRUE(exchange.commit());
    EXPECT_FALSE(exchange.isOpen());
    EXPECT_EQ(onDisk(), (OnDisk{15, 4}));
    // Closed: the setters flush on their own again.
    prefs_.setNeurons(7);
    EXPECT_EQ(onDisk(), (OnDisk{7, 4}));
}

TEST_F(ExchangeTest, LeavingWithoutCommitDropsBothSides) {
    struct Case {
        const char* how;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"an early return",
         [this] {
             Exchange exchange(prefs_);
             buy();
         }},
        {"an exception",
         [this] {
             try {
                 Exchange exchange(prefs_);
                 prefs_.addOrSubstractNeurons(-5);
                 throw std::runtime_error("the grant failed");
             } catch (const std::runtime_error&) {
             }
         }},
        {"an exception through a nested exchange",
         [this] {
             try {
                 Exchange outer(prefs_);
                 prefs_.addOrSubstractNeurons(-5);
                 Exchange inner(prefs_);
                 prefs_.addPurchasedEnergy(1);
                 inner.commit();
                 throw std::runtime_error("after the inner commit");
             } catch (const std::runtime_error&) {
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        c.leave();
        EXPECT_EQ(prefs_.getNeurons(), 20);
        EXPECT_EQ(prefs_.getPurchasedEnergy(), 3);
        EXPECT_EQ(onDisk(), (OnDisk{20, 3}));
        EXPECT_EQ(Exchange::innermostOn(store_), nullptr);
    }
}

TEST_F(ExchangeTest, ANestedExchangeCommitsWithTheEnclosingOneOrDropsOnlyItsOwn) {
    {
        Exchange outer(prefs_);
        prefs_.addOrSubstractNeurons(-5);
        {
            // Committed inside: handed to the enclosing exchange, not yet on disk.
            Exchange inner(prefs_);
            prefs_.addPurchasedEnergy(1);
            EXPECT_TRUE(inner.commit());
        }
        EXPECT_EQ(onDisk(), (OnDisk{20, 3}));
        {
            // Dropped inside: only its own value goes.
            Exchange inner(prefs_);
            prefs_.addPurchasedEnergy(100);
            prefs_.addOrSubstractNeurons(-100);
        }
        EXPECT_EQ(prefs_.getNeurons(), 15);
        EXPECT_EQ(prefs_.getPurchasedEnergy(), 4);
        EXPECT_TRUE(outer.commit());
    }
    EXPECT_EQ(onDisk(), (OnDisk{15, 4}));

    // Another store's exchange is no business of this one's.
    engine::SettingsStore other;
    other.openInMemory();
    Exchange elsewhere(other);
    prefs_.setNeurons(9);
    EXPECT_EQ(onDisk(), (OnDisk{9, 4}));
}

TEST_F(ExchangeTest, AResetIsOneCommit) {
    prefs_.firstTime();
    prefs_.setNeurons(57);
    {
        // A reset inside a dropped exchange leaves the progress as it was.
        Exchange exchange(prefs_);
        prefs_.resetGame();
        EXPECT_EQ(prefs_.getNeurons(), 0);
    }
    EXPECT_EQ(prefs_.getNeurons(), 57);
    EXPECT_EQ(onDisk().neurons, 57);
    prefs_.resetGame();
    EXPECT_EQ(onDisk(), (OnDisk{0, 0}));
}

}  // namespace
