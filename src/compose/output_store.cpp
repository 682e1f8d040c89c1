#include "compose/output_store.hpp"

#include "genlib/checked.hpp"
#include "genlib/utf8.hpp"

#include <algorithm>

namespace pelm::detail {

void OutputStore::AddOutputLine(std::u16string_view cSection, std::u16string_view cLine) {
  if (cSection == u"HEADER") {
    AddOutputLine(Section::Header, cLine);
  } else if (cSection == u"BODY") {
    AddOutputLine(Section::Body, cLine);
  } else if (cSection == u"FOOTER") {
    AddOutputLine(Section::Footer, cLine);
  }
}

void OutputStore::AddOutputLine(Section section, std::u16string_view cLine) {
  String& text = TextOf(section);
  const std::size_t start = text.size();
  text.append(cLine);
  try {
    EndLine(section);
  } catch (...) {
    text.resize(start);
    throw;
  }
}

void OutputStore::EndLine(Section section) {
  Lines& lines = Of(section);
  std::int32_t count = Count(section);
  Increment(count, "output section is full");
  lines.ends.push_back(lines.text.size());
}

void OutputStore::ClearOutput() noexcept {
  for (Lines& lines : sections_) {
    lines.text.clear();
    lines.ends.clear();
  }
}

String OutputStore::Line(Section section, std::int32_t index) const {
  const Lines& lines = Of(section);
  const std::size_t at = static_cast<std::size_t>(index);
  const std::size_t start = at == 0 ? 0 : lines.ends[at - 1];
  return lines.text.substr(start, lines.ends[at] - start);
}

std::int16_t OutputStore::MessageLineCount() const {
  const std::int32_t sum = Add(Add(Count(Section::Header), Count(Section::Body)),
                               Count(Section::Footer), "message has too many lines");
  return To16(sum, "message has more than 32767 lines");
}

String OutputStore::MessageLine(std::int16_t nLine) const {
  if (nLine <= 0) return {};
  // Each running total is converted only when the line lies beyond the sections before it.
  const std::int32_t header = Count(Section::Header);
  if (nLine <= To16(header, "header has more than 32767 lines")) {
    return Line(Section::Header, nLine - 1);
  }
  const std::int32_t body = Add(header, Count(Section::Body), "message has too many lines");
  if (nLine <= To16(body, "header and body have more than 32767 lines")) {
    return Line(Section::Body, nLine - header - 1);
  }
  const std::int32_t all = Add(body, Count(Section::Footer), "message has too many lines");
  if (nLine <= To16(all, "message has more than 32767 lines")) {
    return Line(Section::Footer, nLine - body - 1);
  }
  return {};
}

std::size_t OutputStore::Units() const noexcept {
  std::size_t units = 0;
  for (const Lines& lines : sections_) units += lines.text.size();
  return units;
}

namespace {

// The lines of a section are converted to UTF-8 a run of lines at a time, where one call for
// each line cost as much as the conversion itself. A run stays short, so that the room made for
// its longest form stays small, and ends where a line ends with the first half of a surrogate
// pair: that line alone writes it as an unpaired unit, whatever the line after it starts with.
constexpr std::size_t kRunUnits = 4096;

template <class OnRun>
void ForEachRun(std::u16string_view text, const std::vector<std::size_t>& ends, OnRun onRun) {
  std::size_t run = 0;
  std::size_t start = 0;  // of the line
  for (const std::size_t end : ends) {
    if (start > run &&
        (end - run > kRunUnits || (text[start - 1] >= 0xD800 && text[start - 1] <= 0xDBFF))) {
      onRun(text.substr(run, start - run));
      run = start;
    }
    start = end;
  }
  if (start > run) onRun(text.substr(run, start - run));
}

}  // namespace

std::string OutputStore::MessageBytes() const {
  MessageLineCount();
  // Each run is written into room for its longest form, so the room for an ASCII message with
  // that much over it takes every run without a second allocation.
  std::size_t longest = 0;
  for (const Lines& lines : sections_) {
    ForEachRun(lines.text, lines.ends,
               [&](std::u16string_view run) { longest = std::max(longest, run.size()); });
  }
  std::string bytes;
  bytes.reserve(Units() + 2 * longest);
  for (const Lines& lines : sections_) {
    ForEachRun(lines.text, lines.ends, [&](std::u16string_view run) { AppendUtf8(run, bytes); });
  }
  return bytes;
}

String OutputStore::MessageText() const {
  MessageLineCount();
  String text;
  text.reserve(Units());
  for (const Lines& lines : sections_) text += lines.text;
  return text;
}

}  // namespace pelm::detail
