/*
 * Generates the small messages with the IDs to look up in them and keeps each set by its size.
 */
#include "receive_cycle.hpp"

#include <utility>

namespace pelm::bench {
namespace {

std::vector<SmallMessage> MakeMessages(std::size_t bytes) {
  std::vector<SmallMessage> messages(kMessages);
  for (int m = 0; m < kMessages; ++m) {
    GeneratedMessage generated = GenerateMessage(bytes, Layout::Normal, kSmallSeed + m);
    SmallMessage& message = messages[m];
    message.utf8 = std::move(generated.utf8);
    for (int k = 0; k < kLookups; ++k) {
      // Spreads the lookups from the first Response to the last: 41 responses give 1, 11, 21, 31
      // and 41.
      const std::int32_t n = 1 + k * (generated.responses - 1) / (kLookups - 1);
      message.ids[k] = "R" + std::to_string(n);
      message.idValues[k] = Variant(FromUtf8(message.ids[k]));
    }
  }
  return messages;
}

}  // namespace

const std::vector<SmallMessage>& Messages(std::size_t kilobytes) {
  // A new size can move the entries, so a returned reference holds until then.
  static std::vector<std::pair<std::size_t, std::vector<SmallMessage>>> kept;
  for (const auto& [size, messages] : kept) {
    if (size == kilobytes) return messages;
  }
  return kept.emplace_back(kilobytes, MakeMessages(kilobytes * 1024)).second;
}

}  // namespace pelm::bench
