// Internal: the tolerance with which accumulated tick times count as having reached a due
// time, so that 30 ticks of 1/60 s reach 0.5 s whatever the rounding of the sum.
#pragma once

namespace engine {

inline constexpr double kTimeEpsilon = 1e-6;

}  // namespace engine
