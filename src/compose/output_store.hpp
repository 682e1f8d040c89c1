#pragma once

#include <pelmxml/text.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelm::detail {

enum class Section { Header, Body, Footer };

// The three output sections of a message. Each holds its lines 1 to its count; slot 0, which
// never holds a line, is implied.
class OutputStore {
 public:
  // Appends to the section named exactly "HEADER", "BODY" or "FOOTER"; any other name stores
  // nothing.
  void AddOutputLine(std::u16string_view cSection, String cLine);
  void AddOutputLine(Section section, String cLine);
  void ClearOutput() noexcept;
  std::int16_t MessageLineCount() const;
  String MessageLine(std::int16_t nLine) const;
  // The lines 1 to MessageLineCount() one after the other, and failing as that does.
  std::string MessageBytes() const;  // as UTF-8
  String MessageText() const;

  std::int32_t Count(Section section) const noexcept {
    return static_cast<std::int32_t>(Lines(section).size());
  }

 private:
  std::size_t Units() const noexcept;  // of all lines: what the UTF-8 takes at least
  std::vector<String>& Lines(Section section) noexcept {
    return sections_[static_cast<int>(section)];
  }
  const std::vector<String>& Lines(Section section) const noexcept {
    return sections_[static_cast<int>(section)];
  }

  std::vector<String> sections_[3];  // HeaderLines, BodyLines, FooterLines
};

}  // namespace pelm::detail
