#include <pelmxml/genlib.hpp>

#include "genlib/checked.hpp"
#include "genlib/date_format.hpp"

#include <cstdlib>

namespace pelm::GenLib {
namespace {

using detail::Int16;
using detail::Int32;

// Minutes to add to local time to get UTC. A zone without daylight saving time answers 0 and
// has its offset in Bias; a failed query answers anything else and counts as UTC.
Int16 Offset(const TimeZoneInfo& zone) {
  constexpr const char* what = "time-zone bias out of range";
  switch (zone.answer) {
    case 0:
      return detail::To16(zone.Bias, what);
    case 1:
      return detail::To16(detail::Add<Int32>(zone.Bias, zone.StandardBias, what), what);
    case 2:
      return detail::To16(detail::Add<Int32>(zone.Bias, zone.DaylightBias, what), what);
    default:
      return 0;
  }
}

}  // namespace

Variant ZonedTimeStamp(const DateTime& vDate, const Variant& vDateFormat,
                       const Variant& vZoneFormat) {
  return ZonedTimeStamp(vDate, vDateFormat, vZoneFormat, HostClock()->TimeZone());
}

// The stamp shows vDate itself, the local time, so that with the suffix it names the moment
// meant: local 12:00:00 at offset 300 is T12:00:00-05:00.
Variant ZonedTimeStamp(const DateTime& vDate, const Variant& vDateFormat,
                       const Variant& vZoneFormat, const TimeZoneInfo& zone) {
  const Int16 offset = Offset(zone);
  if (vDateFormat.IsMissing()) return Variant(vDate);
  String out = detail::FormatDate(vDate, ToText(vDateFormat));
  if (!vZoneFormat.IsMissing()) {
    const String zonePattern = ToText(vZoneFormat);
    out.push_back(offset < 0 ? u'+' : u'-');  // "-" for 0 as well
    const int magnitude = std::abs(static_cast<int>(offset));
    const DateTime timeOfDay{1899, 12, 30, magnitude / 60 % 24, magnitude % 60, 0};
    out.append(detail::FormatDate(timeOfDay, zonePattern));
  }
  return Variant(std::move(out));
}

}  // namespace pelm::GenLib
