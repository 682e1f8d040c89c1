#include "parse/parser.hpp"

#include "genlib/checked.hpp"
#include "parse/line_search.hpp"
#include "parse/short_name_paths.hpp"

#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelm::detail {
namespace {

constexpr std::int32_t kNoChar = -1;
constexpr std::u16string_view kCommentPiece = u"*CMT*";
constexpr ShortName kCommentName = MakeShortName(kCommentPiece);

// The last character in [first, last) that is not a space, or `otherwise`.
template <class Ch>
std::int32_t LastNotSpace(const Ch* first, const Ch* last, std::int32_t otherwise) {
  while (last != first) {
    if (*--last != u' ') return *last;
  }
  return otherwise;
}

#if defined(__SSE2__)
// The name that begins at `chars`, up to the first character that may end it: a space, ">", "/",
// ".", or a control character, which leaves the name to the scanner's general path. False when
// the name is empty, when no such character lies within 16, or when a character before it does
// not fit 8 bits.
inline bool ReadShortName(__m128i bytes, unsigned wide, ShortName& name) {
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i controlOrSpace = _mm_cmpeq_epi8(_mm_min_epu8(bytes, space), bytes);
  const __m128i dotOrSlash =
      _mm_cmpeq_epi8(_mm_or_si128(bytes, _mm_set1_epi8(1)), _mm_set1_epi8('/'));
  const __m128i gt = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('>'));
  const auto stops = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(controlOrSpace, dotOrSlash), gt)));
  if (stops == 0) return false;
  const auto size = static_cast<unsigned>(__builtin_ctz(stops));
  if (size == 0) return false;
  if ((wide & ((1u << size) - 1)) != 0) return false;
  // Sixteen bytes kept, then sixteen cleared: the mask for a size starts 16 - size bytes in.
  alignas(16) static constexpr unsigned char kKeep[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                          0xFF, 0xFF, 0xFF, 0xFF};
  const __m128i kept =
      _mm_and_si128(bytes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeep + 16 - size)));
  name.low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(kept));
  name.high = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(kept, kept)));
  name.size = size;
  return true;
}

inline bool ReadShortName(const unsigned char* chars, ShortName& name) {
  return ReadShortName(_mm_loadu_si128(reinterpret_cast<const __m128i*>(chars)), 0, name);
}

// 16-bit characters are packed to bytes; one past 8 bits packs to a byte that is no stop, or to 0
// from 0x8000 on, which stops the name where the general path takes it.
inline bool ReadShortName(const char16_t* chars, ShortName& name) {
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + 8));
  const __m128i tops = _mm_packus_epi16(_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8));
  const auto wide =
      static_cast<unsigned>(~_mm_movemask_epi8(_mm_cmpeq_epi8(tops, _mm_setzero_si128())) & 0xFFFF);
  return ReadShortName(_mm_packus_epi16(low, high), wide, name);
}
#endif

// The tag scanner. The state and every item carry over from line to line. The previous
// character is only ever read at a ">" inside a tag, so it is kept up to date from each "<" on.
//
// A tag that lies within its line and is of the usual kinds (an end tag, a comment, a start tag
// with a short name followed by a space or ">") is taken whole where its "<" is found; any other
// goes through the general path, which follows the states character by character.
class Scanner {
 public:
  explicit Scanner(NodeTable& nodes) : nodes_(nodes), paths_(nodes.Paths()), shortNames_(paths_) {}

  // Out of line, so that the loop over the lines keeps its counters in registers.
  template <class Ch>
  [[gnu::noinline]] void ScanLine(const Ch* s, std::size_t n, std::int32_t j);

 private:
  enum class State : std::uint8_t { Text, Name, Tag, Bang };  // "0", "1", "3", "9"

  static std::int32_t Position(std::size_t i) { return static_cast<std::int32_t>(i + 1); }

  // Records a node whose path is extend(path, depth) at the new depth. Should the node count
  // overflow, the path the scanner holds is left extended, which nothing reads after the failure.
  template <class Extend>
  [[gnu::always_inline]] void RecordNodeWith(Marker marker, Extend&& extend) {
    std::int16_t level = level_;
    Increment(level, "more than 32767 open nodes");
    level_ = level;
    if (level < 1) [[unlikely]] {
      nodes_.PushNode(path_, level, marker, tagLine_, tagPos_);
      return;
    }
    const PathId path = extend(path_, level);
    path_ = path;
    NodeRecord& node = nodes_.PushNode(path, level, marker, tagLine_, tagPos_);
    const auto depth = static_cast<std::size_t>(level);
    if (depth >= openSize_) [[unlikely]] {
      open_.resize(depth * 2);
      openSize_ = open_.size();
    }
    open_[depth] = &node;
  }

  // `plain`: the piece is known to hold no ".".
  void RecordNode(std::u16string_view piece, Marker marker, bool plain = false) {
    RecordNodeWith(marker, [&](PathId path, std::int16_t level) {
      return plain ? paths_.SetPlainPiece(path, level, piece) : paths_.SetPiece(path, level, piece);
    });
  }

  template <class Ch>
  [[gnu::always_inline]] void RecordNode(const ShortName& name, const Ch* chars, Marker marker) {
    RecordNodeWith(marker, [&](PathId path, std::int16_t level) {
      return shortNames_.SetPiece(path, level, name, chars);
    });
  }

  // The node open at the depth, or slot 0 when none is.
  NodeRecord& Innermost() {
    return level_ >= 1 ? *open_[static_cast<std::size_t>(level_)] : nodes_.Root();
  }

  // Closes the innermost open node at (j, i), or writes slot 0 when none is open.
  void PopNode(std::int32_t j, std::int32_t i) {
    const std::int16_t level = level_;
    if (level >= 1) [[likely]] {
      nodes_.CloseNode(*open_[static_cast<std::size_t>(level)], j, i);
      path_ = paths_.RemovePiece(path_, level);
      level_ = static_cast<std::int16_t>(level - 1);
      return;
    }
    nodes_.CloseNode(nodes_.Root(), j, i);
    Decrement(level_, "depth below -32768");
  }

  void MarkNodeEnd(std::int32_t j, std::int32_t i) {
    NodeRecord& node = Innermost();
    node.nEndLine = j;
    node.nEndPos = i;
  }

  // The tag whose "<" is at i, taken whole; false, with nothing done, when it is left to the
  // general path. On success i is past the tag, or at the line's end with the state the tag
  // left.
  template <class Ch>
  bool TakeTag(const Ch* s, std::size_t n, std::size_t& i, std::int32_t j);

  // The general path from position i in a state other than "0", until the state is "0" again
  // or the line ends; the position reached.
  template <class Ch>
  std::size_t Resume(const Ch* s, std::size_t n, std::size_t i, std::int32_t j);

  // A ">" while the name is read.
  void EndName(std::u16string_view name, std::int32_t j, std::int32_t i, bool plain = false) {
    if (prev_ == u'/') {
      if (afterLt_ == u'?') {
        // a "<?" tag with no space: nothing
      } else if (!name.empty() && afterLt_ != u'/') {
        // a name directly followed by "/>" is an element that closes at once
        RecordNode(name, Marker::Closed, plain);
        PopNode(j, i);
      } else {
        MarkNodeEnd(j, i);
      }
    } else if (afterLt_ == u'/') {
      PopNode(j, i);
    } else if (afterLt_ == u'?') {
      // a "<?" tag with no space: nothing
    } else if (!name.empty()) {
      RecordNode(name, Marker::Closed, plain);
    }
    name_.clear();
    afterLt_ = kNoChar;
    state_ = State::Text;
  }

  // A name that lies within the line and ends at a space or ">", taken without gathering it
  // character by character. False when the name is of another kind.
  template <class Ch>
  bool TakeWholeName(const Ch* s, std::size_t n, std::size_t& i, std::int32_t j) {
    constexpr std::size_t kLongest = 64;
    // Space, ">", "/", carriage return and line feed end the run of name characters, and "."
    // leaves the name to the character by character path.
    constexpr std::uint64_t kStops = (1ull << 0x20) | (1ull << 0x3E) | (1ull << 0x2F) |
                                     (1ull << 0x0D) | (1ull << 0x0A) | (1ull << 0x2E);
    char16_t buffer[kLongest];
    const std::size_t limit = std::min(n, i + kLongest);
    std::size_t end = i;
    for (; end < limit; ++end) {
      const Ch c = s[end];
      if (c < 64 && ((kStops >> c) & 1) != 0) break;
      buffer[end - i] = c;
    }
    if (end == i || end == limit || (s[end] != u' ' && s[end] != u'>')) return false;
    const std::u16string_view name(buffer, end - i);
    prev_ = s[end - 1];
    if (s[end] == u' ') {
      RecordNode(name, Marker::Attributes, true);
      state_ = State::Tag;
    } else {
      EndName(name, j, Position(end), true);
    }
    i = end + 1;
    return true;
  }

  // The next ">" from position i, with the previous character brought up to it; nullptr when
  // the line ends first.
  template <class Ch>
  const Ch* FindTagEnd(const Ch* s, std::size_t n, std::size_t i) {
    const Ch* gt = FindInLine(s + i, n - i, static_cast<Ch>(u'>'));
    prev_ = LastNotSpace(s + i, gt != nullptr ? gt : s + n, prev_);
    return gt;
  }

  NodeTable& nodes_;
  PathTable& paths_;
  ShortNamePaths shortNames_;
  // The element path and the depth of the open nodes, and the node open at each depth from 1.
  PathId path_ = PathTable::kEmpty;
  std::int16_t level_ = 0;
  std::vector<NodeRecord*> open_ = std::vector<NodeRecord*>(64);
  std::size_t openSize_ = open_.size();  // kept apart so that a push tests one word
  State state_ = State::Text;
  String name_;
  std::int32_t afterLt_ = kNoChar;
  std::int32_t prev_ = kNoChar;
  std::int32_t tagLine_ = 0;
  std::int32_t tagPos_ = 0;
};

template <class Ch>
void Scanner::ScanLine(const Ch* s, std::size_t n, std::int32_t j) {
  std::size_t i = 0;
  if (state_ != State::Text) i = Resume(s, n, i, j);
  while (i < n) {
    const Ch* lt = FindInLine(s + i, n - i, static_cast<Ch>(u'<'));
    if (lt == nullptr) return;
    i = static_cast<std::size_t>(lt - s);
    tagLine_ = j;
    tagPos_ = Position(i);
    if (i + 1 < n && s[i + 1] == u'!') {
      RecordNode(kCommentName, kCommentPiece.data(), Marker::None);
      const Ch* gt = FindInLine(s + i + 2, n - i - 2, static_cast<Ch>(u'>'));
      if (gt == nullptr) {
        state_ = State::Bang;
        return;
      }
      i = static_cast<std::size_t>(gt - s);
      PopNode(j, Position(i));
      ++i;
    } else if (!TakeTag(s, n, i, j)) {
      afterLt_ = i + 1 < n ? static_cast<std::int32_t>(s[i + 1]) : kNoChar;
      prev_ = u'<';
      state_ = State::Name;
      i = Resume(s, n, i + 1, j);
    }
  }
}

template <class Ch>
bool Scanner::TakeTag(const Ch* s, std::size_t n, std::size_t& i, std::int32_t j) {
  if (i + 1 >= n) return false;
  const std::int32_t first = s[i + 1];
  if (first == u'/') {
    // "</>" and the like, whose ">" follows a "/", only mark the end.
    const Ch* gt = FindInLine(s + i + 2, n - i - 2, static_cast<Ch>(u'>'));
    if (gt == nullptr) return false;
    const std::size_t at = static_cast<std::size_t>(gt - s);
    if (LastNotSpace(s + i + 1, gt, u'<') == u'/') {
      MarkNodeEnd(j, Position(at));
    } else {
      PopNode(j, Position(at));
    }
    i = at + 1;
    return true;
  }
#if defined(__SSE2__)
  ShortName name;
  if (!ReadShortName(s + i + 1, name)) return false;
  const std::size_t end = i + 1 + name.size;
  if (end >= n) return false;
  if (s[end] == u'>') {
    if (first == u'?') return false;
    RecordNode(name, s + i + 1, Marker::Closed);
    i = end + 1;
    return true;
  }
  if (s[end] != u' ') return false;
  RecordNode(name, s + i + 1, Marker::Attributes);
  // The name holds no ">", so the search may start right after the "<": it then need not wait
  // for the name's length.
  const Ch* gt = FindInLine(s + i + 1, n - i - 1, static_cast<Ch>(u'>'));
  const std::int32_t previous = LastNotSpace(s + end + 1, gt != nullptr ? gt : s + n, s[end - 1]);
  if (gt == nullptr) {
    prev_ = previous;
    afterLt_ = first;
    state_ = State::Tag;
    i = n;
    return true;
  }
  i = static_cast<std::size_t>(gt - s);
  if (previous == u'/' || first == u'?') PopNode(j, Position(i));
  ++i;
  return true;
#else
  return false;
#endif
}

template <class Ch>
std::size_t Scanner::Resume(const Ch* s, std::size_t n, std::size_t i, std::int32_t j) {
  while (i < n) {
    switch (state_) {
      case State::Text:
        return i;
      case State::Bang: {
        const Ch* gt = FindInLine(s + i, n - i, static_cast<Ch>(u'>'));
        if (gt == nullptr) return n;
        i = static_cast<std::size_t>(gt - s);
        PopNode(j, Position(i));
        state_ = State::Text;
        ++i;
        break;
      }
      case State::Tag: {
        const Ch* gt = FindTagEnd(s, n, i);
        if (gt == nullptr) return n;
        i = static_cast<std::size_t>(gt - s);
        if (prev_ == u'/' || afterLt_ == u'?') PopNode(j, Position(i));
        state_ = State::Text;
        ++i;
        break;
      }
      case State::Name: {
        if (afterLt_ == u'/') {
          // An end tag: nothing but its ">" counts.
          const Ch* gt = FindTagEnd(s, n, i);
          if (gt == nullptr) return n;
          i = static_cast<std::size_t>(gt - s);
          EndName({}, j, Position(i));
          ++i;
          break;
        }
        if (name_.empty() && TakeWholeName(s, n, i, j)) break;
        for (;; ++i) {
          if (i == n) return n;
          const Ch c = s[i];
          if (c == u' ') {
            if (!name_.empty()) {
              RecordNode(name_, Marker::Attributes);
              name_.clear();
              state_ = State::Tag;
              ++i;
              break;
            }
            continue;
          }
          if (c == u'>') {
            EndName(name_, j, Position(i));
            ++i;
            break;
          }
          if (c != u'\n' && c != u'\r' && c != u'/') name_.push_back(static_cast<char16_t>(c));
          prev_ = c;
        }
        break;
      }
    }
  }
  return i;
}

}  // namespace

void Parse(const InputLines& lines, NodeTable& nodes) {
  constexpr std::size_t kLongestLine = std::numeric_limits<std::int32_t>::max();
  const std::int32_t count = lines.Count();
  nodes.Reset(count);
  Scanner scanner(nodes);
  struct ReleaseSpare {
    NodeTable& nodes;
    ~ReleaseSpare() { nodes.ReleaseSpare(); }
  } release{nodes};
  lines.ForEachLine([&](const LineText& line, std::int32_t j) {
    const auto scan = [&](std::size_t size) {
      if (line.wide) {
        scanner.ScanLine(line.Wide(), size, j);
      } else {
        scanner.ScanLine(line.Narrow(), size, j);
      }
    };
    if (line.size < kLongestLine) [[likely]] {
      scan(line.size);
      return;
    }
    scan(kLongestLine);
    // The position counter cannot step past the last character of such a line.
    ThrowOverflow("input line too long");
  });
  if (count == std::numeric_limits<std::int32_t>::max()) ThrowOverflow("too many input lines");
}

}  // namespace pelm::detail
