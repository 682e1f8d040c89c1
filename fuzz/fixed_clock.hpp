#pragma once

#include <pelmxml/clock.hpp>

#include <memory>

namespace pelm::fuzz {

// A clock that always answers the same, so that a finding reproduces.
class FixedClock final : public Clock {
 public:
  DateTime LocalNow() const override { return {2026, 12, 22, 16, 30, 5}; }
  TimeZoneInfo TimeZone() const override { return {1, -60, 0, -60}; }
};

inline std::shared_ptr<const Clock> MakeFixedClock() { return std::make_shared<FixedClock>(); }

}  // namespace pelm::fuzz
