// Received messages as bytes, split and stored without a string a line.
#include "parse/input_lines.hpp"

#include "genlib/checked.hpp"
#include "genlib/simd/kernels.hpp"
#include "genlib/utf8.hpp"

#include <algorithm>
#include <cstring>

namespace pelm::detail {
namespace {

constexpr std::size_t kDecodedPieceBytes = std::size_t{1} << 16;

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

void InputLines::AddInputBytes(std::string_view bytes) {
  // An empty block that ClearInput kept serves as the first one where it is large enough.
  if (room_ == stored_ && room_ < FirstBlockUnits(bytes.size())) ReleaseBlocks();
  const Mark mark = Save();
  try {
    const MessageStart start = BeginBytes(bytes);
    const std::string_view text(bytes.data() + start.byteOrderMark,
                                bytes.size() - start.byteOrderMark);
    const auto offset = static_cast<std::int64_t>(start.byteOrderMark);
    if (start.encoding == Encoding::Utf8) {
      if (blocks_.empty()) AddFirstBlock(text.size());
      AddLines(text, offset, true);
    } else {
      // A piece at a time, so that only a piece of the message is held decoded beside the store.
      std::string decoded;
      for (std::size_t at = 0;;) {
        const std::size_t piece = std::min(text.size() - at, kDecodedPieceBytes);
        const bool last = piece == text.size() - at;
        at += AddDecoded(text.substr(at, piece), start.encoding,
                         offset + static_cast<std::int64_t>(at), last, decoded);
        if (last) break;
      }
    }
  } catch (...) {
    Restore(mark);
    throw;
  }
}

std::size_t InputLines::AddDecoded(std::string_view text, Encoding encoding, std::int64_t offset,
                                   bool last, std::string& decoded) {
  std::size_t malformed = kWellFormed;
  const std::size_t before = decoded.size();
  const std::size_t taken = AppendAsUtf8(text, encoding, last, decoded, malformed);
  if (malformed != kWellFormed) {
    // What was decoded before it begins with the line that the lines added did not end.
    const auto* text8 = reinterpret_cast<const unsigned char*>(decoded.data());
    const std::size_t lineStart = decoded.rfind('\n') + 1;
    const auto lineEnds =
        static_cast<std::int64_t>(std::count(decoded.begin(), decoded.end(), '\n'));
    throw Error(ErrorKind::Conversion, "malformed " + std::string(EncodingName(encoding)))
        .AtInput(static_cast<std::int32_t>(Count() + 1 + lineEnds),
                 PositionOf(text8 + lineStart, decoded.size() - lineStart))
        .AtByteOffset(offset + static_cast<std::int64_t>(malformed));
  }
  // UTF-8 made here is well formed, so that AddLines needs no offset for its errors. It reads
  // the unended line again, so it waits for a line end: a long line is read once, not once a
  // piece.
  if (last || decoded.find('\n', before) != std::string::npos)
    decoded.erase(0, AddLines(decoded, 0, last));
  return taken;
}

// ASCII is the same text in one byte a character, so an ASCII line is stored as received: the
// lines between two that are not ASCII are copied together, and each is stored as its place in
// that copy, whose next bytes are its read-ahead. A run is copied once a few kilobytes of it are
// found, while they are still near. The other lines are decoded and stored one by one.
std::size_t InputLines::AddLines(std::string_view text, std::int64_t offset, bool last) {
  constexpr std::size_t kChunk = simd::ChunkMarks::kBytes;
  constexpr std::size_t kCopyAfter = std::size_t{8} << 10;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  const std::int32_t before = Count();
  std::int32_t count = before;
  std::size_t start = 0;          // of the line not yet ended
  bool startNonAscii = false;     // whether it has a byte that is not ASCII in the chunks so far
  std::size_t runStart = 0;       // of the ASCII lines not yet copied
  unsigned char* copy = nullptr;  // where they go
  std::size_t runLimit = 0;       // how far they may reach and their copy still fit there
  // A run from `from` whose first line takes `atLeast` bytes.
  const auto beginRun = [&](std::size_t from, std::size_t atLeast) {
    const std::size_t units = (atLeast + 1) / 2 + 1;
    if (room_ < units + kReadAheadUnits) AddBlock(units);
    runStart = from;
    copy = reinterpret_cast<unsigned char*>(next_);
    runLimit = from + room_ * 2 - LineText::kReadAhead - 1;
  };
  const auto copyRun = [&](std::size_t end) {
    if (end == runStart) return;
    auto* stored = static_cast<unsigned char*>(Allocate(end - runStart));
    simd::CopyBytes(stored, bytes + runStart, end - runStart);
    std::memset(stored + (end - runStart), 0, LineText::kReadAhead);
  };
  // The line from `start` of `length` bytes, the next line beginning at `next`.
  const auto addLine = [&](std::size_t length, std::size_t next, bool ascii) {
    Increment(count, "too many input lines");
    if (ascii) [[likely]] {
      if (next > runLimit) [[unlikely]] {
        copyRun(start);
        beginRun(start, next - start);
      }
      lines_.push_back({copy + (start - runStart), length});
    } else {
      copyRun(start);
      StoreDecoded(bytes + start, length, count, offset + static_cast<std::int64_t>(start));
      beginRun(next, 0);
    }
    start = next;
  };
  const auto takeChunk = [&](const simd::ChunkMarks& marks, std::size_t at) {
    std::uint64_t nonAscii = marks.nonAscii;
    for (std::uint64_t ends = marks.lineEnds; ends != 0; ends &= ends - 1) {
      const std::uint64_t upToEnd = ends ^ (ends - 1);
      const std::size_t end = at + static_cast<std::size_t>(__builtin_ctzll(ends));
      const bool ascii = !startNonAscii && (nonAscii & upToEnd) == 0;
      nonAscii &= ~upToEnd;
      startNonAscii = false;
      std::size_t length = end - start;
      // The readers take a CR that ends a stored line and the line end after it as one CR LF,
      // as AddInput's callers hand such lines. So a CR LF after a CR keeps its CR, and the lone
      // CR before it stays a line end of its own.
      if (length > 0 && bytes[end - 1] == '\r' && (length == 1 || bytes[end - 2] != '\r')) --length;
      addLine(length, end + 1, ascii);
    }
    startNonAscii = startNonAscii || nonAscii != 0;
  };
  beginRun(0, 0);
  std::size_t at = 0;
  for (; size - at >= kChunk; at += kChunk) {
    takeChunk(simd::MarkChunk(bytes + at), at);
    if (start - runStart >= kCopyAfter) {
      copyRun(start);
      beginRun(start, 0);
    }
  }
  if (at < size) {
    unsigned char tail[kChunk] = {};
    std::memcpy(tail, bytes + at, size - at);
    takeChunk(simd::MarkChunk(tail), at);
  }
  // An unended final line keeps a CR at its end.
  if (last && start < size) addLine(size - start, size, !startNonAscii);
  copyRun(start);
  // A line takes no more characters than bytes, its end one of them but for an unended line.
  sizeBound_ += start + 1;
  if (count != before) hasSlots_ = true;
  ++generation_;
  return start;
}

void InputLines::StoreDecoded(const unsigned char* line, std::size_t length, std::int32_t number,
                              std::int64_t offset) {
  // Most such lines have only 8-bit characters, which are decoded straight into their room, as
  // Store would keep them. The others hold a character past 8 bits or are malformed, and are
  // decoded into 16-bit room of one unit a byte, the rest given back.
  auto* narrow = static_cast<unsigned char*>(Allocate(length));
  std::size_t units = 0;
  const bool fits = DecodeUtf8Narrow(line, length, narrow, units);
  GiveBack(length);
  if (fits) {
    Allocate(units);  // the same room, which held `length` bytes
    std::memset(narrow + units, 0, LineText::kReadAhead);
    lines_.push_back({narrow, units});
    return;
  }
  auto* wide = static_cast<char16_t*>(Allocate(length * 2));
  std::size_t malformed = kWellFormed;
  units = DecodeUtf8(line, length, wide, malformed);
  GiveBack((length - units) * 2);
  if (malformed != kWellFormed) {
    throw Error(ErrorKind::Conversion, "malformed UTF-8")
        .AtInput(number, PositionOf(line, malformed))
        .AtByteOffset(offset + static_cast<std::int64_t>(malformed));
  }
  std::memset(wide + units, 0, LineText::kReadAhead);
  lines_.push_back({wide, units | kWideBit});
}

void InputLines::Restore(const Mark& mark) noexcept {
  lines_.Truncate(mark.lines);
  blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(mark.blocks), blocks_.end());
  next_ = mark.next;
  room_ = mark.room;
  stored_ = mark.stored;
  hasSlots_ = mark.hasSlots;
  encoding_ = mark.encoding;
  sizeBound_ = mark.sizeBound;
  ++generation_;
}

}  // namespace pelm::detail
