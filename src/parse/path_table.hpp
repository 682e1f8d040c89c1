#pragma once

#include <pelmxml/text.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pelm::detail {

using PathId = std::uint32_t;

// The distinct element paths of a node table, each stored once as its last piece and the path
// before it, so that a path costs its last piece however deep it lies and two nodes with the
// same path share one id. A path's text splits at its last "." into the path before and the last
// piece; a text without "." has no path before it. Every text has exactly one id, so equal paths
// are equal ids.
//
// The piece edits mirror the piece procedures on the texts ("." as delimiter, piece numbers from
// 1, the empty text scanned as one empty piece), working on pieces instead of characters.
class PathTable {
 public:
  static constexpr PathId kNone = UINT32_MAX;  // no path: what a single piece hangs from
  static constexpr PathId kEmpty = 0;          // the empty path, always present

  PathTable();
  void Clear();

  // The path `parent` extended by `piece`, which holds no ".". kNone as parent gives the path of
  // the piece alone.
  PathId Child(PathId parent, std::u16string_view piece);
  // The path whose text is `text`.
  PathId Intern(std::u16string_view text);
  // The id of the text, or kNone when no path has it.
  PathId Find(std::u16string_view text) const;

  // Piece n (n >= 1) replaced by `piece`, or set after the last with empty pieces between.
  PathId SetPiece(PathId path, std::int32_t n, std::u16string_view piece);
  // Piece n (n >= 1) removed, together with one final "." that the removal leaves.
  PathId RemovePiece(PathId path, std::int32_t n);
  // The number of pieces, the empty path counting as one empty piece.
  std::uint32_t Pieces(PathId path) const noexcept { return entries_[path].pieces; }

  String Text(PathId path) const;
  bool EndsWith(PathId path, std::u16string_view suffix) const;
  std::size_t Size() const noexcept { return entries_.size(); }

 private:
  struct Entry {
    PathId parent;
    std::uint32_t pieces;
    std::size_t pieceOffset;  // the last piece, in pieceText_
    std::size_t pieceSize;
  };

  std::u16string_view LastPiece(const Entry& entry) const noexcept {
    return std::u16string_view(pieceText_).substr(entry.pieceOffset, entry.pieceSize);
  }
  PathId Ancestor(PathId path, std::uint32_t pieces) const noexcept;
  PathId Append(PathId path, std::u16string_view text);  // text may hold "."
  PathId FindChild(PathId parent, std::u16string_view piece, std::size_t hash) const noexcept;
  void Grow();

  std::vector<Entry> entries_;
  String pieceText_;
  std::vector<PathId> slots_;  // open addressing over (parent, last piece); kNone marks a free slot
};

}  // namespace pelm::detail
