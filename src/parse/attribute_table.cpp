#include "parse/attribute_table.hpp"

#include "build/entities.hpp"
#include "genlib/checked.hpp"
#include "genlib/letter_case.hpp"

#include <algorithm>

namespace pelm::detail {

void AttributeTable::Add(std::u16string_view cAttrName) {
  loaded_ = {};
  std::int16_t count = count_;
  Increment(count, "more than 32767 attributes");
  if (static_cast<std::size_t>(count) > entries_.size()) entries_.emplace_back();
  AttributeEntry& entry = entries_[static_cast<std::size_t>(count) - 1];
  entry.cAttrName.assign(cAttrName);
  entry.cAttrValue.clear();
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
    if (NameMatches(entry.cAttrName, pattern)) return &entry;
  }
  return nullptr;
}

namespace {

// What separates names in a tag, as a space does.
constexpr bool IsWhiteSpace(char16_t c) noexcept {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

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
  }

  AttributeTable& table_;
  State state_ = State::Between;
  bool afterCr_ = false;  // in a value, the character read last was a CR
  String name_;
  String value_;
};

void AttributeReader::AddName(std::int32_t line, std::int64_t position) {
  try {
    table_.Add(name_);
  } catch (Error& error) {
    error.AtInput(line, static_cast<std::int32_t>(position));
    throw;
  }
}

template <class Ch>
bool AttributeReader::Read(const Ch* s, std::size_t n, std::int32_t line, std::int64_t first) {
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = s[i];
    switch (state_) {
      case State::Between:
        if (IsWhiteSpace(c)) {
          name_.clear();
          state_ = State::Name;
        } else if (c == u'>') {
          return false;
        }
        break;
      case State::Name:
        if (c == u'>') return false;
        if (c == u'=') {
          AddName(line, first + static_cast<std::int64_t>(i));
          value_.clear();
          state_ = State::Value;
        } else if (!IsWhiteSpace(c)) {
          name_.push_back(c);
        }
        break;
      case State::Value:
        if (c == u'"') {
          state_ = State::DoubleQuoted;
          afterCr_ = false;
        } else if (c == u'\'') {
          state_ = State::SingleQuoted;
          afterCr_ = false;
        }
        break;
      case State::DoubleQuoted:
      case State::SingleQuoted:
        if (c == (state_ == State::DoubleQuoted ? u'"' : u'\'')) {
          // A value without "&" decodes to itself.
          if (value_.find(u'&') == String::npos) {
            table_.SetLastValue(value_);
          } else {
            table_.SetLastValue(DecodeEntities(value_));
          }
          state_ = State::Between;
        } else if (c == u'\n') {
          ValueLineEnd();
          afterCr_ = false;
        } else if (c == u'\r') {
          value_.push_back(u' ');
          afterCr_ = true;
        } else {
          value_.push_back(c == u'\t' ? u' ' : c);
          afterCr_ = false;
        }
        break;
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
      afterCr_ = false;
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
