#include "compose/output_store.hpp"

#include "genlib/checked.hpp"
#include "genlib/utf8.hpp"

#include <algorithm>
#include <limits>

namespace pelm::detail {

void OutputStore::AddOutputLine(std::u16string_view cSection, String cLine) {
  if (cSection == u"HEADER") {
    AddOutputLine(Section::Header, std::move(cLine));
  } else if (cSection == u"BODY") {
    AddOutputLine(Section::Body, std::move(cLine));
  } else if (cSection == u"FOOTER") {
    AddOutputLine(Section::Footer, std::move(cLine));
  }
}

void OutputStore::AddOutputLine(Section section, String cLine) {
  std::vector<String>& lines = Lines(section);
  std::int32_t count = Count(section);
  Increment(count, "output section is full");
  lines.push_back(std::move(cLine));
}

void OutputStore::ClearOutput() noexcept {
  for (auto& lines : sections_) {
    lines.clear();
    lines.shrink_to_fit();
  }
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
    return Lines(Section::Header)[nLine - 1];
  }
  const std::int32_t body = Add(header, Count(Section::Body), "message has too many lines");
  if (nLine <= To16(body, "header and body have more than 32767 lines")) {
    return Lines(Section::Body)[nLine - header - 1];
  }
  const std::int32_t all = Add(body, Count(Section::Footer), "message has too many lines");
  if (nLine <= To16(all, "message has more than 32767 lines")) {
    return Lines(Section::Footer)[nLine - body - 1];
  }
  return {};
}

std::size_t OutputStore::Units() const noexcept {
  std::size_t units = 0;
  for (const auto& lines : sections_) {
    for (const String& line : lines) units += line.size();
  }
  return units;
}

std::string OutputStore::MessageBytes() const {
  MessageLineCount();
  // Each line is written into room for its longest form, so the room for an ASCII message
  // with that much over it takes every line without a second allocation.
  std::size_t longest = 0;
  for (const auto& lines : sections_) {
    for (const String& line : lines) longest = std::max(longest, line.size());
  }
  std::string bytes;
  bytes.reserve(Units() + 2 * longest);
  for (const auto& lines : sections_) {
    for (const String& line : lines) AppendUtf8(line, bytes);
  }
  return bytes;
}

String OutputStore::MessageText() const {
  MessageLineCount();
  String text;
  text.reserve(Units());
  for (const auto& lines : sections_) {
    for (const String& line : lines) text += line;
  }
  return text;
}

}  // namespace pelm::detail
