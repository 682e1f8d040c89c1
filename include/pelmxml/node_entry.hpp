#pragma once

#include <pelmxml/text.hpp>

#include <cstdint>
#include <string_view>

namespace pelm {

// One node of the node table, its path and marker in the form the holder keeps them: texts of
// their own in NodeEntry, views in NodeView, and the table's own numbers inside it.
template <class Path, class Marker>
struct BasicNode {
  Path cPath{};
  Marker cMarker{};
  std::int16_t nLevel = 0;
  std::int32_t nLastNode = 0;
  std::int32_t nBegLine = 0;
  std::int32_t nBegPos = 0;
  std::int32_t nEndLine = 0;
  std::int32_t nEndPos = 0;
  friend bool operator==(const BasicNode&, const BasicNode&) = default;
};

// A node as Node(index) hands it out.
using NodeEntry = BasicNode<String, String>;

// A node as ForEachNode hands it out; the texts stay valid during that call only.
struct NodeView : BasicNode<std::u16string_view, std::u16string_view> {
  std::int32_t pathNumber = 0;  // equal paths have equal numbers, below the count of distinct paths
  friend bool operator==(const NodeView&, const NodeView&) = default;
};

}  // namespace pelm
