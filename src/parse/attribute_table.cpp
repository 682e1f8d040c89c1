#include "parse/attribute_table.hpp"

#include "compose/entities.hpp"
#include "genlib/char_search.hpp"
#include "genlib/checked.hpp"
#include "genlib/letter_case.hpp"
#include "genlib/simd/kernels.hpp"

#include <algorithm>
#include <memory>
#include <utility>

namespace pelm::detail {

void AttributeTable::CountAttribute(std::int16_t& count) {
  Increment(count, "more than 32767 attributes");
}

void AttributeTable::Add(std::u16string_view name) {
  loaded_ = {};
  std::int16_t count = count_;
  CountAttribute(count);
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
  return SameUnits(name, pattern);
}

const AttributeEntry* FirstMatch(const AttributeTable& table, std::u16string_view pattern) {
  for (const AttributeEntry& entry : table.Entries()) {
    if (NameMatches(entry.name, pattern)) return &entry;
  }
  return nullptr;
}

namespace {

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
    if constexpr (sizeof(Ch) == 1) {
      // The bytes are a stored line's, whose read-ahead the kernel may read.
      if (room_ - size_ < n + simd::kWidenOvershoot) Grow(size_ + n + simd::kWidenOvershoot);
      simd::WidenInLine(from, n, data_ + size_);
    } else {
      if (room_ - size_ < n) Grow(size_ + n);
      std::copy(from, to, data_ + size_);
    }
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

// Where a start tag's reader puts what it reads: the attribute table, or only the value of the
// first attribute of a name.
class TableSink {
 public:
  explicit TableSink(AttributeTable& table) : table_(table) {}
  void Add(std::u16string_view name) { table_.Add(name); }
  static constexpr bool WantsValue() noexcept { return true; }
  void SetValue(std::u16string_view value) { table_.SetLastValue(value); }
  static constexpr bool Done() noexcept { return false; }

 private:
  AttributeTable& table_;
};

// Counts the attributes as the table would, so that a tag fails where its load would; keeps the
// value of the first whose name matches the pattern, and may end the reading there when the
// rest of the tag cannot fail.
class FirstValueSink {
 public:
  FirstValueSink(std::u16string_view pattern, String& value, bool mayStop)
      : pattern_(pattern), value_(value), mayStop_(mayStop) {}
  // A value that does not close within the tag stays empty, as in the table.
  void Add(std::u16string_view name) {
    AttributeTable::CountAttribute(count_);
    taking_ = !found_ && NameMatches(name, pattern_);
    if (taking_) {
      value_.clear();
      found_ = true;
    }
  }
  bool WantsValue() const noexcept { return taking_; }
  void SetValue(std::u16string_view value) {
    value_.assign(value);
    taking_ = false;
  }
  bool Done() const noexcept { return found_ && !taking_ && mayStop_; }
  bool Found() const noexcept { return found_; }

 private:
  std::u16string_view pattern_;
  String& value_;
  bool mayStop_;
  std::int16_t count_ = 0;
  bool taking_ = false;
  bool found_ = false;
};

// The reader of one start tag; its state carries over from line to line.
template <class Sink>
class AttributeReader {
 public:
  explicit AttributeReader(Sink& sink) : sink_(sink) {}

  // Reads the characters of input line `line`, s[0] standing at position `first`; false once a
  // ">" has stopped the reading, or the sink has all it wants.
  template <class Ch>
  bool Read(const Ch* s, std::size_t n, std::int32_t line, std::int64_t first);
  // The end of an input line within the tag, which separates as a space does.
  void LineEnd();

 private:
  enum class State : std::uint8_t { Between, Name, Value, DoubleQuoted, SingleQuoted };

  void AddName(std::int32_t line, std::int64_t position);
  // An LF or a line end in a value reads as one space, unless it completes a CR's.
  void ValueLineEnd() {
    if (!afterCr_ && sink_.WantsValue()) value_.push_back(u' ');
    afterCr_ = false;
  }

  Sink& sink_;
  State state_ = State::Between;
  bool afterCr_ = false;    // in a value, the character read last was a CR
  bool ampersand_ = false;  // the value holds an "&", so that it may hold references
  Gathered name_;
  Gathered value_;
};

template <class Sink>
void AttributeReader<Sink>::AddName(std::int32_t line, std::int64_t position) {
  try {
    sink_.Add(name_.View());
  } catch (Error& error) {
    error.AtInput(line, static_cast<std::int32_t>(position));
    throw;
  }
}

// Each state skips or takes a run of the characters it passes over at once, up to the next one
// it acts on.
template <class Sink>
template <class Ch>
bool AttributeReader<Sink>::Read(const Ch* s, std::size_t n, std::int32_t line,
                                 std::int64_t first) {
  std::size_t i = 0;
  while (i < n) {
    switch (state_) {
      case State::Between:
        i = simd::SkipToAnyInLine<u' ', u'\t', u'\n', u'\r', u'>'>(s, i, n);
        if (i == n) return true;
        if (s[i] == u'>') return false;
        name_.clear();
        state_ = State::Name;
        ++i;
        break;
      case State::Name: {
        const std::size_t to =
            simd::SkipToAnyInLine<u' ', u'\t', u'\n', u'\r', u'=', u'>'>(s, i, n);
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
        i = simd::SkipToAnyInLine<u'"', u'\''>(s, i, n);
        if (i == n) return true;
        state_ = s[i] == u'"' ? State::DoubleQuoted : State::SingleQuoted;
        afterCr_ = false;
        ampersand_ = false;
        ++i;
        break;
      case State::DoubleQuoted:
      case State::SingleQuoted: {
        // A value the sink does not want is passed over, not gathered.
        const bool wanted = sink_.WantsValue();
        const bool doubleQuoted = state_ == State::DoubleQuoted;
        const char16_t quote = doubleQuoted ? u'"' : u'\'';
        const std::size_t to =
            doubleQuoted ? simd::SkipToAnyInLine<u'\t', u'\n', u'\r', u'"', u'&'>(s, i, n)
                         : simd::SkipToAnyInLine<u'\t', u'\n', u'\r', u'\'', u'&'>(s, i, n);
        if (to > i) {
          if (wanted) value_.Append(s + i, s + to);
          afterCr_ = false;
        }
        i = to;
        if (i == n) return true;
        const char16_t c = s[i++];
        if (c == quote) {
          if (wanted) {
            // A value without "&" decodes to itself.
            const std::u16string_view value = value_.View();
            if (ampersand_) {
              sink_.SetValue(DecodeEntities(value));
            } else {
              sink_.SetValue(value);
            }
            if (sink_.Done()) return false;
          }
          state_ = State::Between;
        } else if (c == u'&') {
          if (wanted) value_.push_back(c);
          ampersand_ = true;
          afterCr_ = false;
        } else if (c == u'\n') {
          ValueLineEnd();
        } else {
          if (wanted) value_.push_back(u' ');
          afterCr_ = c == u'\r';
        }
        break;
      }
    }
  }
  return true;
}

template <class Sink>
void AttributeReader<Sink>::LineEnd() {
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

// Whether reading the node's tag cannot fail: its lines are all there, and too short to hold
// 32768 attributes, each of which takes an "=" after a space or a line end.
bool CannotFail(const NodeRecord& node, const InputLines& lines) {
  if (node.nBegLine < 1 || node.nEndLine < node.nBegLine || node.nEndLine > lines.Count()) {
    return false;
  }
  if (lines.SizeBound() < 32768) return true;
  std::size_t room = 0;
  for (std::int32_t line = node.nBegLine; line <= node.nEndLine; ++line) {
    room += lines.Line(line).size + 1;
    if (room >= 32768) return false;
  }
  return true;
}

template <class Sink>
void ReadAttributes(const NodeRecord& node, const InputLines& lines, Sink& sink) {
  AttributeReader<Sink> reader(sink);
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
  const NodeRecord node = nodes.Slot(nNode);
  table.Reset();
  TableSink sink(table);
  ReadAttributes(node, lines, sink);
  table.Loaded(nNode, nodes.Generation(), lines.Generation());
}

bool FirstAttributeValue(std::int32_t nNode, const NodeTable& nodes, const InputLines& lines,
                         std::u16string_view pattern, String& value) {
  const NodeRecord node = nodes.Slot(nNode);
  FirstValueSink sink(pattern, value, CannotFail(node, lines));
  ReadAttributes(node, lines, sink);
  return sink.Found();
}

void DeferAttributes(std::int32_t nNode, const NodeTable& nodes, const InputLines& lines,
                     AttributeTable& table) {
  if (CannotFail(nodes.Slot(nNode), lines)) {
    table.Defer(nNode, nodes.Generation(), lines.Generation());
  } else {
    GetAttributes(nNode, nodes, lines, table);
  }
}

bool DeferredFirstValue(std::int32_t nNode, const NodeTable& nodes, const InputLines& lines,
                        std::u16string_view pattern, AttributeTable& table, String& value) {
  bool found = false;
  try {
    found = FirstAttributeValue(nNode, nodes, lines, pattern, value);
  } catch (const Error&) {
    // The load fails the same way, and leaves the entries read up to there.
    GetAttributes(nNode, nodes, lines, table);
    throw;
  }
  table.Defer(nNode, nodes.Generation(), lines.Generation());
  return found;
}

void LoadDeferred(const NodeTable& nodes, const InputLines& lines, AttributeTable& table) {
  if (table.Deferred() >= 0) GetAttributes(table.Deferred(), nodes, lines, table);
}

}  // namespace pelm::detail
