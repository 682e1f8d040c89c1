#pragma once

#include <pelmxml/clock.hpp>

namespace pelm::testing {

// A clock that answers what the test set, and counts how often the time was read.
class FixedClock : public Clock {
 public:
  explicit FixedClock(DateTime now = {2010, 3, 15, 14, 5, 9}, TimeZoneInfo zone = {0, 0, 0, 0})
      : now(now), zone(zone) {}

  DateTime LocalNow() const override {
    ++reads;
    return now;
  }
  TimeZoneInfo TimeZone() const override { return zone; }

  DateTime now;
  TimeZoneInfo zone;
  mutable int reads = 0;
};

}  // namespace pelm::testing
