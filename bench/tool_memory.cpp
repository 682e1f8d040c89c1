// The pelmxml tool on a large message: its peak memory, as /usr/bin/time -v reports the largest
// resident set, and its time beside the library's own load and parse of the same file; then on a
// small deep one, whose table is large by nature (each path whole) and written as it goes.
//   pelmxml_tool_bench [MEGABYTES]   (default 200; the tool is the one built beside it)
// The tool and the library's load each run as a process of their own, the best of three.
#include "corpus.hpp"
#include "message_generator.hpp"

#include <pelmxml/pelmxml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 3;

struct Run {
  double seconds = 1e300;  // the best wall time
  double peakBytes = 0;    // the largest resident set
};

Run RunCommand(const std::string& program, const std::string& arguments,
               const std::filesystem::path& report) {
  Run best;
  const std::string command = "/usr/bin/time -v -o '" + report.string() + "' '" + program + "' " +
                              arguments + " > /dev/null";
  for (int round = 0; round < kRounds; ++round) {
    const Clock::time_point start = Clock::now();
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "failed: %s\n", command.c_str());
      std::exit(1);
    }
    best.seconds =
        std::min(best.seconds, std::chrono::duration<double>(Clock::now() - start).count());
    std::stringstream text;
    text << std::ifstream(report).rdbuf();
    const std::string times = text.str();
    std::smatch kilobytes;
    if (!std::regex_search(times, kilobytes,
                           std::regex("Maximum resident set size \\(kbytes\\): (\\d+)"))) {
      std::fprintf(stderr, "no peak in the report of /usr/bin/time\n");
      std::exit(1);
    }
    best.peakBytes = std::max(best.peakBytes, std::stod(kilobytes[1]) * 1024);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--library") {
    pelm::PELMXML xml;
    xml.AddInputFile(argv[2]);
    xml.Parse();
    return xml.NodeCount() > 0 ? 0 : 1;
  }
  const std::size_t megabytes = argc > 1 ? std::stoul(argv[1]) : 200;
  const std::filesystem::path directory = std::filesystem::temp_directory_path();
  const std::string file = (directory / "pelmxml_tool_bench.xml").string();
  const std::filesystem::path report = directory / "pelmxml_tool_bench.time";
  {
    const pelm::bench::GeneratedMessage message = pelm::bench::GenerateMessage(
        megabytes * pelm::bench::kMegabyte, pelm::bench::Layout::Normal, pelm::bench::kSeed);
    std::ofstream(file, std::ios::binary) << message.utf8;
  }
  const double bytes = static_cast<double>(std::filesystem::file_size(file));
  const Run library = RunCommand(argv[0], "--library '" + file + "'", report);
  const Run tool = RunCommand(PELMXML_TOOL, "parse '" + file + "'", report);
  constexpr int kDepth = 32000;
  {
    std::ofstream deep(file, std::ios::binary);
    for (int i = 0; i < kDepth; ++i) deep << "<a>";
    for (int i = 0; i < kDepth; ++i) deep << "</a>";
  }
  const double deepBytes = static_cast<double>(std::filesystem::file_size(file));
  const Run deep = RunCommand(PELMXML_TOOL, "parse '" + file + "'", report);
  std::filesystem::remove(file);
  std::filesystem::remove(report);
  std::printf("message: %zu MB, normal layout, %.0f bytes\n", megabytes, bytes);
  std::printf("library, AddInputFile and Parse: %.3f s, peak %.0f MB\n", library.seconds,
              library.peakBytes / 1e6);
  std::printf("pelmxml parse: %.3f s, %.2fx the library's time (target: 2x at most)\n",
              tool.seconds, tool.seconds / library.seconds);
  std::printf("pelmxml parse: peak %.0f MB, %.2f bytes per input byte (target: 3 at most)\n",
              tool.peakBytes / 1e6, tool.peakBytes / bytes);
  std::printf("deep message: %d nested elements, %.0f bytes\n", kDepth, deepBytes);
  std::printf("pelmxml parse: %.3f s, peak %.0f MB (target: under 64 MB)\n", deep.seconds,
              deep.peakBytes / 1e6);
  return 0;
}
