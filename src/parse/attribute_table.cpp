#include "parse/attribute_table.hpp"

#include "compose/entities.hpp"
#include "genlib/checked.hpp"
#include "genlib/letter_case.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelm::detail {

void AttributeTable::Add(std::u16string_view name) {
  loaded_ = {};
  std::int16_t count = count_;
  Increment(count, "more than 32767 attributes");
  if (static_cast<std::size_t>(count) > entries_.size()) entries_.emplace_back();
  AttributeEntry& entry = entries_[static_cast<std::size_t>(count) - 1];
  entry.name.assign(name);
  entry.value.clear();
  count_ = count;
}

bool NameMatches(std::u16string_view name, std::u16string_view pattern) {
  if (pattern.size() >= 2 && pattern.front() == u'{' && pattern.back() == u'}') {
    return EqualsIgnoringCase(name, pattern.substr(1, pattern.size() - 2));
  }
  return name == pattern;
}

const AttributeEntry* FirstMatch(const AttributeTable& table, std::u16string_view pattern) {
  for (const AttributeEntry& entry : table.Entries()) {
    if (NameMatches(entry.name, pattern)) return &entry;
  }
  return nullptr;
}

namespace {

// The index of the first of the units from i on, or n. The text is a stored input line, after
// which a block can always be read (LineText::kReadAhead).
template <char16_t... Units>
std::size_t Until(const unsigned char* s, std::size_t i, std::size_t n) noexcept {
#if defined(__SSE2__)
  // Names and values are short: one block of 16 most often holds the end.
  for (; i < n; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i hits = (_mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(Units))) | ...);
    if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits))) {
      return std::min(n, i + static_cast<std::size_t>(__builtin_ctz(mask)));
    }
  }
  return n;
#else
  while (i < n && ((s[i] != Units) && ...)) ++i;
  return i;
#endif
}

template <char16_t... Units>
std::size_t Until(const char16_t* s, std::size_t i, std::size_t n) noexcept {
#if defined(__SSE2__)
  for (; i < n; i += 8) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i hits = (_mm_cmpeq_epi16(block, _mm_set1_epi16(static_cast<short>(Units))) | ...);
    if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits))) {
      return std::min(n, i + (static_cast<std::size_t>(__builtin_ctz(mask)) >> 1));
    }
  }
  return n;
#else
  while (i < n && ((s[i] != Units) && ...)) ++i;
  return i;
#endif
}

// A name or value as it is gathered: most fit the room in place, so a load allocates nothing,
// and appending a run of units writes them without a check for each.
class Gathered {
 public:
  Gathered() = default;
  Gathered(const Gathered&) = delete;
  Gathered& operator=(const Gathered&) = delete;

  void clear() noexcept { size_ = 0; }
  std::u16string_view View() const noexcept { return {data_, size_}; }

  template <class Ch>
  void Append(const Ch* from, const Ch* to) {
    const auto n = static_cast<std::size_t>(to - from);
    if (room_ - size_ < n) Grow(size_ + n);
    std::copy(from, to, data_ + size_);
    size_ += n;
  }
  void push_back(char16_t c) { Append(&c, &c + 1); }

 private:
  static constexpr std::size_t kInPlace = 64;

  void Grow(std::size_t needed) {
    const std::size_t room = std::max(2 * room_, needed);
    auto grown = std::make_unique_for_overwrite<char16_t[]>(room);
    std::copy(data_, data_ + size_, grown.get());
    heap_ = std::move(grown);
    data_ = heap_.get();
    room_ = room;
  }

  char16_t inPlace_[kInPlace];
  std::unique_ptr<char16_t[]> heap_;
  char16_t* data_ = inPlace_;
  std::size_t size_ = 0;
  std::size_t room_ = kInPlace;
};

// The reader of one start tag; its state carries over from line to line.
class AttributeReader {
 public:
  explicit AttributeReader(AttributeTable& table) : table_(table) {}

  // Reads the characters of input line `line`, s[0] standing at position `first`; false once a
  // ">" has stopped the reading.
  template <class Ch>
  bool Read(const Ch* s, std::size_t n, std::int32_t line, std::int64_t first);
  // The end of an input line within the tag, which separates as a space does.
  void LineEnd();

 private:
  enum class State : std::uint8_t { Between, Name, Value, DoubleQuoted, SingleQuoted };

  void AddName(std::int32_t line, std::int64_t position);
  // An LF or a line end in a value reads as one space, unless it completes a CR's.
  void ValueLineEnd() {
    if (!afterCr_) value_.push_back(u' ');
    afterCr_ = false;
  }

  AttributeTable& table_;
  State state_ = State::Between;
  bool afterCr_ = false;  // in a value, the character read last was a CR
  Gathered name_;
  Gathered value_;
};

void AttributeReader::AddName(std::int32_t line, std::int64_t position) {
  try {
    table_.Add(name_.View());
  } catch (Error& error) {
    error.AtInput(line, static_cast<std::int32_t>(position));
    throw;
  }
}

// Each state skips or takes a run of the characters it passes over at once, up to the next one
// it acts on.
template <class Ch>
bool AttributeReader::Read(const Ch* s, std::size_t n, std::int32_t line, std::int64_t first) {
  std::size_t i = 0;
  while (i < n) {
    switch (state_) {
      case State::Between:
        i = Until<u' ', u'\t', u'\n', u'\r', u'>'>(s, i, n);
        if (i == n) return true;
        if (s[i] == u'>') return false;
        name_.clear();
        state_ = State::Name;
        ++i;
        break;
      case State::Name: {
        const std::size_t to = Until<u' ', u'\t', u'\n', u'\r', u'=', u'>'>(s, i, n);
        name_.Append(s + i, s + to);
        i = to;
        if (i == n) return true;
        const char16_t c = s[i];
        if (c == u'>') return false;
        if (c == u'=') {
          AddName(line, first + static_cast<std::int64_t>(i));
          value_.clear();
          state_ = State::Value;
        }
        ++i;
        break;
      }
      case State::Value:
        i = Until<u'"', u'\''>(s, i, n);
        if (i == n) return true;
        state_ = s[i] == u'"' ? State::DoubleQuoted : State::SingleQuoted;
        afterCr_ = false;
        ++i;
        break;
      case State::DoubleQuoted:
      case State::SingleQuoted: {
        const bool doubleQuoted = state_ == State::DoubleQuoted;
        const char16_t quote = doubleQuoted ? u'"' : u'\'';
        const std::size_t to = doubleQuoted ? Until<u'\t', u'\n', u'\r', u'"'>(s, i, n)
                                            : Until<u'\t', u'\n', u'\r', u'\''>(s, i, n);
        if (to > i) {
          value_.Append(s + i, s + to);
          afterCr_ = false;
        }
        i = to;
        if (i == n) return true;
        const char16_t c = s[i++];
        if (c == quote) {
          // A value without "&" decodes to itself.
          const std::u16string_view value = value_.View();
          if (value.find(u'&') == std::u16string_view::npos) {
            table_.SetLastValue(value);
          } else {
            table_.SetLastValue(DecodeEntities(value));
          }
          state_ = State::Between;
        } else if (c == u'\n') {
          ValueLineEnd();
        } else {
          value_.push_back(u' ');
          afterCr_ = c == u'\r';
        }
        break;
      }
    }
  }
  return true;
}

void AttributeReader::LineEnd() {
  switch (state_) {
    case State::Between:
      name_.clear();
      state_ = State::Name;
      break;
    case State::DoubleQuoted:
    case State::SingleQuoted:
      ValueLineEnd();
      break;
    default:
      break;
  }
}

void ReadAttributes(std::int32_t nNode, const NodeTable& nodes, const InputLines& lines,
                    AttributeTable& table) {
  const NodeRecord node = nodes.Slot(nNode);
  table.Reset();
  AttributeReader reader(table);
  if (node.nBegLine > node.nEndLine) return;
  for (std::int32_t line = node.nBegLine;; ++line) {
    const std::int64_t first = line == node.nBegLine ? std::int64_t{node.nBegPos} + 1 : 1;
    LineText text;
    try {
      text = lines.Line(line);
    } catch (Error& error) {
      error.AtInput(line, static_cast<std::int32_t>(first));
      throw;
    }
    // Positions past the end of a line read as no character at all.
    const std::int64_t last = std::min<std::int64_t>(
        line == node.nEndLine ? node.nEndPos : static_cast<std::int64_t>(text.size),
        static_cast<std::int64_t>(text.size));
    if (first <= last) {
      const auto offset = static_cast<std::size_t>(first - 1);
      const auto size = static_cast<std::size_t>(last - first + 1);
      const bool reading = text.wide ? reader.Read(text.Wide() + offset, size, line, first)
                                     : reader.Read(text.Narrow() + offset, size, line, first);
      if (!reading) return;
    }
    if (line == node.nEndLine) return;
    reader.LineEnd();
  }
}

}  // namespace

void GetAttributes(std::int32_t nNode, const NodeTable& nodes, const InputLines& lines,
                   AttributeTable& table) {
  if (table.TakeBack(nNode, nodes.Generation(), lines.Generation())) return;
  ReadAttributes(nNode, nodes, lines, table);
  table.Loaded(nNode, nodes.Generation(), lines.Generation());
}

}  // namespace pelm::detail
