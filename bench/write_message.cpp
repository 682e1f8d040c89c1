// Writes generated messages to a file, so that benchmarks outside this program (the Python
// package beside lxml) read the same bytes:
//   pelmxml_bench_message SIZE normal|joined FILE [COUNT]
// SIZE is megabytes, or kilobytes with "KB" after them. With a COUNT, the file holds that many
// messages of the small messages' seeds, as pelmxml_small_bench has them, separated by NUL bytes.
#include "corpus.hpp"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  using namespace pelm::bench;
  if ((argc != 4 && argc != 5) ||
      (std::strcmp(argv[2], "normal") != 0 && std::strcmp(argv[2], "joined") != 0)) {
    std::cerr << "usage: pelmxml_bench_message SIZE normal|joined FILE [COUNT]\n";
    return 2;
  }
  char* unit = nullptr;
  const std::size_t size = std::strtoul(argv[1], &unit, 10);
  const std::size_t bytes = std::strcmp(unit, "KB") == 0 ? size * 1024 : size * kMegabyte;
  const Layout layout = std::strcmp(argv[2], "normal") == 0 ? Layout::Normal : Layout::Joined;
  const int count = argc == 5 ? std::atoi(argv[4]) : 0;
  std::string text;
  std::int64_t responses = 0;
  if (count == 0) {
    const GeneratedMessage message = GenerateMessage(bytes, layout, kSeed);
    text = message.utf8;
    responses = message.responses;
  }
  for (int m = 0; m < count; ++m) {
    const GeneratedMessage message = GenerateMessage(bytes, layout, kSmallSeed + m);
    if (m > 0) text += '\0';
    text += message.utf8;
    responses += message.responses;
  }
  std::ofstream out(argv[3], std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) {
    std::cerr << "pelmxml_bench_message: cannot write " << argv[3] << "\n";
    return 1;
  }
  std::cout << responses << " responses\n";
  return 0;
}
