#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace pelm::testing {

// What the random message generators share: a seeded source, the lines written so far and the
// line being written.
class RandomLines {
 protected:
  explicit RandomLines(std::uint32_t seed) : random_(seed) {}

  std::size_t Below(std::size_t n) { return random_() % n; }
  bool OneIn(std::size_t n) { return Below(n) == 0; }
  void Flush() {
    lines_.push_back(line_);
    line_.clear();
  }

  std::vector<std::string> lines_;
  std::string line_;

 private:
  std::mt19937 random_;
};

}  // namespace pelm::testing
