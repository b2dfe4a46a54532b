#include "engine/core/WallClock.h"

#include <chrono>

namespace engine {
namespace {

class SystemClock final : public WallClock {
  public:
    std::int64_t nowSeconds() const override {
        using namespace std::chrono;
        return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    }
};

const SystemClock kSystemClock;
const WallClock* gClock = &kSystemClock;

}  // namespace

const WallClock& wallClock() {
    return *gClock;
}

void setWallClock(const WallClock* clock) {
    gClock = clock != nullptr ? clock : &kSystemClock;
}

}  // namespace engine
