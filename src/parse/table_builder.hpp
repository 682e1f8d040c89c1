#pragma once

#include "parse/node_table.hpp"
#include "parse/short_name_paths.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace pelm::detail {

// An overflow error at (line, pos) of the input.
[[noreturn, gnu::noinline, gnu::cold]] void FailAt(std::int32_t line, std::int32_t pos,
                                                   const char* what);

// Turns the tokenizer's node events into the node table: each node with its path, depth and
// the range from its "<" to the ">" that closed it.
class TableBuilder {
 public:
  static constexpr bool kReadsText = false;

  explicit TableBuilder(NodeTable& nodes)
      : nodes_(nodes),
        shortNames_(nodes.Paths()),
        openRoom_(nodes.OpenNodes()),
        open_(openRoom_.data()),
        openSize_(openRoom_.size()) {}

  // The number of open nodes, below 0 after more closes than opens.
  std::int16_t Level() const noexcept { return level_; }

  void OpenNode(std::u16string_view name, Marker marker, std::int32_t line, std::int32_t pos) {
    const std::size_t depth = Deepen(marker, line, pos);
    if (depth == 0) [[unlikely]]
      return;
    Record(depth, nodes_.Paths().Extend(ParentPath(depth), name), marker, line, pos);
  }
  template <class Ch>
  [[gnu::always_inline]] void OpenNode(const ShortNameAt<Ch>& name, Marker marker,
                                       std::int32_t line, std::int32_t pos) {
    const std::size_t depth = Deepen(marker, line, pos);
    if (depth == 0) [[unlikely]]
      return;
    Record(depth, shortNames_.Extend(ParentPath(depth), name.name, name.chars), marker, line, pos);
  }
  // A comment, CDATA section or declaration: a node named "*CMT*" without a marker.
  void OpenMarkupNode(std::int32_t line, std::int32_t pos) {
    static constexpr std::u16string_view kPiece = u"*CMT*";
    static constexpr ShortName kName = MakeShortName(kPiece);
    OpenNode(ShortNameAt<char16_t>{kName, kPiece.data()}, Marker::None, line, pos);
  }

  // Closes the innermost open node at (line, pos), or writes slot 0 when none is open.
  void CloseNode(std::int32_t line, std::int32_t pos) {
    nodes_.CloseNode(Innermost(), line, pos);
    if (level_ == std::numeric_limits<std::int16_t>::min()) [[unlikely]]
      FailAt(line, pos, "depth below -32768");
    --level_;
  }

  void MarkNodeEnd(std::int32_t line, std::int32_t pos) {
    NodeRecord& node = Innermost();
    node.nEndLine = line;
    node.nEndPos = pos;
  }

 private:
  // One node deeper, the depth of the node to record; 0 at depth 0 and below, where no node
  // encloses it and it is recorded here with the empty path. A failure of the node table is
  // placed by Parse at the tag.
  [[gnu::always_inline]] std::size_t Deepen(Marker marker, std::int32_t line, std::int32_t pos) {
    if (level_ == std::numeric_limits<std::int16_t>::max()) [[unlikely]]
      FailAt(line, pos, "more than 32767 open nodes");
    const auto level = static_cast<std::int16_t>(level_ + 1);
    level_ = level;
    if (level < 1) [[unlikely]] {
      nodes_.PushNode(PathTable::kEmpty, level, marker, line, pos);
      return 0;
    }
    return static_cast<std::size_t>(level);
  }
  // The path of the node enclosing one at the depth, none at depth 1.
  PathId ParentPath(std::size_t depth) const {
    return depth == 1 ? PathTable::kNone : open_[depth - 1]->cPath;
  }
  // The node at the depth, its path that of the enclosing node and its whole name.
  [[gnu::always_inline]] void Record(std::size_t depth, PathId path, Marker marker,
                                     std::int32_t line, std::int32_t pos) {
    NodeRecord& node = nodes_.PushNode(path, level_, marker, line, pos);
    if (depth >= openSize_) [[unlikely]] {
      openRoom_.resize(depth * 2);
      open_ = openRoom_.data();
      openSize_ = openRoom_.size();
    }
    open_[depth] = &node;
  }

  // The node open at the depth, or slot 0 when none is.
  NodeRecord& Innermost() {
    return level_ >= 1 ? *open_[static_cast<std::size_t>(level_)] : nodes_.Root();
  }

  NodeTable& nodes_;
  ShortNamePaths shortNames_;
  // The depth and the node open at each depth from 1.
  std::int16_t level_ = 0;
  std::vector<NodeRecord*>& openRoom_;
  NodeRecord** open_;     // its storage, held here so that a push reaches it at once
  std::size_t openSize_;  // kept apart so that a push tests one word
};

}  // namespace pelm::detail
