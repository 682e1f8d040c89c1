#pragma once

#include <pelmxml/text.hpp>

#include "parse/attribute_table.hpp"
#include "parse/node_query.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pelm::detail {

// Answers searches for nodes whose path passes a test and whose first attribute of a name holds
// a wanted value, in logarithmic time once a search with the same path and attribute patterns
// repeats. The index is built from the node table and the input lines as they stand and is
// dropped when either changes. Every answer is the linear search's: the same node, the same
// failure at the same node, and the same attribute table left behind, which the answer gets by
// loading the one node the linear search would have loaded last.
class ValueIndex {
 public:
  // The search result, or nothing when the index does not serve this search (yet).
  std::optional<std::int32_t> Search(QueryContext& context, const PathTest& matches,
                                     std::u16string_view cAttribute, std::u16string_view wanted,
                                     std::int64_t first, std::int64_t last, std::int16_t nCount);

 private:
  struct Key {
    std::uint64_t nodeGeneration = 0;
    std::uint64_t lineGeneration = 0;
    bool suffix = false;
    String compared;
    String cAttribute;
    bool Is(const QueryContext& context, const PathTest& matches,
            std::u16string_view attribute) const;
  };
  struct Entry {
    std::size_t valueOffset;  // in values_
    std::size_t valueSize;
    std::int32_t node;
  };

  void Build(QueryContext& context, const PathTest& matches, std::u16string_view cAttribute);
  std::u16string_view ValueOf(const Entry& entry) const noexcept {
    return std::u16string_view(values_).substr(entry.valueOffset, entry.valueSize);
  }

  Key asked_;  // the last search that the index did not serve
  Key built_;
  bool ready_ = false;
  std::vector<std::int32_t> candidates_;  // nodes that pass the path test, in order
  std::vector<std::int32_t> failures_;    // candidates whose attributes cannot be loaded
  std::vector<Entry> entries_;            // by value, then by node
  String values_;
  AttributeTable scratch_;
};

}  // namespace pelm::detail
