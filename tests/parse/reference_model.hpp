#pragma once

#include <pelmxml/pelmxml.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

namespace pelm::testing {

// The reading side written plainly: whole strings, the piece procedures on the path texts, one
// character at a time through every scanner, and a linear walk for every search. The optimised
// code must give the same results, the same failures and leave the same tables behind.
class ReferenceModel {
 public:
  struct Attribute {
    String name;
    String value;
    friend bool operator==(const Attribute&, const Attribute&) = default;
  };

  void AddInput(std::u16string_view cData);
  void ClearInput();
  void Parse();

  std::int32_t GetNodePointer(std::int32_t nBegNode, std::int32_t nEndNode, std::int16_t nCount,
                              std::u16string_view cElement, std::u16string_view cAttribute,
                              const Variant& cValue);
  String NodeValue(std::int32_t nBegNode, std::int32_t nEndNode, std::int16_t nCount,
                   std::u16string_view cElement, std::u16string_view cAttribute,
                   const Variant& vDefault);
  String AttributeNames(std::int32_t nBegNode, std::int32_t nEndNode, std::int16_t nCount,
                        std::u16string_view cElement, std::u16string_view cAttribute);
  void GetNodeBegEnd(std::int32_t nCurrPtr, std::int32_t& nNodeBeg, std::int32_t& nNodeEnd) const;

  // Loads the attributes of a node into the attribute table.
  void GetAttributes(std::int32_t nNode);

  std::int32_t InputCount() const { return static_cast<std::int32_t>(lines_.size()) - 1; }
  const std::vector<String>& InputLines() const { return lines_; }
  std::int32_t NodeCount() const { return nodeCount_; }
  const std::vector<NodeEntry>& Nodes() const { return nodes_; }  // slots 0 to the capacity
  const std::vector<Attribute>& Attributes() const { return attributes_; }  // entries 1 to n

 private:
  const NodeEntry& NodeSlot(std::int32_t i) const;

  std::vector<String> lines_;  // slot 0 and the lines; empty while the store has no slots
  std::vector<NodeEntry> nodes_;
  std::int32_t nodeCount_ = 0;
  std::vector<Attribute> attributes_;
};

}  // namespace pelm::testing
