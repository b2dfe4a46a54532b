// A wall clock the test sets by hand, installed for the lifetime of the object.
#pragma once

#include <cstdint>

#include "engine/core/WallClock.h"

class FakeWallClock final : public engine::WallClock {
  public:
    explicit FakeWallClock(std::int64_t now) : now_(now) { engine::setWallClock(this); }
    ~FakeWallClock() override { engine::setWallClock(nullptr); }
    FakeWallClock(const FakeWallClock&) = delete;
    FakeWallClock& operator=(const FakeWallClock&) = delete;

    std::int64_t nowSeconds() const override { return now_; }
    void set(std::int64_t now) { now_ = now; }
    void advance(std::int64_t seconds) { now_ += seconds; }

  private:
    std::int64_t now_;
};
