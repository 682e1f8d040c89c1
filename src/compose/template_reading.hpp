#pragma once

#include <pelmxml/text.hpp>

#include "compose/keyword_table.hpp"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>
#include <vector>

namespace pelm::detail {

// A placeholder of a template line: the literal text before it starts at `literal`, its "[" and
// "]" stand at `open` and `close`, and its key, whose KeywordTable::HashKey is `hash`, at
// `located` in the keyword table.
struct ReadPlaceholder {
  std::size_t literal, open, close;
  std::int32_t located;
  std::uint32_t hash;
};

// What one template line gives whatever the values: whether it is a section marker line, the
// element name after it, its placeholders and where the literal rest of the line starts.
struct ReadLine {
  std::size_t end;                   // of the line's units in the reading's text
  std::size_t element, elementSize;  // the element name after the line, in the reading's text
  std::size_t first, count;          // its placeholders in the reading
  std::size_t rest;
  std::size_t missing;         // how many placeholders have keys that are not in the table
  std::uint64_t generation;    // of the keyword table when the keys were located
  std::exception_ptr failure;  // a position past the 16-bit limit, met after the placeholders
  bool marker;
  bool repeats;  // the line before it has the same text
};

// The lines 1 to Count() of one template as read. Reading depends on the line's text and on the
// element name that the lines before it leave, so a template read again from line 1 keeps what
// was read for every line up to the first one whose text changed.
class TemplateReading {
 public:
  std::size_t Count() const noexcept { return lines_.size(); }
  bool StartsWith(std::u16string_view line) const noexcept;
  void Clear() noexcept;
  // Clear, giving back the storage too.
  void Release() noexcept;
  // The bytes of storage the reading holds.
  std::size_t Footprint() const noexcept;

  // Line `index` of the template, whose lines before it were read just before: what was read
  // for it when its text is the same, else the line read in its place, all later lines
  // forgotten. The keys are located in `keywords` as it is now.
  const ReadLine& Read(std::int32_t index, std::u16string_view line, const KeywordTable& keywords);

  const ReadPlaceholder& Placeholder(std::size_t at) const { return placeholders_[at]; }
  std::u16string_view Element(const ReadLine& read) const {
    return std::u16string_view(text_).substr(read.element, read.elementSize);
  }
  // The lookup key of a placeholder whose text is `text`, on the line `read`.
  String Key(const ReadLine& read, std::u16string_view text) const;

  static bool IsAttribute(std::u16string_view text) { return !text.empty() && text.back() == u'='; }
  static std::u16string_view Name(std::u16string_view text) {
    return IsAttribute(text) ? text.substr(0, text.size() - 1) : text;
  }

 private:
  std::u16string_view Text(std::size_t at) const noexcept;
  void Forget(std::size_t from) noexcept;
  void ReadAnew(std::int32_t index, std::u16string_view line, const KeywordTable& keywords);
  void Locate(ReadLine& read, const KeywordTable& keywords);

  String text_;  // the lines read, one after the other
  std::vector<ReadLine> lines_;
  std::vector<ReadPlaceholder> placeholders_;
  String key_;  // made for each key located
};

}  // namespace pelm::detail
