#pragma once

#include "message_generator.hpp"

#include <pelmxml/pelmxml.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pelm::bench {

inline constexpr std::uint64_t kSeed = 20261222;
// The small messages of the receive cycle take the seeds from this one on, one a message.
inline constexpr std::uint64_t kSmallSeed = 20270104;
inline constexpr std::size_t kMegabyte = std::size_t{1} << 20;

// One generated message in the forms the cases read it.
struct Corpus {
  std::size_t megabytes;
  Layout layout;
  std::string utf8;           // the message as received
  std::u16string utf16;       // the same text as 16-bit units, "\n" between the lines
  std::vector<String> lines;  // the lines a client hands to AddInput
  std::int32_t responses;

  // An object holding the lines, made on first use and kept with the corpus.
  PELMXML& Loaded();

 private:
  std::unique_ptr<PELMXML> loaded_;
};

// The message of that size and layout, made on first use and kept: generating the large ones
// takes a while, and the cases may run in any order.
Corpus& GetCorpus(std::size_t megabytes, Layout layout);

// Splits text at "\n" into the lines a client would add, each decoded on its own.
std::vector<String> SplitLines(std::string_view utf8);

const char* LayoutName(Layout layout);

}  // namespace pelm::bench
