#include "small_cases.hpp"

// The small messages run with the allocator as a client has it: no tuning, so that the first
// allocations of a new object cost what they cost there.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  pelm::bench::RegisterSmallCases();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
