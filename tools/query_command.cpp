/*
 * Checks the arguments of the query command, parses the file, and looks up one node by path,
 * attribute and position. The lookup always runs first and its result alone decides the exit
 * status. Depending on the options, a second call with the same search terms then fetches the
 * attribute value, text or names. The answer is gathered in a string and written once every
 * component call has succeeded.
 */
#include "arguments.hpp"
#include "cli_error.hpp"
#include "commands.hpp"
#include "component_step.hpp"
#include "output_file.hpp"
#include "parsed_file.hpp"
#include "text_file.hpp"

#include <pelmxml/pelmxml.hpp>

#include <cstdint>

namespace pelmcli {
namespace {

constexpr const char* kHelp =
    R"(usage: pelmxml query FILE PATTERN [--attr NAME] [--value V] [--nth N] [--within NODE]
                     [--default D] [--names] [--text]

Parses a received message ("-": standard input) and finds the N-th node whose element path
matches PATTERN: an exact path such as JMF.Response, or "*" and a suffix such as *Response
(the suffix compares characters: *Name also matches A.FileName).

Prints the index of the node found; with --attr and no --value, the value of that attribute;
with --names, the node's attribute names, one per line; with --text, its element text.

  --attr NAME     only nodes that carry the attribute NAME (case counts; {name} ignores case)
  --value V       ... with the value V (plain text, entity references decoded)
  --nth N         the N-th matching node, from 1 to 32767 (default 1)
  --within NODE   search only NODE and the nodes inside it (a node index, from 1 to the
                  number of nodes)
  --default D     printed instead of the attribute value when nothing matched
  --names         print the attribute names of the node found
  --text          print the character data directly inside the node found, references decoded,
                  CDATA as written

Exit status: 0 found, 1 nothing matched, 2 usage or input error.
)";

struct QueryRequest {
  std::string file;
  pelm::String pattern;
  pelm::String attribute;
  // Optional rather than an empty string, so that a search for an empty value differs from no
  // --value at all.
  std::optional<pelm::String> value;
  std::int16_t nth = 1;
  std::optional<std::int32_t> within;
  // Empty text is a valid default and prints a blank line, so its presence is tracked apart from
  // its content.
  std::optional<pelm::String> fallback;
  bool names = false;
  bool text = false;
};

// Only collects while looping and tests the combinations afterwards, so the order of the options
// does not matter. Returns nothing for --help, before any of those tests.
std::optional<QueryRequest> ReadArguments(const std::vector<std::string>& argv) {
  Arguments args("query", argv);
  QueryRequest request;
  std::vector<std::string> operands;
  bool hasAttribute = false;
  while (args.More()) {
    if (args.Flag("--help")) return std::nullopt;
    if (auto name = args.Option("--attr")) {
      request.attribute = FromArgument(*name);
      // Records that the option was given, whatever its text, for the checks on --value and
      // --default below.
      hasAttribute = true;
    } else if (auto value = args.Option("--value")) {
      request.value = FromArgument(*value);
    } else if (auto nth = args.Option("--nth")) {
      // The limits are those of the int16_t that holds the number.
      request.nth = ToInt16(args, "--nth", *nth, 1, INT16_MAX);
    } else if (auto node = args.Option("--within")) {
      // Only the lower limit is final here; RunQuery tests the upper one once the parsed table
      // gives its node count.
      request.within = ToInt32(args, "--within", *node, 1, INT32_MAX);
    } else if (auto fallback = args.Option("--default")) {
      request.fallback = FromArgument(*fallback);
    } else if (args.Flag("--names")) {
      request.names = true;
    } else if (args.Flag("--text")) {
      request.text = true;
    } else {
      operands.push_back(args.Operand());
    }
  }
  if (operands.size() < 2) args.Fail("FILE and PATTERN are needed");
  if (operands.size() > 2) args.Fail("unexpected argument \"" + operands[2] + "\" after PATTERN");
  if (request.value && !hasAttribute) args.Fail("--value needs --attr");
  if (request.names && (request.value || request.fallback)) {
    args.Fail("--names takes neither --value nor --default");
  }
  if (request.text && (request.names || request.fallback)) {
    args.Fail("--text takes neither --names nor --default");
  }
  // --value already fixes what the attribute holds, so a default for the printed value would have
  // no use beside it.
  if (request.fallback && (!hasAttribute || request.value)) {
    args.Fail("--default goes with --attr and without --value");
  }
  request.file = operands[0];
  request.pattern = FromArgument(operands[1]);
  return request;
}

// Turns names joined by "|" into one line each: "A|B" gives "A" and "B", each with a line end. An
// empty string would give one blank line, so the caller leaves it out.
std::string Lines(const pelm::String& joined) {
  std::string out;
  std::size_t start = 0;
  // The "<=" lets the part after the last bar through even when it is empty. For "A|B", start goes
  // 0, 2, 4 and the loop ends as 4 is past the size of 3.
  while (start <= joined.size()) {
    std::size_t bar = joined.find(u'|', start);
    if (bar == pelm::String::npos) bar = joined.size();
    out += pelm::ToUtf8(joined.substr(start, bar - start)) + "\n";
    start = bar + 1;
  }
  return out;
}

}  // namespace

int RunQuery(const std::vector<std::string>& argv) {
  const std::optional<QueryRequest> request = ReadArguments(argv);
  if (!request) {
    WriteOutput("", kHelp);
    return kExitFound;
  }
  pelm::PELMXML xml;
  ParseFile(xml, request->file);
  // A node the table does not have is a mistake on the command line, not in the file.
  const std::int32_t nodes = xml.NodeCount();
  if (request->within && *request->within > nodes) {
    const std::string given = std::to_string(*request->within);
    // An empty table gets its own wording, since "from 1 to 0" would name no usable node.
    throw UsageError("query", nodes == 0 ? "option --within needs a node, but " +
                                               DisplayName(request->file) + " has none"
                                         : "option --within needs a node from 1 to " +
                                               std::to_string(nodes) + ", not \"" + given + "\"");
  }

  // With --value the attribute's content is already known, so the node index is printed instead.
  const bool printValue =
      !request->attribute.empty() && !request->value && !request->names && !request->text;
  std::int32_t found = 0;
  std::string printed;
  ComponentStep(DisplayName(request->file), [&] {
    // Both stay 0 without --within, which leaves the search open to the whole table.
    std::int32_t begin = 0;
    std::int32_t end = 0;
    if (request->within) xml.GetNodeBegEnd(*request->within, begin, end);
    const pelm::Variant wanted =
        request->value ? pelm::Variant(*request->value) : pelm::Variant::Missing();
    // Needed in every mode: the value and the names come back as plain strings, and an empty one
    // would not tell a missing node from an empty attribute.
    found =
        xml.GetNodePointer(begin, end, request->nth, request->pattern, request->attribute, wanted);
    if (printValue) {
      const pelm::Variant fallback =
          request->fallback ? pelm::Variant(*request->fallback) : pelm::Variant::Missing();
      const pelm::String value =
          xml.NodeValue(begin, end, request->nth, request->pattern, request->attribute, fallback);
      // A default is printed when nothing matched, yet the status is still 1: "--attr ID --default
      // none" prints "none" and a script can tell it from a real value. An empty value that was
      // found prints a blank line.
      if (found > 0 || request->fallback) printed = pelm::ToUtf8(value) + "\n";
    } else if (request->text) {
      // The index already found is enough here, so the search is not repeated.
      if (found > 0) printed = pelm::ToUtf8(xml.NodeText(found)) + "\n";
    } else if (request->names) {
      const pelm::String names =
          xml.AttributeNames(begin, end, request->nth, request->pattern, request->attribute);
      // With no names nothing is printed, but the status still follows found, so a matching node
      // without attributes exits with 0.
      if (!names.empty()) printed = Lines(names);
    } else if (found > 0) {
      printed = std::to_string(found) + "\n";
    }
  });
  WriteOutput("", printed);
  return found > 0 ? kExitFound : kExitNotFound;
}

}  // namespace pelmcli
