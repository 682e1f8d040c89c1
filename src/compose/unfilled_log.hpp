#pragma once

#include <pelmxml/build_check.hpp>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace pelm::detail {

// The placeholders that one Build found no key for, in the order it expanded them.
class UnfilledLog {
 public:
  void Clear() noexcept { placeholders_.clear(); }
  void Add(std::int32_t line, std::int32_t position, String key, bool attribute) {
    placeholders_.push_back({line, position, std::move(key), attribute});
  }
  const std::vector<UnfilledPlaceholder>& Placeholders() const noexcept { return placeholders_; }
  // Takes back those added after the first `count`.
  void KeepFirst(std::size_t count) noexcept { placeholders_.resize(count); }

 private:
  std::vector<UnfilledPlaceholder> placeholders_;
};

}  // namespace pelm::detail
