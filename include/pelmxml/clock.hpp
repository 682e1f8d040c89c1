#pragma once

#include <pelmxml/export.hpp>
#include <pelmxml/variant.hpp>

#include <cstdint>
#include <memory>

namespace pelm {

// The platform's time-zone answer.
struct TimeZoneInfo {
  std::int32_t answer;  // 1: standard time in effect, 2: daylight time in effect,
                        // 0: the zone has no daylight saving time, anything else: failure
  std::int32_t Bias, StandardBias, DaylightBias;  // minutes; UTC = local time + bias
};

class PELMXML_API Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime LocalNow() const = 0;  // local date and time to the second
  virtual TimeZoneInfo TimeZone() const = 0;
};

// The machine's clock and time-zone settings.
PELMXML_API std::shared_ptr<const Clock> HostClock();

}  // namespace pelm
