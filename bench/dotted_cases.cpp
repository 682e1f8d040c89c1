#include "cases.hpp"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pelm::bench {
namespace {

// A message of about `megabytes` of siblings with names of four dots, some holding children of
// the same kind, one to a line; `dot` stands between the parts of each name, so that "." and
// "_" give the same message with and without dotted names.
std::vector<String> DottedMessage(std::size_t megabytes, char dot) {
  const std::string d(1, dot);
  const std::string sibling = "a" + d + "b" + d + "c" + d + "d" + d + "e";
  const std::string parent = "p" + d + "q" + d + "r" + d + "s" + d + "t";
  std::vector<String> lines = {u"<Root>"};
  std::size_t bytes = 0;
  for (int id = 1; bytes < megabytes * kMegabyte; ++id) {
    std::string line = "  <" + sibling + " ID=\"" + std::to_string(id) + "\"/>";
    if (id % 8 == 0) {
      line =
          "  <" + parent + " ID=\"" + std::to_string(id) + "\"><" + sibling + "/></" + parent + ">";
    }
    bytes += line.size() + 1;
    lines.push_back(FromUtf8(line));
  }
  lines.push_back(u"</Root>");
  return lines;
}

// The object holding that message, made on first use and kept.
PELMXML& Loaded(std::size_t megabytes, char dot) {
  static std::map<std::pair<std::size_t, char>, PELMXML> kept;
  auto [it, added] = kept.try_emplace({megabytes, dot});
  if (added) {
    for (const String& line : DottedMessage(megabytes, dot)) it->second.AddInput(line);
  }
  return it->second;
}

void ParseDotted(benchmark::State& state, std::size_t megabytes, char dot) {
  PELMXML& xml = Loaded(megabytes, dot);
  for (auto _ : state) xml.Parse();
  // Every sibling is found under its whole name, and the last one by its path.
  const String path = dot == '.' ? u"Root.a.b.c.d.e" : u"Root.a_b_c_d_e";
  if (xml.GetNodePointer(0, 0, 1, path, u"") != 2) state.SkipWithError("wrong path");
  std::size_t bytes = 0;
  for (const String& line : DottedMessage(megabytes, dot)) bytes += line.size() + 1;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes));
}

}  // namespace

void RegisterDottedCases(std::size_t megabytes) {
  for (const auto& [who, dot] : {std::pair{"pelmxml", '.'}, std::pair{"no_dots", '_'}}) {
    AddCase(std::string("Dotted/siblings/") + std::to_string(megabytes) + "MB/" + who,
            [megabytes, dot = dot](benchmark::State& state) { ParseDotted(state, megabytes, dot); })
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace pelm::bench
