/*
 * Collects the arguments of the build command into a request, reads the keyword files and
 * templates it names, then drives a single component object through them. That object is given the
 * keywords first, then the envelope and each body in order, so every step builds on the state the
 * earlier ones left in it. With --check, findings gather in one list during the builds and go to
 * standard error before the message is written. With --strict, a finding ends the run before the
 * output is touched.
 */
#include "arguments.hpp"
#include "cli_error.hpp"
#include "commands.hpp"
#include "component_step.hpp"
#include "keyword_file.hpp"
#include "one_line.hpp"
#include "output_file.hpp"
#include "template_place.hpp"
#include "text_file.hpp"

#include <pelmxml/pelmxml.hpp>

#include <algorithm>
#include <cstdio>

namespace pelmcli {
namespace {

// The exit statuses, the keyword order and the "-" rules described here are kept by RunBuild,
// ReadKeywords and ReadArguments, so a change there needs one here.
constexpr const char* kHelp =
    R"(usage: pelmxml build [--keywords FILE]... [-k KEY=VALUE]... [--retain-format]
                     [--check | --strict] [-o FILE] ENVELOPE [BODY...]

Builds a message: fills the keyword table from the keyword files, then from each -k in order,
expands the envelope template, then each body template, and writes the message (UTF-8, every
line ending in CR LF) to standard output or to FILE.

  --keywords FILE   Key=Value lines (split at the first "="; "|" separates several values;
                    blank lines and lines starting with "#" are skipped)
  -k KEY=VALUE      one keyword value, set after those of the files
  --retain-format   keep the leading spaces of the template lines
  --check           list on standard error each placeholder whose key is not set (its
                    attribute dropped, or "*REMOVE*" written in its place) and each keyword
                    that no placeholder used; the message is written as without it
  --strict          --check, and exit with status 1 without writing the message when it
                    lists anything
  -o FILE           write the message to FILE ("-": standard output); FILE is replaced only
                    when the whole message was built
  ENVELOPE, BODY    template files, one template line per line; "-" reads standard input

Exit status: 0 built, 1 --strict listed something, 2 usage, input or build error.
)";

struct BuildRequest {
  std::vector<std::string> keywordFiles;
  // Kept apart from the files so that ReadKeywords can put them last, wherever they stood among
  // the options.
  std::vector<Keyword> keywordArguments;
  bool retainFormat = false;
  bool check = false;
  bool strict = false;  // implies check
  std::string output;
  std::vector<std::string> templates;  // the envelope, then the bodies
};

// Returns nothing for --help as soon as it is reached, so the checks after the loop do not apply
// to a help request. Fail must not return: after a -k without "=", the next statement dereferences
// the keyword.
std::optional<BuildRequest> ReadArguments(const std::vector<std::string>& argv) {
  Arguments args("build", argv);
  BuildRequest request;
  while (args.More()) {
    if (args.Flag("--help")) return std::nullopt;
    if (auto file = args.Option("--keywords")) {
      request.keywordFiles.push_back(*file);
    } else if (auto text = args.Option("-k")) {
      // Checked here, so that "-k env.t" is not taken for a keyword and the envelope missed.
      std::optional<Keyword> keyword =
          SplitKeyword(FromArgument(*text), "command line: -k \"" + *text + "\"");
      if (!keyword) args.Fail("option -k needs KEY=VALUE, not \"" + *text + "\"");
      request.keywordArguments.push_back(std::move(*keyword));
    } else if (args.Flag("--retain-format")) {
      request.retainFormat = true;
    } else if (args.Flag("--check")) {
      request.check = true;
    } else if (args.Flag("--strict")) {
      // Findings are collected only under check, so strict on its own would have nothing to act
      // on.
      request.check = request.strict = true;
    } else if (auto output = args.Option("-o")) {
      // WriteOutput takes an empty target for standard output, so an empty name has to be refused
      // here.
      RequireFileName(*output);
      request.output = *output;
    } else {
      request.templates.push_back(args.Operand());
    }
  }
  if (request.templates.empty()) args.Fail("an envelope template is needed");
  // Keyword files and templates draw on the same standard input, so their uses are added up:
  // "--keywords - -" counts 2 and is refused. "-o -" is not counted, as it only writes.
  const auto stdinUses = std::count(request.keywordFiles.begin(), request.keywordFiles.end(), "-") +
                         std::count(request.templates.begin(), request.templates.end(), "-");
  if (stdinUses > 1) args.Fail("standard input (\"-\") can be read only once");
  return request;
}

// "FILE:LINE:POSITION: key ... is not set: ..." for each placeholder of the Build just made.
void AddUnfilled(std::vector<std::string>& findings, const pelm::PELMXML& xml,
                 const std::string& file) {
  for (const pelm::UnfilledPlaceholderUtf8& p : xml.UnfilledPlaceholdersUtf8()) {
    findings.push_back(file + ":" + std::to_string(p.templateLine) + ":" +
                       std::to_string(p.templatePosition) + ": key \"" + p.key + "\" is not set: " +
                       (p.attribute ? "its attribute is dropped" : "\"*REMOVE*\" is written"));
  }
}

// "PLACE: keyword ... is never used", at the place that set the key last.
void AddUnused(std::vector<std::string>& findings, const pelm::PELMXML& xml,
               const std::vector<Keyword>& keywords) {
  for (const pelm::String& key : xml.UnusedKeywords()) {
    const auto last = std::find_if(keywords.rbegin(), keywords.rend(),
                                   [&](const Keyword& keyword) { return keyword.key == key; });
    // Without a given key equal to the one the component reports, there is no line to point to.
    const std::string place = last == keywords.rend() ? "command line" : last->place;
    // As a rule a space around the "=" of a keyword file line.
    const bool spaced = !key.empty() && (key.front() == u' ' || key.back() == u' ');
    findings.push_back(place + ": keyword \"" + pelm::ToUtf8(key) + "\" is never used" +
                       (spaced ? " (the spaces around it are part of the key)" : ""));
  }
}

// The order of this list is the order in which the keywords are set: "-k A=1 --keywords f" still
// sets A=1 after the lines of f.
std::vector<Keyword> ReadKeywords(const BuildRequest& request) {
  std::vector<Keyword> keywords;
  for (const std::string& file : request.keywordFiles) {
    std::vector<Keyword> read = ReadKeywordFile(file);
    keywords.insert(keywords.end(), read.begin(), read.end());
  }
  keywords.insert(keywords.end(), request.keywordArguments.begin(), request.keywordArguments.end());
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
  // Runs parallel to request->templates: the same index gives the lines here and the file name for
  // messages there.
  std::vector<pelm::StringArray> templates;
  for (const std::string& file : request->templates) {
    templates.push_back(pelm::StringArray::Lines(ReadTextLines(file)));
  }

  pelm::PELMXML xml;
  // One step per keyword, so that a failure names the line or argument of that keyword.
  for (const Keyword& keyword : keywords) {
    ComponentStep(keyword.place, [&] { xml.SetKeywordValue(keyword.key, keyword.value); });
  }
  // Without the flag the argument is passed as missing, not as false, which leaves the choice to
  // the component.
  const pelm::Variant retain =
      request->retainFormat ? pelm::Variant(true) : pelm::Variant::Missing();
  // The message's line count after the latest template; the next body starts counting from it.
  std::int32_t messageLines = 0;
  std::vector<std::string> findings;
  for (std::size_t i = 0; i < templates.size(); ++i) {
    const pelm::String action = i == 0 ? u"" : u"BODY";
    // The envelope starts the message from its declaration line, a body from the lines so far.
    const std::int32_t before = i == 0 ? 1 : messageLines;
    const auto place = [&](std::int32_t line) {
      const std::string file = DisplayName(request->templates[i]);
      return line > 0 ? file + ":" + std::to_string(line) : file;
    };
    // Not a ComponentStep, because the place is known only from the error itself, which may carry
    // the template line.
    try {
      xml.Build(action, templates[i], retain);
    } catch (const pelm::Error& error) {
      throw ComponentFailure(place(error.context().templateLine.value_or(0)), error);
    }
    // Asked after each template, so that a message grown too long is blamed on the template that
    // did it. With 32000 lines before a body, the line looked up is the body's 768th message line,
    // since 32000 + 768 = 32768; for the envelope it is the 32767th.
    try {
      messageLines = xml.MessageLineCount();
    } catch (const pelm::Error& error) {
      // The line that would be message line 32768 takes the message past what can be read.
      throw ComponentFailure(place(TemplateLineOfMessageLine(templates[i], 32768 - before)), error);
    }
    if (request->check) AddUnfilled(findings, xml, DisplayName(request->templates[i]));
  }
  if (request->check) {
    // Only after the last template, since a later body may still use a keyword the earlier ones
    // did not.
    AddUnused(findings, xml, keywords);
    // Each on one line, as the tool's errors are.
    for (const std::string& finding : findings) {
      std::fprintf(stderr, "pelmxml: %s\n", OneLine(finding).c_str());
    }
    // Leaves before WriteOutput, so an existing output file stays as it was.
    if (request->strict && !findings.empty()) return kExitNotFound;
  }
  std::string message;
  // The whole message is in memory before the output is opened, so a failure here writes nothing.
  ComponentStep("reading the message", [&] { message = xml.MessageBytes(); });
  WriteOutput(request->output, message);
  return kExitFound;
}

}  // namespace pelmcli
