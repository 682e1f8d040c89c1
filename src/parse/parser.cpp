/*
 * Runs the input lines through a tokenizer that fills the freshly reset node table, and passes the
 * current tag's place to an Error thrown on the way.
 */
#include "parse/parser.hpp"

#include "parse/table_builder.hpp"
#include "parse/tokenizer.hpp"

#include <algorithm>
#include <limits>

namespace pelm::detail {

void Parse(const InputLines& lines, NodeTable& nodes) {
  constexpr std::size_t kLongestLine = std::numeric_limits<std::int32_t>::max();
  const std::int32_t count = lines.Count();
  // The capacity starts at one node per line; pushing more grows the table.
  nodes.Reset(count);
  Tokenizer<TableBuilder> tokenizer(nodes);
  // A destructor does this so that the spare storage goes back when scanning throws, too.
  struct ReleaseSpare {
    NodeTable& nodes;
    ~ReleaseSpare() { nodes.ReleaseSpare(); }
  } release{nodes};
  const auto scanLines = [&] {
    lines.ForEachLine([&](const LineText& line, std::int32_t j) {
      const auto scan = [&](std::size_t size) {
        if (line.wide) {
          tokenizer.ScanLine(line.Wide(), size, j);
        } else {
          tokenizer.ScanLine(line.Narrow(), size, j);
        }
      };
      if (line.size < kLongestLine) [[likely]] {
        scan(line.size);
        tokenizer.LineEnd();
        return;
      }
      // The characters that can be counted are still scanned, so an error thrown among them comes
      // before the length error.
      scan(kLongestLine);
      // The position counter cannot step past the last character of such a line.
      FailAt(j, std::numeric_limits<std::int32_t>::max(), "input line too long");
    });
  };
  try {
    scanLines();
  } catch (Error& e) {
    // the node table's own limits, met while a tag is recorded
    e.AtInput(tokenizer.TagLine(), tokenizer.TagPosition());
    throw;
  }
  if (count == std::numeric_limits<std::int32_t>::max()) FailAt(count, 1, "too many input lines");
}

}  // namespace pelm::detail
