#include "compose/build_memory.hpp"

#include <pelmxml/genlib.hpp>

namespace pelm::detail {
namespace {

bool SameZone(const TimeZoneInfo& a, const TimeZoneInfo& b) noexcept {
  return a.answer == b.answer && a.Bias == b.Bias && a.StandardBias == b.StandardBias &&
         a.DaylightBias == b.DaylightBias;
}

}  // namespace

TemplateReading& BuildMemory::ReadingFor(std::u16string_view line) {
  std::size_t pick = 0;
  bool found = false;
  for (std::size_t r = 0; r < kTemplates && !found; ++r) {
    found = readings_[r].StartsWith(line);
    if (found || chosen_[r] < chosen_[pick]) pick = r;
  }
  if (!found) {
    TemplateReading& reading = readings_[pick];
    if (reading.Footprint() > kLargestKept) {
      reading.Release();
    } else {
      reading.Clear();
    }
  }
  chosen_[pick] = ++choices_;
  return readings_[pick];
}

// The text depends on nothing else, and a client sending many messages a second asks for the
// same one again and again.
const String& BuildMemory::TimeStamp(const DateTime& start, const TimeZoneInfo& zone) {
  if (!stamped_ || !(start == stampedAt_) || !SameZone(zone, stampedIn_)) {
    stamped_ = false;
    stamp_ = ToText(GenLib::ZonedTimeStamp(start, u"yyyy-mm-ddThh:mm:ss", u"hh:mm", zone));
    stampedAt_ = start;
    stampedIn_ = zone;
    stamped_ = true;
  }
  return stamp_;
}

}  // namespace pelm::detail
