#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pelm::bench {

// Normal: one element per line mostly, some start tags over two lines. Joined: the same lines,
// kJoinedLines of them concatenated into one, the way many devices send a message on very few
// lines.
enum class Layout { Normal, Joined };

inline constexpr int kJoinedLines = 16;

struct GeneratedMessage {
  std::string utf8;        // lines separated by "\n", no trailing line end
  std::int32_t responses;  // Response elements, with the IDs "R1" to "R<responses>" in order
};

// A status and signal message of targetBytes UTF-8 bytes or a few hundred more, line ends not
// counted.
// The same arguments always give the same bytes.
GeneratedMessage GenerateMessage(std::size_t targetBytes, Layout layout, std::uint64_t seed);

// Small deterministic generator (splitmix64), so the messages do not depend on the standard
// library's distributions.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  // Uniform in [0, bound).
  std::uint32_t Below(std::uint32_t bound);

 private:
  std::uint64_t state_;
};

}  // namespace pelm::bench
