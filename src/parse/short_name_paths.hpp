#pragma once

#include "parse/path_table.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pelm::detail {

// A name of 1 to 15 characters that all fit 8 bits, held as its bytes with zeros after them, so
// that two names compare as two pairs of words.
struct ShortName {
  static constexpr std::size_t kLongest = 15;
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  std::size_t size = 0;
};

// A short name and where its characters stand in the line.
template <class Ch>
struct ShortNameAt {
  ShortName name;
  const Ch* chars;
};

// The names of 8-bit text known at compile time.
constexpr ShortName MakeShortName(std::u16string_view text) {
  ShortName name;
  name.size = text.size();
  for (std::size_t k = 0; k < text.size(); ++k) {
    const auto byte = static_cast<std::uint64_t>(text[k] & 0xFF);
    if (k < 8) {
      name.low |= byte << (8 * k);
    } else {
      name.high |= byte << (8 * (k - 8));
    }
  }
  return name;
}

// The paths that extending a path by a short name gave, so that the next tag of a kind met
// before costs one probe instead of a lookup by its characters. The answers are kept in the path
// table's room, and hold as long as the table is not cleared.
class ShortNamePaths {
 public:
  explicit ShortNamePaths(PathTable& paths) : paths_(paths), room_(paths.ShortNames()) {
    if (room_.Bits() == 0) [[unlikely]]
      room_.Grow();
    Hold();
  }

  // PathTable::Extend(parent, name), where `chars` are the name's characters. Inline in the scan
  // of a line, which meets it at nearly every tag.
  template <class Ch>
  [[gnu::always_inline]] PathId Extend(PathId parent, const ShortName& name, const Ch* chars) {
    const std::uint64_t hash = (name.low * 0x9E3779B97F4A7C15ull) ^
                               (name.high * 0xC2B2AE3D27D4EB4Full) ^
                               (std::uint64_t{parent} * 0x165667B19E3779F9ull);
    const std::size_t index = hash >> shift_;
    const ShortNameRoom::Slot& slot = slots_[index];
    if (slot.low == name.low && slot.high == name.high && slot.parent == parent) [[likely]] {
      return slot.path;
    }
    return Miss(parent, name, chars, index);
  }

 private:
  template <class Ch>
  PathId Miss(PathId parent, const ShortName& name, const Ch* chars, std::size_t index) {
    char16_t piece[ShortName::kLongest];
    for (std::size_t k = 0; k < name.size; ++k) piece[k] = chars[k];
    const std::u16string_view text(piece, name.size);
    const PathId path = HasDot(name) ? paths_.Extend(parent, text) : paths_.Child(parent, text);
    if (room_.Outgrown(++misses_)) [[unlikely]] {
      room_.Grow();
      Hold();
      return path;
    }
    room_.Write(index, {name.low, name.high, parent, path});
    return path;
  }

  // Whether the name holds a ".", told from its bytes at once: zeros pad them, and no byte of
  // the words so changed is zero but where a "." was.
  static bool HasDot(const ShortName& name) noexcept {
    constexpr std::uint64_t kDots = 0x2E2E2E2E2E2E2E2Eull;
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kTops = 0x8080808080808080ull;
    const std::uint64_t low = name.low ^ kDots;
    const std::uint64_t high = name.high ^ kDots;
    return (((low - kOnes) & ~low) | ((high - kOnes) & ~high)) & kTops;
  }

  // The room as it stands, held here for the probes.
  void Hold() noexcept {
    slots_ = room_.Slots();
    shift_ = 64 - room_.Bits();
  }

  PathTable& paths_;
  ShortNameRoom& room_;
  ShortNameRoom::Slot* slots_ = nullptr;
  unsigned shift_ = 0;
  std::size_t misses_ = 0;
};

}  // namespace pelm::detail
