#pragma once

#include <pelmxml/clock.hpp>
#include <pelmxml/text.hpp>

#include "compose/template_reading.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pelm::detail {

// What Build keeps between calls, so that a client who sends the same kinds of message again
// and again pays once for what depends on the templates alone: the readings of the few
// templates it expanded last, such as an envelope and a body, and the time stamp of the last
// second.
class BuildMemory {
 public:
  // The reading for a template whose line 1 is `line`: the one that starts with it, else the
  // one chosen longest ago, emptied; released when it is too large to keep the room of, so that
  // a large template built once is not held as long as the object.
  TemplateReading& ReadingFor(std::u16string_view line);
  // The text of ZonedTimeStamp for the start time in the zone, with the patterns of Build.
  const String& TimeStamp(const DateTime& start, const TimeZoneInfo& zone);

 private:
  static constexpr std::size_t kTemplates = 4;
  // Far more than the templates of the messages a client sends again and again take.
  static constexpr std::size_t kLargestKept = std::size_t{256} * 1024;
  std::array<TemplateReading, kTemplates> readings_;
  std::array<std::uint64_t, kTemplates> chosen_{};  // when each was chosen last
  std::uint64_t choices_ = 0;
  bool stamped_ = false;
  DateTime stampedAt_{};
  TimeZoneInfo stampedIn_{};
  String stamp_;
};

}  // namespace pelm::detail
