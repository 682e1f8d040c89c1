#pragma once

#include <pelmxml/text.hpp>

#include "parse/input_lines.hpp"
#include "parse/node_table.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pelm::detail {

struct AttributeEntry {
  String name;
  String value;
};

// The attributes of the node loaded last: entries 1 to Count(), slot 0 implied. A reset
// keeps the storage of the entries for the next load. Nothing reads the table before a search
// has reset it, so a new table needs no state of its own for having no slots.
class AttributeTable {
 public:
  // The entries stay stored, so that a load of the node read last can take them back.
  void Reset() noexcept {
    count_ = 0;
    deferred_ = {};
  }
  std::int16_t Count() const noexcept { return count_; }
  // Entries 1 to Count(), which may be all 32767 a 16-bit counter can step to.
  std::span<const AttributeEntry> Entries() const noexcept {
    return {entries_.data(), static_cast<std::size_t>(count_)};
  }

  // A new last entry with the name and an empty value; an overflow error for the 32768th.
  void Add(std::u16string_view name);
  // Steps a count of attributes as Add does, with its error.
  static void CountAttribute(std::int16_t& count);
  void SetLastValue(std::u16string_view value) { entries_[count_ - 1].value.assign(value); }

  // The last complete load, of the node from the node table and lines of those generations. While
  // no entry is added after it, loading that node again takes its entries back, which gives the
  // table that reading it again would.
  void Loaded(std::int32_t nNode, std::uint64_t nodeGeneration,
              std::uint64_t lineGeneration) noexcept {
    loaded_ = {nNode, nodeGeneration, lineGeneration, count_};
  }
  bool TakeBack(std::int32_t nNode, std::uint64_t nodeGeneration,
                std::uint64_t lineGeneration) noexcept {
    if (loaded_.node != nNode || loaded_.nodeGeneration != nodeGeneration ||
        loaded_.lineGeneration != lineGeneration) {
      return false;
    }
    count_ = loaded_.count;
    deferred_ = {};
    return true;
  }

  // The table stands for the attributes of node nNode, which are read when they are asked for
  // (LoadDeferred): a search passes over many nodes and leaves one node's attributes, which a
  // client seldom reads.
  void Defer(std::int32_t nNode, std::uint64_t nodeGeneration,
             std::uint64_t lineGeneration) noexcept {
    count_ = 0;
    deferred_ = {nNode, nodeGeneration, lineGeneration, 0};
  }
  // The node whose attributes are still to be read, or -1.
  std::int32_t Deferred() const noexcept { return deferred_.node; }

 private:
  struct Load {
    std::int32_t node = -1;
    std::uint64_t nodeGeneration = 0;
    std::uint64_t lineGeneration = 0;
    std::int16_t count = 0;
  };
  Load loaded_;
  Load deferred_;
  std::int16_t count_ = 0;
  std::vector<AttributeEntry> entries_;
};

// Whether an attribute name matches the pattern: exactly, or in the brace form "{name}" without
// regard to case.
bool NameMatches(std::u16string_view name, std::u16string_view pattern);

// The first entry whose name matches the pattern, or nullptr.
const AttributeEntry* FirstMatch(const AttributeTable& table, std::u16string_view pattern);

// Loads the attributes of node nNode into the table, re-reading its start tag from the lines
// unless the table holds them from the same tables already: a search and the read of a value
// that follows it load the same node.
void GetAttributes(std::int32_t nNode, const NodeTable& nodes, const InputLines& lines,
                   AttributeTable& table);

// What FirstMatch would find after GetAttributes of node nNode, with the same failure, leaving
// the table alone: true with the value of the first attribute whose name matches the pattern,
// false when the node has none. Stores no other attribute, and stops after the value where the
// rest of the tag cannot fail.
bool FirstAttributeValue(std::int32_t nNode, const NodeTable& nodes, const InputLines& lines,
                         std::u16string_view pattern, String& value);

// GetAttributes of node nNode with its reading deferred (AttributeTable::Defer) where it cannot
// fail; where it might, the load is done now, to fail as it would.
void DeferAttributes(std::int32_t nNode, const NodeTable& nodes, const InputLines& lines,
                     AttributeTable& table);
// FirstAttributeValue, leaving the table as GetAttributes would, its reading deferred; a failure
// leaves it as the failed load does.
bool DeferredFirstValue(std::int32_t nNode, const NodeTable& nodes, const InputLines& lines,
                        std::u16string_view pattern, AttributeTable& table, String& value);
// Reads the attributes of the node the table stands for, if they are deferred. The lines and the
// node table are to be those of the deferring, as they are for a query that reads the table right
// after its own search.
void LoadDeferred(const NodeTable& nodes, const InputLines& lines, AttributeTable& table);

}  // namespace pelm::detail
