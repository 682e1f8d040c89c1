// The heap allocations of one receive cycle of the small-message bench, with an object reused
// and with a new object per message: what a change to the first allocations of the tables
// gives, in a number that does not depend on the machine's load.
#include "alloc_counter.hpp"
#include "receive_cycle.hpp"

#include <cstdio>

namespace pelm::bench {
namespace {

struct Count {
  double allocations;
  double bytes;
};

template <class Cycle>
Count PerMessage(const std::vector<SmallMessage>& messages, Cycle&& cycle) {
  constexpr int kRounds = 4;
  AllocationCounter::Start();
  for (int round = 0; round < kRounds; ++round) {
    for (const SmallMessage& message : messages) cycle(message);
  }
  AllocationCounter::Stop();
  const double cycles = static_cast<double>(kRounds) * static_cast<double>(messages.size());
  return {static_cast<double>(AllocationCounter::Allocations()) / cycles,
          static_cast<double>(AllocationCounter::AllocatedBytes()) / cycles};
}

}  // namespace
}  // namespace pelm::bench

int main() {
  using namespace pelm::bench;
  const auto take = [](int, const pelm::String&, std::int32_t, std::int32_t) {};
  std::printf("%-8s %26s %26s\n", "message", "object reused", "new object per message");
  std::printf("%-8s %13s %12s %13s %12s\n", "", "allocations", "bytes", "allocations", "bytes");
  for (std::size_t kilobytes : {1, 4, 64}) {
    const std::vector<SmallMessage>& messages = Messages(kilobytes);
    pelm::PELMXML reused;
    for (const SmallMessage& message : messages) PelmReceive(reused, message, take);
    const Count kept = PerMessage(
        messages, [&](const SmallMessage& message) { PelmReceive(reused, message, take); });
    const Count fresh = PerMessage(messages, [&](const SmallMessage& message) {
      pelm::PELMXML xml;
      PelmReceive(xml, message, take);
    });
    std::printf("%5zu KB %13.2f %12.0f %13.2f %12.0f\n", kilobytes, kept.allocations, kept.bytes,
                fresh.allocations, fresh.bytes);
  }
  return 0;
}
