/*
 * Lower-cases single UTF-16 units by fixed ranges, independent of the locale, and compares texts
 * on top of that. A unit that no range claims comes back unchanged, surrogates included. Since one
 * unit always maps to one unit, EqualsIgnoringCase can reject texts of different length at once.
 */
#include "genlib/letter_case.hpp"

namespace pelm::detail {

char16_t LowerCase(char16_t c) noexcept {
  const auto shifted = [c](int by) { return static_cast<char16_t>(c + by); };
  if (c < 0x80) return c >= u'A' && c <= u'Z' ? shifted(32) : c;
  // 0xD7 is the multiplication sign, which sits among the capitals and has no small form.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return shifted(32);
  if (c == 0x178) return 0xFF;
  if (c == 0x130) return u'i';
  // Latin Extended-A pairs capital and small letter side by side, changing parity midway.
  if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
    // Capitals are even here, so 0x100 becomes 0x101 and 0x101 stays.
    return c % 2 == 0 ? shifted(1) : c;
  }
  // Here the capitals are odd: 0x139 becomes 0x13A.
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 == 1 ? shifted(1) : c;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return shifted(32);
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return shifted(37);
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return shifted(63);
  if (c >= 0x400 && c <= 0x40F) return shifted(80);
  if (c >= 0x410 && c <= 0x42F) return shifted(32);
  if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F)) {
    return c % 2 == 0 ? shifted(1) : c;
  }
  if (c == 0x4C0) return 0x4CF;
  if (c >= 0x4C1 && c <= 0x4CE) return c % 2 == 1 ? shifted(1) : c;
  if (c >= 0x531 && c <= 0x556) return shifted(48);
  if (c >= 0xFF21 && c <= 0xFF3A) return shifted(32);
  return c;
}

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && LowerCase(a[i]) != LowerCase(b[i])) return false;
  }
  return true;
}

}  // namespace pelm::detail
