#pragma once

#include <pelmxml/node_entry.hpp>

#include "genlib/checked.hpp"
#include "parse/block_array.hpp"
#include "parse/path_table.hpp"

#include <cstdint>
#include <utility>
#include <vector>

namespace pelm::detail {

enum class Marker : std::uint8_t { None, Attributes, Closed };  // "", "<*", "<>"
std::u16string_view MarkerText(Marker marker) noexcept;

// One slot of the node table, with the path as an id of the table's paths. This field order
// packs it in 28 bytes.
using NodeRecord = BasicNode<PathId, Marker>;
static_assert(sizeof(NodeRecord) == 28);

// The node with its path and marker as texts, as the public views hand it out.
template <class Text>
BasicNode<Text, Text> WithTexts(const NodeRecord& node, Text path, Text marker) {
  return {std::move(path), std::move(marker), node.nLevel,   node.nLastNode,
          node.nBegLine,   node.nBegPos,      node.nEndLine, node.nEndPos};
}

// The node table. Only slots 0 to Count() are stored; the slots above it up to the capacity
// are empty records, so the capacity is a number and costs no memory.
class NodeTable {
 public:
  // Capacity of `highestSlot` + 1 empty slots, no nodes, no paths but the empty one.
  void Reset(std::int32_t highestSlot);

  // Gives back the storage that a larger table before the last reset needed.
  void ReleaseSpare();

  // The record pushed. Records never move, so it stays valid until the next reset.
  NodeRecord& PushNode(PathId cPath, std::int16_t nLevel, Marker cMarker, std::int32_t nLine,
                       std::int32_t nPos) {
    // The count never passes the highest slot, so below it the count cannot overflow either.
    if (count_ < highestSlot_) [[likely]] {
      ++count_;
    } else {
      Grow();
    }
    return records_.push_back({cPath, cMarker, nLevel, 0, nLine, nPos, nLine, nPos});
  }

  // Slot 0, which takes the ends that come with no node open.
  NodeRecord& Root() noexcept { return records_[0]; }

  // The node ends at (nLine, nPos), its last node being the last one pushed.
  void CloseNode(NodeRecord& node, std::int32_t nLine, std::int32_t nPos) const noexcept {
    node.nEndLine = nLine;
    node.nEndPos = nPos;
    node.nLastNode = count_;
  }

  std::int32_t Count() const noexcept { return count_; }
  std::int32_t HighestSlot() const noexcept { return highestSlot_; }  // -1 without slots
  // Slot i; an index error outside the slots.
  const NodeRecord& Slot(std::int32_t i) const;
  NodeEntry Entry(std::int32_t i) const;
  // Calls visit(i, record) for the nodes 1 to Count() in order.
  template <class F>
  void ForEachNode(F&& visit) const {
    records_.ForEachRun(1, static_cast<std::size_t>(count_) + 1,
                        [&](const NodeRecord* run, std::size_t first, std::size_t n) {
                          for (std::size_t k = 0; k < n; ++k)
                            visit(static_cast<std::int32_t>(first + k), run[k]);
                        });
  }
  // Prefetches node i's record, which is about to be read.
  void Prefetch(std::int32_t i) const noexcept {
    if (i >= 0 && i <= count_) __builtin_prefetch(&records_[static_cast<std::size_t>(i)]);
  }

  // Changes with every reset, so that what was worked out about the table can be dropped.
  std::uint64_t Generation() const noexcept { return generation_; }
  // Room for the nodes open at each depth while the table is built, kept from one build to the
  // next, for a few dozen depths at least; what it holds before a build means nothing.
  std::vector<NodeRecord*>& OpenNodes() {
    if (openNodes_.empty()) [[unlikely]]
      openNodes_.resize(kKeptDepth);
    return openNodes_;
  }
  PathTable& Paths() noexcept { return paths_; }
  const PathTable& Paths() const noexcept { return paths_; }

 private:
  // One more node, with ten more slots should it not fit.
  [[gnu::noinline]] void Grow() {
    std::int32_t count = count_;
    Increment(count, "too many nodes");
    if (count > highestSlot_) highestSlot_ = Add(highestSlot_, 10, "node table too large");
    count_ = count;
  }

  std::uint64_t generation_ = 1;
  std::int32_t highestSlot_ = -1;
  std::int32_t count_ = 0;
  BlockArray<NodeRecord> records_;
  PathTable paths_;
  // The open nodes a table keeps room for after a build, however deep it was.
  static constexpr std::size_t kKeptDepth = 64;
  std::vector<NodeRecord*> openNodes_;
};

}  // namespace pelm::detail
