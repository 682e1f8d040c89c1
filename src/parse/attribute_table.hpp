#pragma once

#include <pelmxml/text.hpp>

#include "parse/input_lines.hpp"
#include "parse/node_table.hpp"

#include <cstdint>
#include <vector>

namespace pelm::detail {

struct AttributeEntry {
  String cAttrName;
  String cAttrValue;
};

// The attributes of the node loaded last: entries 1 to nAttributeCount, slot 0 implied. A reset
// keeps the storage of the entries for the next load.
class AttributeTable {
 public:
  void Reset() noexcept {
    count_ = 0;
    hasSlots_ = true;
  }
  std::int16_t Count() const noexcept { return count_; }
  bool HasSlots() const noexcept { return hasSlots_; }
  const AttributeEntry& Entry(std::int16_t i) const noexcept { return entries_[i - 1]; }

  // A new last entry with the name and an empty value; an overflow error for the 32768th.
  void Add(std::u16string_view cAttrName);
  void SetLastValue(String cAttrValue) { entries_[count_ - 1].cAttrValue = std::move(cAttrValue); }

 private:
  bool hasSlots_ = false;
  std::int16_t count_ = 0;
  std::vector<AttributeEntry> entries_;
};

// Loads the attributes of node nNode into the table, re-reading its start tag from the lines.
void GetAttributes(std::int32_t nNode, const NodeTable& nodes, const InputLines& lines,
                   AttributeTable& table);

}  // namespace pelm::detail
