/*
 * Checks reference counting and the autorelease pool through Probe, whose counter shows when
 * objects die. A pooled object starts with one reference that the next drain releases; retain or a
 * RefPtr adds another that outlives the drain. The fixture empties the pool around each test
 * because pool and counter are shared.
 */
#include "engine/core/Ref.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Counts live instances so tests can see exactly when an object dies.
class Probe : public Ref {
  public:
    static inline int alive = 0;
    Probe() { ++alive; }
    ~Probe() override { --alive; }
    bool init(bool ok) { return ok; }
};

class RefTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Drained before the reset, since a leftover Probe dying later would take the counter
        // below zero.
        PoolManager::drain();
        Probe::alive = 0;
    }
    void TearDown() override { PoolManager::drain(); }
};

TEST_F(RefTest, AutoreleasedObjectLivesUntilTheDrainUnlessRetained) {
    Probe* kept = makeAutoreleased<Probe>();
    makeAutoreleased<Probe>();
    kept->retain();
    EXPECT_EQ(Probe::alive, 2);
    EXPECT_EQ(PoolManager::pendingCount(), 2u);
    PoolManager::drain();
    EXPECT_EQ(Probe::alive, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(Probe::alive, 0);
}

TEST_F(RefTest, RefPtrRetainsCopiesMovesAndReleases) {
    RefPtr<Probe> a(makeAutoreleased<Probe>());
    PoolManager::drain();
    ASSERT_EQ(Probe::alive, 1);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    {
        RefPtr<Probe> b = a;
        EXPECT_EQ(a->getReferenceCount(), 2u);
        // A move hands over b's reference, so the count stays 2; the copy into base makes it 3.
        RefPtr<Probe> c = std::move(b);
        EXPECT_FALSE(b);  // NOLINT(bugprone-use-after-move): a moved-from handle is empty
        EXPECT_EQ(a->getReferenceCount(), 2u);
        RefPtr<Ref> base = c;
        EXPECT_EQ(a->getReferenceCount(), 3u);
    }
    EXPECT_EQ(a->getReferenceCount(), 1u);
    // The count is 1 here, so releasing the old object before retaining the new one would destroy
    // it.
    const RefPtr<Probe>& same = a;
    a = same;  // self-assignment keeps the object
    EXPECT_EQ(Probe::alive, 1);
    a.reset();
    EXPECT_EQ(Probe::alive, 0);

    RefPtr<Probe> owned = makeRef<Probe>();
    EXPECT_EQ(owned->getReferenceCount(), 1u);
    EXPECT_EQ(PoolManager::pendingCount(), 0u);
}

TEST_F(RefTest, CreateInitializedDestroysOnFailure) {
    // A failed init destroys the object at once, without a drain.
    EXPECT_EQ(createInitialized<Probe>(false), nullptr);
    EXPECT_EQ(Probe::alive, 0);
    Probe* ok = createInitialized<Probe>(true);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(Probe::alive, 1);
    PoolManager::drain();
    EXPECT_EQ(Probe::alive, 0);
}

// An object whose destructor autoreleases another one: a drain must empty the pool fully.
class Chain : public Ref {
  public:
    ~Chain() override { makeAutoreleased<Probe>(); }
};

TEST_F(RefTest, DrainEmptiesObjectsAutoreleasedWhileDraining) {
    makeAutoreleased<Chain>();
    PoolManager::drain();
    // Chain's destructor adds a Probe during the drain, so a single pass over the first contents
    // would leave one pending.
    EXPECT_EQ(PoolManager::pendingCount(), 0u);
    EXPECT_EQ(Probe::alive, 0);
}

}  // namespace
}  // namespace engine
