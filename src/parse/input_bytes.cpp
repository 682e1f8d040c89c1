// Received messages as UTF-8 bytes, split and stored without a string a line.
#include "parse/input_lines.hpp"

#include "genlib/checked.hpp"
#include "genlib/utf8.hpp"
#include "parse/line_end.hpp"

#include <cstring>

namespace pelm::detail {
namespace {

// The 16-bit position of the byte at `offset` in a line whose bytes before it are well formed:
// one unit for each character that begins there, two for one that takes four bytes.
std::int32_t PositionOf(const unsigned char* bytes, std::size_t offset) noexcept {
  std::int32_t units = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) units += bytes[i] >= 0xF0 ? 2 : 1;
  }
  return units + 1;
}

}  // namespace

void InputLines::AddInputBytes(std::string_view utf8) {
  const Mark mark = Save();
  try {
    const std::size_t bom = utf8.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    AddLines(utf8.substr(bom), static_cast<std::int64_t>(bom), true);
  } catch (...) {
    Restore(mark);
    throw;
  }
}

std::size_t InputLines::AddLines(std::string_view text, std::int64_t offset, bool last) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::int32_t count = Count();
  String decoded;
  std::size_t start = 0;
  while (start < size) {
    const LineEnd end = FindLineEnd(bytes + start, size - start);
    const bool ended = end.length < size - start;
    if (!ended && !last) break;
    const unsigned char* line = bytes + start;
    std::size_t length = end.length;
    if (ended && length > 0 && line[length - 1] == '\r') --length;
    Increment(count, "too many input lines");
    if (end.ascii) [[likely]] {
      StoreAscii(line, length, size - start);
    } else {
      std::size_t malformed = kWellFormed;
      decoded.resize(length);
      decoded.resize(DecodeUtf8(line, length, decoded.data(), malformed));
      if (malformed != kWellFormed) {
        throw Error(ErrorKind::Conversion, "malformed UTF-8")
            .AtInput(count, PositionOf(line, malformed))
            .AtByteOffset(offset + static_cast<std::int64_t>(start + malformed));
      }
      Store(decoded);
    }
    hasSlots_ = true;
    start += end.length + (ended ? 1 : 0);
  }
  ++generation_;
  return start;
}

// ASCII is the same text in one byte a character, so the line is stored as received. A usual
// line is copied as a fixed 128 bytes where the message has that many left: a copy of the exact
// size branches on it, and the lengths of lines keep that branch mispredicted.
void InputLines::StoreAscii(const unsigned char* bytes, std::size_t size, std::size_t readable) {
  StoredLine line{nullptr, size};
  if (size != 0) {
    constexpr std::size_t kFixedCopy = 128;
    const bool fixed = size <= kFixedCopy && readable >= kFixedCopy;
    auto* narrow = static_cast<unsigned char*>(Allocate(size, fixed ? kFixedCopy : 0));
    if (fixed) [[likely]] {
      std::memcpy(narrow, bytes, kFixedCopy);
    } else {
      std::memcpy(narrow, bytes, size);
    }
    std::memset(narrow + size, 0, LineText::kReadAhead);
    line.data = narrow;
  }
  lines_.push_back(line);
}

void InputLines::Restore(const Mark& mark) noexcept {
  lines_.Truncate(mark.lines);
  blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(mark.blocks), blocks_.end());
  next_ = mark.next;
  room_ = mark.room;
  stored_ = mark.stored;
  hasSlots_ = mark.hasSlots;
  ++generation_;
}

}  // namespace pelm::detail
