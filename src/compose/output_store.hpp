#pragma once

#include <pelmxml/text.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelm::detail {

enum class Section { Header, Body, Footer };

// The three output sections of a message. Each holds its lines 1 to its count; slot 0, which
// never holds a line, is implied. A section keeps its lines one after the other in one text,
// which clearing empties but keeps, so that building a message again allocates nothing.
class OutputStore {
 public:
  // Appends to the section named exactly "HEADER", "BODY" or "FOOTER"; any other name stores
  // nothing.
  void AddOutputLine(std::u16string_view cSection, std::u16string_view cLine);
  void AddOutputLine(Section section, std::u16string_view cLine);
  // A line written in place: what was appended to the section's text since its last line ended
  // becomes its next line with EndLine. The writer takes back what it appended if it fails,
  // before the store is used again.
  String& TextOf(Section section) noexcept { return Of(section).text; }
  void EndLine(Section section);
  void ClearOutput() noexcept;
  std::int16_t MessageLineCount() const;
  String MessageLine(std::int16_t nLine) const;
  // The lines 1 to MessageLineCount() one after the other, and failing as that does.
  std::string MessageBytes() const;  // as UTF-8
  String MessageText() const;

  std::int32_t Count(Section section) const noexcept {
    return static_cast<std::int32_t>(Of(section).ends.size());
  }

 private:
  struct Lines {
    String text;                    // the lines in turn
    std::vector<std::size_t> ends;  // where each line ends in text
  };
  std::size_t Units() const noexcept;  // of all lines: what the UTF-8 takes at least
  Lines& Of(Section section) noexcept { return sections_[static_cast<int>(section)]; }
  const Lines& Of(Section section) const noexcept { return sections_[static_cast<int>(section)]; }
  // Line `index`, counted from 0, of the section.
  String Line(Section section, std::int32_t index) const;

  Lines sections_[3];  // HeaderLines, BodyLines, FooterLines
};

}  // namespace pelm::detail
