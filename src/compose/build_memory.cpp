#include "compose/build_memory.hpp"

namespace pelm::detail {

TemplateReading& BuildMemory::ReadingFor(std::u16string_view line) {
  std::size_t pick = 0;
  bool found = false;
  for (std::size_t r = 0; r < kTemplates && !found; ++r) {
    found = readings_[r].StartsWith(line);
    if (found || chosen_[r] < chosen_[pick]) pick = r;
  }
  if (!found) readings_[pick].Clear();
  chosen_[pick] = ++choices_;
  return readings_[pick];
}

}  // namespace pelm::detail
