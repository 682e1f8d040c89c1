#include "compose/template_reading.hpp"

#include <pelmxml/template_line.hpp>

#include "genlib/checked.hpp"
#include "genlib/simd/kernels.hpp"

#include <algorithm>
#include <climits>
#include <cstring>

namespace pelm::detail {
namespace {

constexpr std::size_t kNotFound = std::u16string_view::npos;

// Template lines are long enough for the C library's vector compare to pay for its call.
bool SameLine(std::u16string_view a, std::u16string_view b) noexcept {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

// The index of the first ch in line from index from on, or kNotFound.
std::size_t Find(std::u16string_view line, char16_t ch, std::size_t from = 0) {
  if (from >= line.size()) return kNotFound;
  const char16_t* found = simd::FindUnit(line.data() + from, line.size() - from, ch);
  return found == nullptr ? kNotFound : static_cast<std::size_t>(found - line.data());
}

// Positions within a template line are 1-based and 16-bit, 0 standing for "not found"; the
// search after a position starts at that position plus one, which must fit as well. A failure
// names the character whose position does not fit.
class LineReader {
 public:
  LineReader(std::u16string_view line, std::int32_t index) : line_(line), index_(index) {}

  // A start tag with a space before its ">" names the element: true with the name's place.
  bool NamesElement(std::size_t& from, std::size_t& size) const {
    const Int16 open = Position(Find(line_, u'<'));
    if (open == 0) return false;
    from = static_cast<std::size_t>(After(open) - 1);
    const Int16 space = Position(Find(line_, u' ', from));
    if (!ClosedAfter(from, space)) return false;
    size = static_cast<std::size_t>(space - open - 1);
    return true;
  }

  // Notes each placeholder, unlocated, and returns the index where the literal rest of the line
  // starts.
  std::size_t FindPlaceholders(std::vector<ReadPlaceholder>& placeholders) const {
    Int16 lastClose = 0;  // the "]" that closed the last placeholder
    for (;;) {
      const std::size_t from = static_cast<std::size_t>(After(lastClose) - 1);
      const Int16 open = Position(Find(line_, u'[', from));
      if (open == 0) return from;
      const std::size_t close = Find(line_, u']', static_cast<std::size_t>(After(open) - 1));
      // A "[" that nothing closes stays literal text, together with the rest of the line.
      if (close == kNotFound) return from;
      lastClose = Position(close);
      placeholders.push_back(
          {from, static_cast<std::size_t>(open - 1), close, KeywordTable::kAbsent, 0});
    }
  }

 private:
  Int16 Position(std::size_t index) const {
    if (index == kNotFound) return 0;
    try {
      return To16(index + 1, "template line position passes 32767");
    } catch (Error& e) {
      AtPosition(e, index + 1);
      throw;
    }
  }

  Int16 After(Int16 position) const {
    try {
      return Add<Int16>(position, 1, "template line position passes 32767");
    } catch (Error& e) {
      AtPosition(e, static_cast<std::size_t>(position));
      throw;
    }
  }

  void AtPosition(Error& e, std::size_t position) const {
    e.AtTemplate(index_, static_cast<Int32>(std::min<std::size_t>(position, INT32_MAX)));
  }

  // Whether the first ">" from index `from` on stands after the space at position `space`.
  // Where every position of the line fits, no ">" can fail, and the answer is no ">" before the
  // space and one after it: sought from the end of the line, where a tag's ">" mostly stands.
  bool ClosedAfter(std::size_t from, Int16 space) const {
    if (line_.size() > static_cast<std::size_t>(INT16_MAX)) {
      const Int16 close = Position(Find(line_, u'>', from));
      return space != 0 && close != 0 && space < close;
    }
    if (space == 0) return false;
    const std::size_t spaceAt = static_cast<std::size_t>(space - 1);
    if (simd::FindUnit(line_.data() + from, spaceAt - from, u'>') != nullptr) return false;
    const std::size_t last = line_.rfind(u'>');
    return last != kNotFound && last > spaceAt;
  }

  std::u16string_view line_;
  std::int32_t index_;
};

}  // namespace

bool TemplateReading::StartsWith(std::u16string_view line) const noexcept {
  return !lines_.empty() && SameLine(Text(0), line);
}

void TemplateReading::Clear() noexcept { Forget(0); }

void TemplateReading::Release() noexcept {
  String().swap(text_);
  std::vector<ReadLine>().swap(lines_);
  std::vector<ReadPlaceholder>().swap(placeholders_);
  String().swap(key_);
}

std::size_t TemplateReading::Footprint() const noexcept {
  return (text_.capacity() + key_.capacity()) * sizeof(char16_t) +
         lines_.capacity() * sizeof(ReadLine) + placeholders_.capacity() * sizeof(ReadPlaceholder);
}

std::u16string_view TemplateReading::Text(std::size_t at) const noexcept {
  const std::size_t start = at == 0 ? 0 : lines_[at - 1].end;
  return std::u16string_view(text_).substr(start, lines_[at].end - start);
}

void TemplateReading::Forget(std::size_t from) noexcept {
  if (from >= lines_.size()) return;
  text_.resize(from == 0 ? 0 : lines_[from - 1].end);
  placeholders_.resize(lines_[from].first);
  lines_.resize(from);
}

const ReadLine& TemplateReading::Read(std::int32_t index, std::u16string_view line,
                                      const KeywordTable& keywords) {
  const std::size_t at = static_cast<std::size_t>(index - 1);
  if (at < lines_.size()) {
    ReadLine& read = lines_[at];
    if (!read.failure && SameLine(Text(at), line)) {
      if (read.generation != keywords.Generation()) Locate(read, keywords);
      return read;
    }
    Forget(at);
  }
  // What was read is whole or gone.
  const std::size_t units = text_.size();
  const std::size_t placeholders = placeholders_.size();
  try {
    ReadAnew(index, line, keywords);
  } catch (...) {
    text_.resize(units);
    placeholders_.resize(placeholders);
    lines_.resize(at);
    throw;
  }
  return lines_.back();
}

void TemplateReading::ReadAnew(std::int32_t index, std::u16string_view line,
                               const KeywordTable& keywords) {
  const std::size_t start = text_.size();
  const std::size_t first = placeholders_.size();
  text_.append(line);
  ReadLine read{text_.size(), 0, 0, first, 0, 0, 0, 0, nullptr, false, false};
  if (!lines_.empty()) {
    read.element = lines_.back().element;
    read.elementSize = lines_.back().elementSize;
  }
  // A body template often repeats one line for every item: a line equal to the one before names
  // the same element (it either names its own or keeps the one it kept before), and forms the
  // same keys.
  if (!lines_.empty() && !lines_.back().failure && SameLine(Text(lines_.size() - 1), line)) {
    const ReadLine& before = lines_.back();
    read.repeats = true;
    read.marker = before.marker;
    read.rest = before.rest;
    read.missing = before.missing;
    read.generation = before.generation;
    read.count = before.count;
    for (std::size_t p = before.first; p < before.first + before.count; ++p) {
      placeholders_.push_back(placeholders_[p]);
    }
    lines_.push_back(read);
    if (lines_.back().generation != keywords.Generation()) Locate(lines_.back(), keywords);
    return;
  }
  if (IsSectionMarker(line)) {
    read.marker = true;
    lines_.push_back(read);
    Locate(lines_.back(), keywords);
    return;
  }
  const LineReader reader(line, index);
  std::size_t from = 0;
  std::size_t size = 0;
  if (reader.NamesElement(from, size)) {
    read.element = start + from;
    read.elementSize = size;
  }
  // A position past the 16-bit limit fails the line where the expansion reaches it: after the
  // placeholders before it have taken their values.
  try {
    read.rest = reader.FindPlaceholders(placeholders_);
  } catch (const Error&) {
    read.failure = std::current_exception();
  }
  read.count = placeholders_.size() - first;
  // The keys' hashes are made once, when the line is read.
  key_.assign(Element(read)).push_back(u'.');
  const std::size_t prefix = key_.size();
  for (std::size_t p = first; p < placeholders_.size(); ++p) {
    ReadPlaceholder& placeholder = placeholders_[p];
    key_.resize(prefix);
    key_.append(Name(line.substr(placeholder.open + 1, placeholder.close - placeholder.open - 1)));
    placeholder.hash = KeywordTable::HashKey(key_);
  }
  lines_.push_back(read);
  Locate(lines_.back(), keywords);
}

void TemplateReading::Locate(ReadLine& read, const KeywordTable& keywords) {
  const std::u16string_view element = Element(read);
  const std::u16string_view line = Text(static_cast<std::size_t>(&read - lines_.data()));
  key_.assign(element).push_back(u'.');
  read.missing = 0;
  for (std::size_t p = read.first; p < read.first + read.count; ++p) {
    ReadPlaceholder& placeholder = placeholders_[p];
    const std::u16string_view text =
        line.substr(placeholder.open + 1, placeholder.close - placeholder.open - 1);
    placeholder.located = keywords.Locate(key_, Name(text), placeholder.hash);
    if (placeholder.located == KeywordTable::kAbsent) ++read.missing;
  }
  read.generation = keywords.Generation();
}

String TemplateReading::Key(const ReadLine& read, std::u16string_view text) const {
  return String(Element(read)).append(u".").append(Name(text));
}

}  // namespace pelm::detail
