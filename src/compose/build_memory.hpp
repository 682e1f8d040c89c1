#pragma once

#include "compose/template_reading.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace pelm::detail {

// What Build keeps between calls, so that a client who sends the same kinds of message again
// and again pays once for what depends on the templates alone: the readings of the few
// templates it expanded last, such as an envelope and a body.
class BuildMemory {
 public:
  // The reading for a template whose line 1 is `line`: the one that starts with it, else the
  // one chosen longest ago, emptied.
  TemplateReading& ReadingFor(std::u16string_view line);

 private:
  static constexpr std::size_t kTemplates = 4;
  std::array<TemplateReading, kTemplates> readings_;
  std::array<std::uint64_t, kTemplates> chosen_{};  // when each was chosen last
  std::uint64_t choices_ = 0;
};

}  // namespace pelm::detail
