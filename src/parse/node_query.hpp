#pragma once

#include <pelmxml/text.hpp>
#include <pelmxml/variant.hpp>

#include "parse/attribute_table.hpp"
#include "parse/input_lines.hpp"
#include "parse/node_table.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace pelm::detail {

// Which paths of a node table end with a suffix, worked out once per distinct path.
class SuffixMatches {
 public:
  // Whether the path ends with the suffix; the answers are kept until the table or the suffix
  // changes.
  bool Test(const NodeTable& nodes, PathId path, std::u16string_view suffix);

 private:
  enum : std::uint8_t { kUnknown, kMatch, kNoMatch };
  std::uint64_t generation_ = 0;
  String suffix_;
  std::vector<std::uint8_t> answers_;  // by path id
};

// The path test of a search: an exact path, compared as one path id, or a suffix.
class PathTest {
 public:
  // An element pattern; "*" in front makes the rest a suffix.
  PathTest(const NodeTable& nodes, SuffixMatches& suffixes, std::u16string_view cElement);

  bool Suffix() const noexcept { return suffix_; }
  std::u16string_view Compared() const noexcept { return compared_; }
  bool operator()(PathId path) const {
    return suffix_ ? suffixes_.Test(nodes_, path, compared_) : path == exact_;
  }

 private:
  const NodeTable& nodes_;
  SuffixMatches& suffixes_;
  bool suffix_;
  std::u16string_view compared_;
  PathId exact_ = PathTable::kNone;  // none when no node has the path
};

class ValueIndex;

// What the node queries read and change: the input lines and node table they read, the
// attribute table that every search reloads, and what they keep to answer faster.
struct QueryContext {
  const InputLines& lines;
  const NodeTable& nodes;
  AttributeTable& attributes;
  SuffixMatches& suffixes;
  ValueIndex& index;
};

std::int32_t GetNodePointer(QueryContext& context, std::int32_t nBegNode, std::int32_t nEndNode,
                            std::int16_t nCount, std::u16string_view cElement,
                            std::u16string_view cAttribute, const Variant& cValue);
String NodeValue(QueryContext& context, std::int32_t nBegNode, std::int32_t nEndNode,
                 std::int16_t nCount, std::u16string_view cElement, std::u16string_view cAttribute,
                 const Variant& vDefault);
String AttributeNames(QueryContext& context, std::int32_t nBegNode, std::int32_t nEndNode,
                      std::int16_t nCount, std::u16string_view cElement,
                      std::u16string_view cAttribute);
void GetNodeBegEnd(const NodeTable& nodes, std::int32_t nCurrPtr, std::int32_t& nNodeBeg,
                   std::int32_t& nNodeEnd);

}  // namespace pelm::detail
