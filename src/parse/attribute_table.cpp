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

// The reader of one start tag; its state carries over from line to line.
class AttributeReader {
 public:
  explicit AttributeReader(AttributeTable& table) : table_(table) {}

  // Reads the characters; false once a ">" has stopped the reading.
  template <class Ch>
  bool Read(const Ch* s, std::size_t n);

 private:
  enum class State : std::uint8_t { Between, Name, Value, DoubleQuoted, SingleQuoted };
  // "0", "3", "4", "5", "6"

  AttributeTable& table_;
  State state_ = State::Between;
  String name_;
  String value_;
};

template <class Ch>
bool AttributeReader::Read(const Ch* s, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = s[i];
    switch (state_) {
      case State::Between:
        if (c == u' ') {
          name_.clear();
          state_ = State::Name;
        } else if (c == u'>') {
          return false;
        }
        break;
      case State::Name:
        if (c == u'>') return false;
        if (c == u'=') {
          table_.Add(name_);
          value_.clear();
          state_ = State::Value;
        } else if (c != u' ' && c != u'\n' && c != u'\r') {
          name_.push_back(c);
        }
        break;
      case State::Value:
        if (c == u'"') {
          state_ = State::DoubleQuoted;
        } else if (c == u'\'') {
          state_ = State::SingleQuoted;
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
        } else if (c != u'\n' && c != u'\r') {
          value_.push_back(c);
        }
        break;
    }
  }
  return true;
}

void ReadAttributes(std::int32_t nNode, const NodeTable& nodes, const InputLines& lines,
                    AttributeTable& table) {
  const NodeRecord node = nodes.Slot(nNode);
  table.Reset();
  const std::int16_t endLine = To16(node.nEndLine, "node ends beyond line 32767");
  const std::int16_t begLine = To16(node.nBegLine, "node begins beyond line 32767");
  AttributeReader reader(table);
  for (std::int16_t line = begLine; line <= endLine; ++line) {
    const LineText text = lines.Line(line);
    // Positions past the end of a line read as no character at all.
    const std::int64_t first = line == begLine ? std::int64_t{node.nBegPos} + 1 : 1;
    const std::int64_t last = std::min<std::int64_t>(
        line == endLine ? node.nEndPos : static_cast<std::int64_t>(text.size),
        static_cast<std::int64_t>(text.size));
    if (first <= last) {
      const auto offset = static_cast<std::size_t>(first - 1);
      const auto size = static_cast<std::size_t>(last - first + 1);
      const bool reading = text.wide ? reader.Read(text.Wide() + offset, size)
                                     : reader.Read(text.Narrow() + offset, size);
      if (!reading) return;
    }
    // The line counter cannot step past line 32767.
    if (line == 32767) ThrowOverflow("attribute reading past line 32767");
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
