// pelmxml: builds messages from templates and reads received messages, from the command line.
#include "cli_error.hpp"
#include "commands.hpp"
#include "one_line.hpp"
#include "output_file.hpp"

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kUsage = R"(usage: pelmxml COMMAND [ARGS]
       pelmxml --help | --version

Builds XML messages from line templates and keyword values, and reads received messages
through their node table.

commands:
  build   build a message from an envelope and body templates
  parse   print the node table of a received message
  query   find a node of a received message, an attribute value, its attribute names or its
          element text

"pelmxml COMMAND --help" describes a command.
)";

// Picks the command by its first argument and hands it the rest; the command's return value
// becomes the exit status. Arguments after --help are ignored, while --version refuses them.
int Run(const std::vector<std::string>& args) {
  if (args.empty()) {
    throw pelmcli::CliError("command line: a command is needed (see pelmxml --help)");
  }
  // A view into args, which outlives it; it is copied to a string only for the error message.
  const std::string_view command = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "--help" || command == "-h") {
    pelmcli::WriteOutput("", kUsage);
    return pelmcli::kExitFound;
  }
  if (command == "--version") {
    if (!rest.empty()) {
      throw pelmcli::CliError("command line: --version takes no arguments, not \"" + rest[0] +
                              "\" (see pelmxml --help)");
    }
    // The three pieces join at compile time, so PELMXML_VERSION_TEXT has to be a string literal.
    pelmcli::WriteOutput("", "pelmxml " PELMXML_VERSION_TEXT "\n");
    return pelmcli::kExitFound;
  }
  if (command == "build") return pelmcli::RunBuild(rest);
  if (command == "parse") return pelmcli::RunParse(rest);
  if (command == "query") return pelmcli::RunQuery(rest);
  throw pelmcli::CliError("command line: unknown command \"" + std::string(command) +
                          "\" (see pelmxml --help)");
}

}  // namespace

// The one place where exceptions end. Each becomes a single line on standard error and status 2,
// which keeps status 1 free for a query without a match or a --strict finding.
int main(int argc, char** argv) {
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& error) {
    // An error text can quote file names and arguments, so control characters in it are escaped to
    // keep it on one line.
    std::fprintf(stderr, "pelmxml: %s\n", pelmcli::OneLine(error.what()).c_str());
  } catch (...) {
    std::fputs("pelmxml: unexpected failure\n", stderr);
  }
  return pelmcli::kExitError;
}
