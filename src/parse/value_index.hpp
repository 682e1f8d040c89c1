#pragma once

#include <pelmxml/text.hpp>

#include "parse/attribute_table.hpp"
#include "parse/node_query.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace pelm::detail {

// Answers searches for nodes whose path passes a test and whose first attribute of a name holds
// a wanted value, in constant time, by a hash of the values, once a search with the same path and
// attribute patterns repeats. An index is built from the node table and the input lines as they
// stand and is dropped when either changes. Every answer is the linear search's: the same node, the
// same failure at the same node, and the same attribute table left behind, which the answer gets by
// deferring the load of the one node the linear search would have loaded last.
class ValueIndex {
 public:
  // The search result, or nothing when no index serves this search (yet).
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
    bool Current(const QueryContext& context) const noexcept;
    bool Is(const QueryContext& context, const PathTest& matches,
            std::u16string_view attribute) const;
  };
  struct Entry {
    std::size_t valueOffset;  // in values
    std::size_t valueSize;
    // Where the node's start tag lies in the input lines, which stay as they are while the index
    // lives: the answer fetches it while the node's record comes in, for the read that follows.
    const void* tag;
    std::int32_t node;
  };
  struct Index {
    Key key;
    std::vector<std::int32_t> candidates;  // nodes that pass the path test, in order
    std::vector<std::int32_t> failures;    // candidates whose attributes cannot be loaded
    std::vector<Entry> entries;            // by value, then by node
    String values;
    std::vector<Entry> found;            // while building: the entries in node order
    std::vector<std::uint32_t> valueOf;  // while building: the value number of each found entry
    std::vector<std::uint32_t> placed;   // while building: where each value's entries go next
    // The entries of each value, found by the value's hash; an empty range marks a free bucket.
    struct Bucket {
      std::uint32_t from = 0;
      std::uint32_t to = 0;
    };
    std::vector<Bucket> buckets;
    std::u16string_view ValueOf(const Entry& entry) const noexcept {
      return std::u16string_view(values).substr(entry.valueOffset, entry.valueSize);
    }
    // The entries [from, to) with the value, or an empty range.
    Bucket EntriesOf(std::u16string_view value) const noexcept;
    // The bucket where the probe for the value starts.
    std::size_t FirstBucket(std::u16string_view value) const noexcept {
      return std::hash<std::u16string_view>{}(value) & (buckets.size() - 1);
    }
    // Groups the found entries by value into entries, each value's in node order, and hashes
    // the values.
    void HashValues();
    // Empties the index for another build, keeping its storage.
    void Clear() noexcept;
  };
  // A few kinds of search are served side by side, and a few more are remembered as asked once.
  // A client reads a reply by a few kinds of search in turn (a Response by its ID, an Item by
  // its Name); an index costs about 40 bytes for each node it covers and a copy of its values,
  // so four bound that memory at four such tables. A search asked once costs only its key, so
  // twice as many kinds can each be asked once before the first is forgotten. No bench case
  // alternates kinds of search: the sizes are a judgement, not a measurement.
  static constexpr std::size_t kIndexes = 4;
  static constexpr std::size_t kAsked = 8;
  // An index of up to this many entries keeps its storage for the next build, a few tens of
  // kilobytes; a larger one gives it back.
  static constexpr std::size_t kKeptEntries = 4096;

  Index* Serving(QueryContext& context, const PathTest& matches, std::u16string_view cAttribute);
  std::unique_ptr<Index> Build(QueryContext& context, const PathTest& matches,
                               std::u16string_view cAttribute);

  // Drops the index, keeping its storage for the next build: a client builds an index for each
  // message of a kind it reads.
  void Retire(std::unique_ptr<Index> index) noexcept;

  std::vector<std::unique_ptr<Index>> indexes_;  // the one used last first
  std::unique_ptr<Index> spare_;                 // the storage of an index dropped
  std::vector<Key> asked_;                       // searches asked once, the last first
};

}  // namespace pelm::detail
