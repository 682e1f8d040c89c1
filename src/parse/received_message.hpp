#pragma once

#include <pelmxml/attribute.hpp>
#include <pelmxml/node_entry.hpp>
#include <pelmxml/text.hpp>
#include <pelmxml/variant.hpp>

#include "parse/attribute_table.hpp"
#include "parse/input_lines.hpp"
#include "parse/node_query.hpp"
#include "parse/node_table.hpp"
#include "parse/parser.hpp"
#include "parse/value_index.hpp"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pelm::detail {

// A received message as a client reads it: its input lines, the node table parsed from them,
// the attribute table the searches load, and what the reads keep to answer the next one faster.
// The reading area's one way in.
class ReceivedMessage {
 public:
  void AddInput(std::u16string_view cData) { lines_.AddInput(cData); }
  void AddInputBytes(std::string_view bytes) { lines_.AddInputBytes(bytes); }
  void AddInputFile(const std::string& path) { lines_.AddInputFile(path); }
  void AddInputStream(std::FILE* stream) { lines_.AddInputStream(stream); }
  void ClearInput() noexcept { lines_.ClearInput(); }

  void Parse() { detail::Parse(lines_, nodes_); }

  std::int32_t GetNodePointer(std::int32_t nBegNode, std::int32_t nEndNode, std::int16_t nCount,
                              std::u16string_view cElement, std::u16string_view cAttribute,
                              const Variant& cValue) {
    QueryContext queries = Queries();
    return detail::GetNodePointer(queries, nBegNode, nEndNode, nCount, cElement, cAttribute,
                                  cValue);
  }
  String NodeValue(std::int32_t nBegNode, std::int32_t nEndNode, std::int16_t nCount,
                   std::u16string_view cElement, std::u16string_view cAttribute,
                   const Variant& vDefault) {
    QueryContext queries = Queries();
    return detail::NodeValue(queries, nBegNode, nEndNode, nCount, cElement, cAttribute, vDefault);
  }
  String AttributeNames(std::int32_t nBegNode, std::int32_t nEndNode, std::int16_t nCount,
                        std::u16string_view cElement, std::u16string_view cAttribute) {
    QueryContext queries = Queries();
    return detail::AttributeNames(queries, nBegNode, nEndNode, nCount, cElement, cAttribute);
  }
  void GetNodeBegEnd(std::int32_t nCurrPtr, std::int32_t& nNodeBeg, std::int32_t& nNodeEnd) const {
    detail::GetNodeBegEnd(nodes_, nCurrPtr, nNodeBeg, nNodeEnd);
  }

  std::int32_t NodeCount() const noexcept { return nodes_.Count(); }
  std::int32_t NodeSlotCount() const noexcept { return nodes_.HighestSlot() + 1; }
  NodeEntry Node(std::int32_t index) const { return nodes_.Entry(index); }
  // Nodes 1 to NodeCount() in order, each path's text put together once where memory allows.
  void ForEachNode(
      const std::function<void(std::int32_t index, const NodeView& node)>& visit) const;

  // Read from the input lines as they stand; the attribute table of the searches stays as it was.
  String NodeText(std::int32_t node) const;
  std::vector<Attribute> NodeAttributes(std::int32_t node) const;

 private:
  QueryContext Queries() { return {lines_, nodes_, attributes_, suffixes_, index_}; }

  InputLines lines_;
  AttributeTable attributes_;
  NodeTable nodes_;
  SuffixMatches suffixes_;
  ValueIndex index_;
  // The subtree that reading an element text records again, kept for its room alone; made by
  // the first read, as most objects read none and every object is smaller without it.
  mutable std::unique_ptr<NodeTable> textNodes_;
};

}  // namespace pelm::detail
