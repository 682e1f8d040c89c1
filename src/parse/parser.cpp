#include "parse/parser.hpp"

#include "genlib/checked.hpp"
#include "genlib/char_search.hpp"

#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelm::detail {
namespace {

constexpr std::int32_t kNoChar = -1;
constexpr std::u16string_view kCommentPiece = u"*CMT*";

// The tag scanner. The state and every item carry over from line to line. The previous
// character is only ever read at a ">" inside a tag, so it is kept up to date from each "<" on.
class Scanner {
 public:
  explicit Scanner(NodeTable& nodes) : nodes_(nodes), paths_(nodes.Paths()) {}

  template <class Ch>
  void ScanLine(const Ch* s, std::size_t n, std::int32_t j);

 private:
  enum class State : std::uint8_t { Text, Name, Tag, Bang };  // "0", "1", "3", "9"

  // `plain`: the piece is known to hold no ".".
  void RecordNode(std::u16string_view piece, Marker marker, bool plain = false) {
    Increment(open_.nLevel, "more than 32767 open nodes");
    const std::int32_t index = Add(nodes_.Count(), 1, "too many nodes");
    if (open_.nLevel >= 1) {
      open_.cPath = Extend(open_.cPath, open_.nLevel, piece, plain);
      open_.cOpenPath.push_back(index);
    }
    nodes_.PushNode(open_.cPath, open_.nLevel, marker, tagLine_, tagPos_);
  }

  // The element path with `piece` set at depth `level`. A message repeats a few kinds of node
  // at each depth, so the answers given last at the depth are tried first. An answer is kept only
  // when its last piece is the piece set, which then tells it apart from the answer for any
  // other piece.
  PathId Extend(PathId path, std::int16_t level, std::u16string_view piece, bool plain) {
    const auto depth = static_cast<std::size_t>(level);
    if (depth >= lastAtDepth_.size()) lastAtDepth_.resize(depth + 1);
    Recent& recent = lastAtDepth_[depth];
    for (const Extended& last : recent.answers) {
      if (last.from == path && SameText(paths_.LastPiece(last.to), piece)) return last.to;
    }
    const PathId extended =
        plain ? paths_.SetPlainPiece(path, level, piece) : paths_.SetPiece(path, level, piece);
    if (SameText(paths_.LastPiece(extended), piece)) {
      recent.answers[recent.next] = {path, extended};
      recent.next = (recent.next + 1) % kRecentAnswers;
    }
    return extended;
  }

  void CloseInnermost(std::int32_t j, std::int32_t i) { nodes_.PopNode(open_, j, i); }

  // A ">" while the name is read.
  void EndName(std::u16string_view name, std::int32_t j, std::int32_t i, bool plain = false) {
    if (prev_ == u'/') {
      if (afterLt_ == u'?') {
        // a "<?" tag with no space: nothing
      } else if (!name.empty() && afterLt_ != u'/') {
        // a name directly followed by "/>" is an element that closes at once
        RecordNode(name, Marker::Closed, plain);
        CloseInnermost(j, i);
      } else {
        nodes_.MarkNodeEnd(open_, j, i);
      }
    } else if (afterLt_ == u'/') {
      CloseInnermost(j, i);
    } else if (afterLt_ == u'?') {
      // a "<?" tag with no space: nothing
    } else if (!name.empty()) {
      RecordNode(name, Marker::Closed, plain);
    }
    name_.clear();
    afterLt_ = kNoChar;
    state_ = State::Text;
  }

  // The usual start tag: a name that lies within the line and ends at a space or ">", taken
  // without gathering it character by character. False when the name is of another kind.
  template <class Ch>
  bool TakeWholeName(const Ch* s, std::size_t n, std::size_t& i, std::int32_t j) {
    constexpr std::size_t kLongest = 64;
    // Space, ">", "/", carriage return and line feed end the run of name characters, and "."
    // leaves the name to the general path.
    constexpr std::uint64_t kStops = (1ull << 0x20) | (1ull << 0x3E) | (1ull << 0x2F) |
                                     (1ull << 0x0D) | (1ull << 0x0A) | (1ull << 0x2E);
    char16_t buffer[kLongest];
    const std::size_t limit = std::min(n, i + kLongest);
    std::size_t end = i;
#if defined(__SSE2__)
    // A name of up to 15 bytes is found and widened in one step.
    if constexpr (sizeof(Ch) == 1) {
      if (i + 16 <= n) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const auto is = [&chunk](char c) { return _mm_cmpeq_epi8(chunk, _mm_set1_epi8(c)); };
        const __m128i stops = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(is(' '), is('>')), _mm_or_si128(is('/'), is('.'))),
            _mm_or_si128(is('\r'), is('\n')));
        const int mask = _mm_movemask_epi8(stops);
        if (mask != 0) {
          const __m128i zero = _mm_setzero_si128();
          _mm_storeu_si128(reinterpret_cast<__m128i*>(buffer), _mm_unpacklo_epi8(chunk, zero));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(buffer + 8), _mm_unpackhi_epi8(chunk, zero));
          end = i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
      }
    }
#endif
    if (end == i) {
      for (; end < limit; ++end) {
        const Ch c = s[end];
        if (c < 64 && ((kStops >> c) & 1) != 0) break;
        buffer[end - i] = c;
      }
    }
    if (end == i || end == limit || (s[end] != u' ' && s[end] != u'>')) return false;
    const std::u16string_view name(buffer, end - i);
    prev_ = s[end - 1];
    if (s[end] == u' ') {
      RecordNode(name, Marker::Attributes, true);
      state_ = State::Tag;
    } else {
      EndName(name, j, static_cast<std::int32_t>(end + 1), true);
    }
    i = end + 1;
    return true;
  }

  // The next ">" from position i, with the previous character brought up to it; nullptr when
  // the line ends first.
  template <class Ch>
  const Ch* FindTagEnd(const Ch* s, std::size_t n, std::size_t i) {
    const Ch* gt = FindUnit(s + i, n - i, static_cast<Ch>(u'>'));
    TakePrevious(s + i, gt != nullptr ? gt : s + n);
    return gt;
  }

  template <class Ch>
  void TakePrevious(const Ch* first, const Ch* last) {
    while (last != first) {
      if (*--last != u' ') {
        prev_ = *last;
        return;
      }
    }
  }

  struct Extended {
    PathId from = PathTable::kNone;
    PathId to = 0;
  };
  static constexpr std::size_t kRecentAnswers = 4;
  struct Recent {
    Extended answers[kRecentAnswers];
    std::size_t next = 0;
  };

  NodeTable& nodes_;
  PathTable& paths_;
  OpenNodes open_;
  std::vector<Recent> lastAtDepth_;
  State state_ = State::Text;
  String name_;
  std::int32_t afterLt_ = kNoChar;
  std::int32_t prev_ = kNoChar;
  std::int32_t tagLine_ = 0;
  std::int32_t tagPos_ = 0;
};

template <class Ch>
void Scanner::ScanLine(const Ch* s, std::size_t n, std::int32_t j) {
  const auto position = [](std::size_t i) { return static_cast<std::int32_t>(i + 1); };
  std::size_t i = 0;
  while (i < n) {
    switch (state_) {
      case State::Text: {
        const Ch* lt = FindUnit(s + i, n - i, static_cast<Ch>(u'<'));
        if (lt == nullptr) return;
        i = static_cast<std::size_t>(lt - s);
        tagLine_ = j;
        tagPos_ = position(i);
        if (i + 1 < n && s[i + 1] == u'!') {
          RecordNode(kCommentPiece, Marker::None);
          state_ = State::Bang;
        } else {
          afterLt_ = i + 1 < n ? static_cast<std::int32_t>(s[i + 1]) : kNoChar;
          prev_ = u'<';
          state_ = State::Name;
        }
        ++i;
        break;
      }
      case State::Bang: {
        const Ch* gt = FindUnit(s + i, n - i, static_cast<Ch>(u'>'));
        if (gt == nullptr) return;
        i = static_cast<std::size_t>(gt - s);
        CloseInnermost(j, position(i));
        state_ = State::Text;
        ++i;
        break;
      }
      case State::Tag: {
        const Ch* gt = FindTagEnd(s, n, i);
        if (gt == nullptr) return;
        i = static_cast<std::size_t>(gt - s);
        if (prev_ == u'/' || afterLt_ == u'?') CloseInnermost(j, position(i));
        state_ = State::Text;
        ++i;
        break;
      }
      case State::Name: {
        if (afterLt_ == u'/') {
          // An end tag: nothing but its ">" counts.
          const Ch* gt = FindTagEnd(s, n, i);
          if (gt == nullptr) return;
          i = static_cast<std::size_t>(gt - s);
          EndName({}, j, position(i));
          ++i;
          break;
        }
        if (name_.empty() && TakeWholeName(s, n, i, j)) break;
        for (;; ++i) {
          if (i == n) return;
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
            EndName(name_, j, position(i));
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
    const std::size_t size = std::min(line.size, kLongestLine);
    if (line.wide) {
      scanner.ScanLine(line.Wide(), size, j);
    } else {
      scanner.ScanLine(line.Narrow(), size, j);
    }
    // The position counter cannot step past the last character of such a line.
    if (line.size >= kLongestLine) ThrowOverflow("input line too long");
  });
  if (count == std::numeric_limits<std::int32_t>::max()) ThrowOverflow("too many input lines");
}

}  // namespace pelm::detail
