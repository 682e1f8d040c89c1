#pragma once

#include <pelmxml/build_check.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pelm::detail {

// The placeholders that one Build found no key for. A body template often repeats one line for
// every item, so each key is kept once, when the line is read, and every line expanded adds the
// placeholders it read.
class UnfilledLog {
 public:
  // A placeholder of a template line, its key given by number.
  struct Placeholder {
    std::int32_t position;
    std::int32_t key;
    bool attribute;
  };

  void Clear() noexcept {
    keys_.clear();
    entries_.clear();
  }
  std::int32_t AddKey(String key) {
    keys_.push_back(std::move(key));
    return static_cast<std::int32_t>(keys_.size() - 1);
  }
  void AddLine(std::int32_t line, const std::vector<Placeholder>& placeholders) {
    for (const Placeholder& p : placeholders) entries_.push_back({line, p});
  }
  std::size_t Count() const noexcept { return entries_.size(); }
  // Takes back the placeholders added after the first `count`.
  void KeepFirst(std::size_t count) noexcept { entries_.resize(count); }
  std::vector<UnfilledPlaceholder> Placeholders() const;

 private:
  struct Entry {
    std::int32_t line;
    Placeholder placeholder;
  };
  std::vector<String> keys_;
  std::vector<Entry> entries_;
};

}  // namespace pelm::detail
