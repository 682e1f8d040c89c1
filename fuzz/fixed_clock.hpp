#pragma once

#include "support/fixed_clock.hpp"

#include <memory>

namespace pelm::fuzz {

// The clock of every fuzz target: always the same answer, so that a finding reproduces.
inline std::shared_ptr<const Clock> MakeFixedClock() {
  return std::make_shared<testing::FixedClock>(DateTime{2026, 12, 22, 16, 30, 5},
                                               TimeZoneInfo{1, -60, 0, -60});
}

}  // namespace pelm::fuzz
