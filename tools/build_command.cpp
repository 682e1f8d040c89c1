/*
 * Turns the arguments of the build command into one message. ReadArguments fills a BuildRequest,
 * ReadKeywords gathers the keywords with the place each was given, and RunBuild sets them on the
 * component and builds the templates in order, the first as the envelope and the others as bodies.
 * A component failure on the way is rethrown with the keyword or template it belongs to. Output is
 * written last, once the message is complete.
 */
#include "arguments.hpp"
#include "cli_error.hpp"
#include "commands.hpp"
#include "component_step.hpp"
#include "keyword_file.hpp"
#include "output_file.hpp"
#include "template_place.hpp"
#include "text_file.hpp"

#include <pelmxml/pelmxml.hpp>

#include <algorithm>

namespace pelmcli {
namespace {

constexpr const char* kHelp =
    R"(usage: pelmxml build [--keywords FILE]... [-k KEY=VALUE]... [--retain-format]
                     [-o FILE] ENVELOPE [BODY...]

Builds a message: fills the keyword table from the keyword files, then from each -k in order,
expands the envelope template, then each body template, and writes the message (UTF-8, every
line ending in CR LF) to standard output or to FILE.

  --keywords FILE   Key=Value lines (split at the first "="; "|" separates several values;
                    blank lines and lines starting with "#" are skipped)
  -k KEY=VALUE      one keyword value, set after those of the files
  --retain-format   keep the leading spaces of the template lines
  -o FILE           write the message to FILE ("-": standard output); FILE is replaced only
                    when the whole message was built
  ENVELOPE, BODY    template files, one template line per line; "-" reads standard input
)";

// The lists keep the order of the command line, which decides the order of setting keywords and
// which template is the envelope.
struct BuildRequest {
  std::vector<std::string> keywordFiles;
  std::vector<std::string> keywordArguments;
  bool retainFormat = false;
  // Stays empty without -o, as an empty name given to -o is refused.
  std::string output;
  std::vector<std::string> templates;  // the envelope, then the bodies
};

std::optional<BuildRequest> ReadArguments(const std::vector<std::string>& argv) {
  Arguments args("build", argv);
  BuildRequest request;
  while (args.More()) {
    // Help wins over what follows it and over the checks after the loop, but an unknown option
    // before it still fails.
    if (args.Flag("--help")) return std::nullopt;
    if (auto file = args.Option("--keywords")) {
      request.keywordFiles.push_back(*file);
    } else if (auto keyword = args.Option("-k")) {
      request.keywordArguments.push_back(*keyword);
    } else if (args.Flag("--retain-format")) {
      request.retainFormat = true;
    } else if (auto output = args.Option("-o")) {
      RequireFileName(*output);
      request.output = *output;
    } else {
      // Has to come last: Operand reports an option that none of the branches above took.
      request.templates.push_back(args.Operand());
    }
  }
  if (request.templates.empty()) args.Fail("an envelope template is needed");
  // Standard input is used up by its first reader, so "-" is counted over keyword files and
  // templates together. "-o -" is output and does not count.
  const auto stdinUses = std::count(request.keywordFiles.begin(), request.keywordFiles.end(), "-") +
                         std::count(request.templates.begin(), request.templates.end(), "-");
  if (stdinUses > 1) args.Fail("standard input (\"-\") can be read only once");
  return request;
}

// Files come first wherever they stand on the command line: "-k A=1 --keywords f" still puts A=1
// after the lines of f.
std::vector<Keyword> ReadKeywords(const BuildRequest& request) {
  std::vector<Keyword> keywords;
  for (const std::string& file : request.keywordFiles) {
    std::vector<Keyword> read = ReadKeywordFile(file);
    keywords.insert(keywords.end(), read.begin(), read.end());
  }
  for (const std::string& text : request.keywordArguments) {
    // Kept with the keyword too, so that a failure in setting it later can name the argument.
    std::string place = "command line: -k \"" + text + "\"";
    std::optional<Keyword> keyword = SplitKeyword(FromArgument(text), place);
    if (!keyword) throw CliError(place + ": keyword without \"=\"");
    keywords.push_back(std::move(*keyword));
  }
  return keywords;
}

}  // namespace

int RunBuild(const std::vector<std::string>& argv) {
  const std::optional<BuildRequest> request = ReadArguments(argv);
  if (!request) {
    WriteOutput("", kHelp);
    return kExitFound;
  }
  // Every input is read and checked before the component does any work.
  const std::vector<Keyword> keywords = ReadKeywords(*request);
  std::vector<pelm::StringArray> templates;
  for (const std::string& file : request->templates) {
    templates.push_back(pelm::StringArray::Lines(ReadTextLines(file)));
  }

  pelm::PELMXML xml;
  for (const Keyword& keyword : keywords) {
    ComponentStep(keyword.place, [&] { xml.SetKeywordValue(keyword.key, keyword.value); });
  }
  // Without the flag the argument is passed as missing, not as false.
  const pelm::Variant retain =
      request->retainFormat ? pelm::Variant(true) : pelm::Variant::Missing();
  // The message's line count after the templates built so far, from which the next body's lines
  // are placed.
  std::int32_t messageLines = 0;
  for (std::size_t i = 0; i < templates.size(); ++i) {
    const pelm::String action = i == 0 ? u"" : u"BODY";
    // The envelope starts the message from its declaration line, a body from the lines so far.
    const std::int32_t before = i == 0 ? 1 : messageLines;
    const auto place = [&](std::int32_t line) {
      const std::string file = DisplayName(request->templates[i]);
      return line > 0 ? file + ":" + std::to_string(line) : file;
    };
    try {
      xml.Build(action, templates[i], retain);
    } catch (const pelm::Error& error) {
      throw ComponentFailure(place(error.context().templateLine.value_or(0)), error);
    }
    // Asked after each template, so that a message grown too long is blamed on the template that
    // did it. For a body that follows 768 message lines, the line looked for is 32768 - 768 =
    // 32000; for the envelope it is 32767.
    try {
      messageLines = xml.MessageLineCount();
    } catch (const pelm::Error& error) {
      // The line that would be message line 32768 takes the message past what can be read.
      throw ComponentFailure(place(TemplateLineOfMessageLine(templates[i], 32768 - before)), error);
    }
  }
  // The bytes are complete before WriteOutput is called, so a failure in reading them leaves the
  // output untouched.
  std::string message;
  ComponentStep("reading the message", [&] { message = xml.MessageBytes(); });
  WriteOutput(request->output, message);
  return kExitFound;
}

}  // namespace pelmcli
