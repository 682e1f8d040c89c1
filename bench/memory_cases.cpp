/*
 * Measures how much heap memory loading and parsing one message takes at its peak, through PELMXML
 * and through pugixml. In both, the counter starts before the parsing object exists, the peak is
 * read while that object still lives, and the counter stops after its destruction. The corpus is
 * fetched before either function begins, so building it falls outside the count.
 */
#include "alloc_counter.hpp"
#include "cases.hpp"

#include <pugixml.hpp>

namespace pelm::bench {
namespace {

void ReportPeak(benchmark::State& state, const Corpus& corpus, std::ptrdiff_t peak) {
  state.counters["peak_bytes"] = static_cast<double>(peak);
  // A peak of 3,000,000 for a message of 1,000,000 UTF-8 bytes gives 3.0.
  state.counters["bytes_per_input_byte"] =
      static_cast<double>(peak) / static_cast<double>(corpus.utf8.size());
}

// The lines the client holds are its own; what counts is what the object takes on top of them
// to hold the message and its node table.
void PelmMemory(benchmark::State& state, const Corpus& corpus) {
  std::ptrdiff_t peak = 0;
  for (auto _ : state) {
    AllocationCounter::Start();
    {
      PELMXML xml;
      for (const String& line : corpus.lines) xml.AddInput(line);
      xml.Parse();
      peak = AllocationCounter::Peak();
    }
    AllocationCounter::Stop();
  }
  ReportPeak(state, corpus, peak);
}

void PugiMemory(benchmark::State& state, const Corpus& corpus) {
  const auto allocate = pugi::get_memory_allocation_function();
  const auto release = pugi::get_memory_deallocation_function();
  // These hooks are global to pugixml, so the previous pair is saved above and put back after the
  // loop. Each document dies inside the loop, so its memory is released by the function that
  // matches its allocation.
  pugi::set_memory_management_functions(AllocationCounter::CountedMalloc,
                                        AllocationCounter::CountedFree);
  std::ptrdiff_t peak = 0;
  for (auto _ : state) {
    AllocationCounter::Start();
    {
      pugi::xml_document doc;
      if (!doc.load_buffer(corpus.utf8.data(), corpus.utf8.size())) {
        state.SkipWithError("pugixml failed");
      }
      peak = AllocationCounter::Peak();
    }
    AllocationCounter::Stop();
  }
  pugi::set_memory_management_functions(allocate, release);
  ReportPeak(state, corpus, peak);
}

}  // namespace

void RegisterMemoryCases(std::size_t megabytes, Layout layout) {
  AddCase(CaseName("Memory", layout, megabytes, "pelmxml"),
          [=](benchmark::State& state) { PelmMemory(state, GetCorpus(megabytes, layout)); })
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  AddCase(CaseName("Memory", layout, megabytes, "pugixml"),
          [=](benchmark::State& state) { PugiMemory(state, GetCorpus(megabytes, layout)); })
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace pelm::bench
