#pragma once

#include <benchmark/benchmark.h>

namespace pelm::bench {

// Messages of 1 to 64 KB received and sent many times, as a client exchanging status replies
// does: the receive cycle with an object reused and with a new one per message, and the send.
void RegisterSmallCases();

}  // namespace pelm::bench
