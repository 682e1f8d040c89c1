#include "template_place.hpp"

namespace pelmcli {
namespace {

// A line that reads BODY once its spaces (not tabs) around it are removed.
bool IsSectionMarker(const pelm::String& line) {
  const std::size_t first = line.find_first_not_of(u' ');
  if (first == pelm::String::npos) return false;
  const std::size_t last = line.find_last_not_of(u' ');
  return line.compare(first, last + 1 - first, u"BODY") == 0;
}

}  // namespace

std::int32_t TemplateLineOfMessageLine(const pelm::StringArray& lines, std::int32_t n) {
  if (lines.IsNull() || n < 1) return 0;
  for (std::int32_t i = 1; i <= lines.UpperBound(); ++i) {
    if (!IsSectionMarker(lines.At(i)) && --n == 0) return i;
  }
  return 0;
}

}  // namespace pelmcli
