// Writes a generated message to a file, so that benchmarks outside this program (the Python
// package beside lxml) read the same bytes:  pelmxml_bench_message MEGABYTES normal|joined FILE
#include "corpus.hpp"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
  using namespace pelm::bench;
  if (argc != 4 || (std::strcmp(argv[2], "normal") != 0 && std::strcmp(argv[2], "joined") != 0)) {
    std::cerr << "usage: pelmxml_bench_message MEGABYTES normal|joined FILE\n";
    return 2;
  }
  const std::size_t megabytes = std::strtoul(argv[1], nullptr, 10);
  const Layout layout = std::strcmp(argv[2], "normal") == 0 ? Layout::Normal : Layout::Joined;
  const GeneratedMessage message = GenerateMessage(megabytes * kMegabyte, layout, kSeed);
  std::ofstream out(argv[3], std::ios::binary);
  out.write(message.utf8.data(), static_cast<std::streamsize>(message.utf8.size()));
  out.close();
  if (!out) {
    std::cerr << "pelmxml_bench_message: cannot write " << argv[3] << "\n";
    return 1;
  }
  std::cout << message.responses << " responses\n";
  return 0;
}
