/*
 * Splits Key=Value text into keywords that carry their place, for keyword files and single
 * arguments alike.
 */
#include "keyword_file.hpp"

#include "cli_error.hpp"
#include "text_file.hpp"

namespace pelmcli {

std::optional<Keyword> SplitKeyword(const pelm::String& text, std::string place) {
  const std::size_t equals = text.find(u'=');
  if (equals == pelm::String::npos) return std::nullopt;
  // "A=b=c" gives the key "A" and the value "b=c"; spaces around either are kept.
  return Keyword{text.substr(0, equals), text.substr(equals + 1), std::move(place)};
}

std::vector<Keyword> ReadKeywordFile(const std::string& path) {
  const std::vector<pelm::String> lines = ReadTextLines(path);
  std::vector<Keyword> keywords;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const pelm::String& line = lines[i];
    // "#" counts only in the first column. Skipped lines still count in the line numbers of
    // places.
    if (line.find_first_not_of(u" \t") == pelm::String::npos || line.starts_with(u'#')) continue;
    std::string place = DisplayName(path) + ":" + std::to_string(i + 1);
    std::optional<Keyword> keyword = SplitKeyword(line, place);
    if (!keyword) throw CliError(place + ": keyword line without \"=\"");
    keywords.push_back(std::move(*keyword));
  }
  return keywords;
}

}  // namespace pelmcli
