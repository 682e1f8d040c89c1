#include "genlib/host_clock.hpp"

#if defined(_WIN32)
#include <windows.h>
#else
#include <cstdlib>
#include <string>
#endif

namespace pelm {

#if !defined(_WIN32)

namespace detail {
namespace {

std::tm Local(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  return local;
}

// Minutes to add to local time to get UTC.
std::int32_t BiasOf(const std::tm& local) {
  return static_cast<std::int32_t>(-local.tm_gmtoff / 60);
}

// The bias at the moment nearest to `moment`, within about a year either way, at which
// daylight time is or is not in effect as asked; false when there is none.
bool NearestBias(std::time_t moment, bool daylight, std::int32_t& bias) {
  constexpr std::time_t kMonth = 30 * 24 * 60 * 60;
  for (int k = 1; k <= 12; ++k) {
    for (const std::time_t sample : {moment + k * kMonth, moment - k * kMonth}) {
      const std::tm local = Local(sample);
      if ((local.tm_isdst > 0) == daylight) {
        bias = BiasOf(local);
        return true;
      }
    }
  }
  return false;
}

}  // namespace

DateTime LocalDateAt(std::time_t moment) {
  const std::tm local = Local(moment);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

// The platform gives offsets at moments, not the zone's rules: the standard offset, and whether
// the zone keeps daylight time at all, come from the nearest moments of the other kind.
TimeZoneInfo TimeZoneAt(std::time_t moment) {
  const std::tm local = Local(moment);
  const std::int32_t bias = BiasOf(local);
  std::int32_t other = 0;
  if (local.tm_isdst > 0) {
    if (!NearestBias(moment, false, other)) return {2, bias, 0, 0};
    return {2, other, 0, bias - other};
  }
  if (!NearestBias(moment, true, other)) return {0, bias, 0, 0};
  return {1, bias, 0, other - bias};
}

}  // namespace detail

namespace {

class PosixClock final : public Clock {
  struct Asked {
    bool known = false;
    std::time_t moment = 0;
    bool zoneSet = false;
    std::string zone;
    TimeZoneInfo answer{};
  };

 public:
  DateTime LocalNow() const override { return detail::LocalDateAt(std::time(nullptr)); }
  // The answer takes up to two dozen conversions of nearby moments, a fifth of a small
  // message's send; a client sending many messages a second asks it again within that second.
  // It is kept for the second and the zone setting it was worked out for.
  TimeZoneInfo TimeZone() const override {
    thread_local Asked asked;
    const std::time_t now = std::time(nullptr);
    const char* zone = std::getenv("TZ");
    if (!asked.known || now != asked.moment || (zone != nullptr) != asked.zoneSet ||
        (zone != nullptr && asked.zone != zone)) {
      asked.answer = detail::TimeZoneAt(now);
      asked.moment = now;
      asked.zoneSet = zone != nullptr;
      asked.zone = zone != nullptr ? zone : "";
      asked.known = true;
    }
    return asked.answer;
  }
};

using HostClockType = PosixClock;

}  // namespace

#else

namespace {

class WindowsClock final : public Clock {
 public:
  DateTime LocalNow() const override {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
  }

  // TIME_ZONE_ID_INVALID becomes -1, which counts as a failed query.
  TimeZoneInfo TimeZone() const override {
    TIME_ZONE_INFORMATION zone{};
    const DWORD answer = GetTimeZoneInformation(&zone);
    return {static_cast<std::int32_t>(answer), zone.Bias, zone.StandardBias, zone.DaylightBias};
  }
};

using HostClockType = WindowsClock;

}  // namespace

#endif

std::shared_ptr<const Clock> HostClock() {
  static const auto clock = std::make_shared<const HostClockType>();
  return clock;
}

}  // namespace pelm
