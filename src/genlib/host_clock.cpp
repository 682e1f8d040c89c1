#include <pelmxml/clock.hpp>

#if defined(_WIN32)
#include <windows.h>
#else
#include <ctime>
#endif

namespace pelm {
namespace {

#if defined(_WIN32)

class WindowsClock final : public Clock {
 public:
  DateTime LocalNow() const override {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
  }

  TimeZoneInfo TimeZone() const override {
    TIME_ZONE_INFORMATION zone{};
    const DWORD answer = GetTimeZoneInformation(&zone);
    return {static_cast<std::int32_t>(answer), zone.Bias, zone.StandardBias, zone.DaylightBias};
  }
};

using HostClockType = WindowsClock;

#else

// Minutes to add to local time to get UTC at the given moment.
std::int32_t BiasAt(const std::tm& local) {
  return static_cast<std::int32_t>(-local.tm_gmtoff / 60);
}

class PosixClock final : public Clock {
 public:
  DateTime LocalNow() const override {
    const std::tm local = Local(std::time(nullptr));
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
  }

  // The zone's rules are not at hand, only its offsets: the other half of the year tells whether
  // the zone observes daylight time and by how much.
  TimeZoneInfo TimeZone() const override {
    const std::time_t now = std::time(nullptr);
    const std::tm local = Local(now);
    const std::tm other = Local(now + 182 * 24 * 60 * 60);
    const std::int32_t bias = BiasAt(local);
    const std::int32_t otherBias = BiasAt(other);
    if (local.tm_isdst > 0) return {2, otherBias, 0, bias - otherBias};
    if (other.tm_isdst > 0) return {1, bias, 0, otherBias - bias};
    return {0, bias, 0, 0};
  }

 private:
  static std::tm Local(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    return local;
  }
};

using HostClockType = PosixClock;

#endif

}  // namespace

std::shared_ptr<const Clock> HostClock() {
  static const auto clock = std::make_shared<const HostClockType>();
  return clock;
}

}  // namespace pelm
