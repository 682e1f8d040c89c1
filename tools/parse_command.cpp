/*
 * Checks the arguments of the parse command, has one message file parsed, and prints its node
 * table as aligned text or as JSON. Parsing finishes before the first row is formatted, so a
 * malformed message gives an error and no table. Rows are handed to the output stream while the
 * table is walked, not collected first.
 */
#include "arguments.hpp"
#include "cli_error.hpp"
#include "commands.hpp"
#include "component_step.hpp"
#include "node_table_format.hpp"
#include "output_file.hpp"
#include "parsed_file.hpp"
#include "streamed_output.hpp"
#include "text_file.hpp"

namespace pelmcli {
namespace {

constexpr const char* kHelp = R"(usage: pelmxml parse FILE [--json [--text]]

Parses a received message ("-": standard input) and prints its node table: one row per element
and per comment or other "<!" tag, with its index, element path, marker ("<*" when attributes
may follow the name, "<>" when none can, empty for a comment), depth, the last node inside it,
and the line:position of the "<" that opened it and of the ">" that closed it.

  --json   print the table as JSON, each node with its attributes too: an object of name and
           value in the order of the tag, values decoded as query --attr gives them (a name
           written twice keeps its first value)
  --text   with --json, each node's element text too, as query --text gives it
)";

}  // namespace

// Options may stand before or after FILE, because what belongs together is checked only after the
// loop. --help answers as soon as it is reached, even with no FILE.
int RunParse(const std::vector<std::string>& argv) {
  Arguments args("parse", argv);
  std::vector<std::string> files;
  bool json = false;
  bool text = false;
  while (args.More()) {
    if (args.Flag("--help")) {
      WriteOutput("", kHelp);
      return kExitFound;
    }
    if (args.Flag("--json")) {
      json = true;
    } else if (args.Flag("--text")) {
      text = true;
    } else {
      files.push_back(args.Operand());
    }
  }
  if (files.empty()) args.Fail("a FILE is needed");
  // files[1] is the first operand too many, so that is the one quoted.
  if (files.size() > 1) args.Fail("unexpected argument \"" + files[1] + "\" after FILE");
  // The table keeps its columns; the texts go only where each node is an object.
  if (text && !json) args.Fail("--text goes with --json");

  pelm::PELMXML xml;
  ParseFile(xml, files[0]);
  StreamedOutput out;
  // The writers call the component while they format, so its failures can still come up here and
  // are reported under the file's name.
  ComponentStep(DisplayName(files[0]), [&] {
    if (json) {
      WriteNodeTableJson(xml, text, out);
    } else {
      WriteNodeTableText(xml, out);
    }
  });
  return kExitFound;
}

}  // namespace pelmcli
