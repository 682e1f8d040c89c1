#pragma once

#include "corpus.hpp"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <functional>
#include <string>

namespace pelm::bench {

// Case names read "<case>/<layout>/<size>/<implementation>"; the results script sets each
// implementation beside the others of the same case, layout and size.
std::string CaseName(const char* what, Layout layout, std::size_t megabytes, const char* who);

benchmark::internal::Benchmark* AddCase(const std::string& name,
                                        std::function<void(benchmark::State&)> body);

void RegisterParseCases(std::size_t megabytes, Layout layout);
void RegisterDottedCases(std::size_t megabytes);
void RegisterMemoryCases(std::size_t megabytes, Layout layout);
void RegisterQueryCases(std::size_t megabytes);
void RegisterBuildCases(std::size_t megabytes);
void RegisterKeywordCases(int keys);

}  // namespace pelm::bench
