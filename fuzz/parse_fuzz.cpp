// Input: a message, split into lines at line feeds. Parse alone, with the node table's
// invariants checked: the fast target, which small seeds keep at many thousands of inputs a
// second. The tables are kept from one input to the next, as a client keeps its object.
#include "node_table_checks.hpp"
#include "parse/parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Longer inputs slow the run and reach few other paths: the scanner's fast paths change
  // course within the first few hundred bytes of a run. -1 keeps them out of the corpus.
  if (size > 2048) return -1;
  static pelm::detail::InputLines lines;
  static pelm::detail::NodeTable nodes;
  lines.ClearInput();
  pelm::fuzz::ForEachLine(pelm::fuzz::Text(pelm::fuzz::Bytes(data, size)),
                          [](std::u16string_view line) { lines.AddInput(line); });
  pelm::detail::Parse(lines, nodes);
  pelm::fuzz::CheckNodeTable(nodes, lines);
  return 0;
}
