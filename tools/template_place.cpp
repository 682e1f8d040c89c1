#include "template_place.hpp"

namespace pelmcli {

std::int32_t TemplateLineOfMessageLine(const pelm::StringArray& lines, std::int32_t n) {
  if (lines.IsNull() || n < 1) return 0;
  for (std::int32_t i = 1; i <= lines.UpperBound(); ++i) {
    // A marker line skips the countdown: for text, marker, text, n = 2 gives 3.
    if (!pelm::IsSectionMarker(lines.At(i)) && --n == 0) return i;
  }
  return 0;
}

}  // namespace pelmcli
