#include "cases.hpp"

#include <malloc.h>

#include <climits>
#include <utility>

namespace pelm::bench {

std::string CaseName(const char* what, Layout layout, std::size_t megabytes, const char* who) {
  return std::string(what) + "/" + LayoutName(layout) + "/" + std::to_string(megabytes) + "MB/" +
         who;
}

benchmark::internal::Benchmark* AddCase(const std::string& name,
                                        std::function<void(benchmark::State&)> body) {
  return benchmark::RegisterBenchmark(
      name.c_str(), [body = std::move(body)](benchmark::State& state) { body(state); });
}

}  // namespace pelm::bench

int main(int argc, char** argv) {
  using namespace pelm::bench;
  // Memory freed stays with the process and large blocks come from the heap, so that no case
  // pays for fresh pages from the system in every round: each runs as in a long-lived client.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (std::size_t megabytes : {1, 16, 128}) {
    for (Layout layout : {Layout::Normal, Layout::Joined}) {
      RegisterParseCases(megabytes, layout);
      RegisterMemoryCases(megabytes, layout);
    }
  }
  // Names with dots cost no more than names without.
  for (std::size_t megabytes : {1, 16}) RegisterDottedCases(megabytes);
  for (std::size_t megabytes : {1, 16}) RegisterQueryCases(megabytes);
  for (std::size_t megabytes : {1, 16}) RegisterBuildCases(megabytes);
  for (int keys : {10, 30000}) RegisterKeywordCases(keys);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
