#pragma once

#include <pelmxml/text.hpp>

#include "genlib/char_search.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pelm::detail {

using PathId = std::uint32_t;

// The room in which ShortNamePaths keeps its answers, held by the path table whose ids they
// give so that it lasts from one parse to the next: a parse allocates none. An answer holds
// until the table is cleared, which empties the slots written since the last clear alone.
class ShortNameRoom {
 public:
  // All zero when empty: no short name has no byte.
  struct Slot {
    std::uint64_t low;
    std::uint64_t high;
    PathId parent;
    PathId path;
  };

  // The 2^Bits() slots; none before the first Grow.
  Slot* Slots() noexcept { return slots_.data(); }
  unsigned Bits() const noexcept { return bits_; }

  // The slot at `index` takes an answer.
  void Write(std::size_t index, const Slot& slot) noexcept {
    slots_[index] = slot;
    if (writes_ < written_.size()) written_[writes_] = static_cast<std::uint16_t>(index);
    ++writes_;
  }
  // True when a parse that missed `misses` times wants more room: a message repeats a few kinds
  // of node at each place, so that a small room answers nearly every tag, and one whose names
  // collide often has room to spread.
  bool Outgrown(std::size_t misses) const noexcept {
    return bits_ < kMostBits && misses * kSlotsPerMiss > slots_.size();
  }
  // Twice the room, or the first; the answers are dropped.
  void Grow();
  void Forget() noexcept;

 private:
  static constexpr unsigned kFirstBits = 6;
  static constexpr unsigned kMostBits = 9;
  static constexpr std::size_t kSlotsPerMiss = 4;

  std::vector<Slot> slots_;
  unsigned bits_ = 0;
  // The first slots written since the last clear, one for each slot: a room written over so
  // often is emptied whole.
  std::vector<std::uint16_t> written_;
  std::size_t writes_ = 0;
};

// The distinct element paths of a node table, each stored once as its last piece and the path
// before it, so that a path costs its last piece however deep it lies and two nodes with the
// same path share one id. A path's text splits at its last "." into the path before and the last
// piece; a text without "." has no path before it. Every text has exactly one id, so equal paths
// are equal ids. A table takes no storage until a path is added or it is cleared, so that an
// object that reads no message costs none; until then it finds the empty path alone.
class PathTable {
 public:
  static constexpr PathId kNone = UINT32_MAX;  // no path: what a single piece hangs from
  static constexpr PathId kEmpty = 0;          // the empty path, always present

  void Clear();

  // The path `parent` extended by `piece`, which holds no ".". kNone as parent gives the path of
  // the piece alone.
  PathId Child(PathId parent, std::u16string_view piece) {
    if (slots_.empty()) [[unlikely]]
      Start();
    const std::size_t slot = RecentSlot(parent, piece);
    const PathId recent = slots_[slot];
    if (recent != kNone && entries_[recent].parent == parent &&
        SameUnits(LastPiece(entries_[recent]), piece)) {
      return recent;
    }
    return FindOrAdd(parent, piece, slot);
  }
  // The path whose text is `text`.
  PathId Intern(std::u16string_view text);
  // The id of the text, or kNone when no path has it.
  PathId Find(std::u16string_view text) const;
  // The same, answered without a search when the text is one of the last two found: a client
  // reads each message by the same few paths, a search and a read of a value each.
  PathId FindRecent(std::u16string_view text) const;

  // The path `parent` extended by the pieces of `text`, which may hold "."; kNone as parent
  // gives the path of the text alone.
  PathId Extend(PathId parent, std::u16string_view text) {
    for (;;) {
      const std::size_t dot = text.find(u'.');
      if (dot == std::u16string_view::npos) return Child(parent, text);
      parent = Child(parent, text.substr(0, dot));
      text.remove_prefix(dot + 1);
    }
  }
  // The number of pieces, the empty path counting as one empty piece.
  std::uint32_t Pieces(PathId path) const noexcept { return entries_[path].pieces; }
  // The path without its last piece; kNone for a single piece.
  PathId Parent(PathId path) const noexcept { return entries_[path].parent; }
  std::u16string_view LastPiece(PathId path) const noexcept { return LastPiece(entries_[path]); }

  String Text(PathId path) const;
  bool EndsWith(PathId path, std::u16string_view suffix) const;
  std::size_t Size() const noexcept { return entries_.empty() ? 1 : entries_.size(); }

  ShortNameRoom& ShortNames() noexcept { return shortNames_; }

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
  // The slot of the recent paths, after the open addressing ones.
  std::size_t RecentSlot(PathId parent, std::u16string_view piece) const noexcept {
    std::uint32_t h = parent * 0x9E3779B1u + static_cast<std::uint32_t>(piece.size()) * 0x85EBCA6Bu;
    if (!piece.empty()) h += piece.front() * 0xC2B2AE35u + piece.back() * 0x27D4EB2Fu;
    return slotMask_ + 1 + ((h ^ (h >> 15)) & recentMask_);
  }
  // The path, which then takes the recent slot given.
  PathId FindOrAdd(PathId parent, std::u16string_view piece, std::size_t recentSlot);
  PathId FindChild(PathId parent, std::u16string_view piece, std::size_t hash) const noexcept;
  // The first storage, sized for the paths of a small message, and the empty path.
  void Start();
  // Free slots: `count` for open addressing and the recent ones after them.
  void AssignSlots(std::size_t count);
  void AddEmptyPath();
  void Grow();

  std::vector<Entry> entries_;
  String pieceText_;
  // Open addressing over (parent, last piece), then the paths met last by a cheap hash, as a
  // message repeats a few paths over and over; kNone marks a free slot. Both are in one vector,
  // with as many recent slots as a table of that size needs, so that a small table takes one
  // allocation and clearing it fills a few hundred bytes.
  static constexpr std::size_t kFirstSlots = 64;
  static constexpr std::size_t kMostRecentSlots = 1024;
  std::vector<PathId> slots_;
  std::size_t slotMask_ = 0;
  std::size_t recentMask_ = 0;
  struct Found {
    String text;
    PathId id = kNone;
    bool known = false;
  };
  // What FindRecent remembers changes no answer, so it may change in a table read as const.
  mutable std::array<Found, 2> found_;
  mutable std::size_t nextFound_ = 0;
  void ForgetFound() noexcept {
    for (Found& found : found_) found.known = false;
  }
  ShortNameRoom shortNames_;
};

// The text of one path at a time, in one buffer. Moving to another path keeps the pieces the two
// begin with alike and writes the rest, so that going through a node table in order costs the
// pieces in which one node's path differs from the last, and memory for the longest path alone,
// where the texts of all the distinct paths of a deep table take memory quadratic in its depth.
class PathCursor {
 public:
  explicit PathCursor(const PathTable& paths) : paths_(paths) {}

  // The text of `path`, valid until the next move.
  std::u16string_view MoveTo(PathId path);

 private:
  // The path of the text's first 1, 2, ... pieces, and where its text ends.
  struct Held {
    PathId path;
    std::size_t end;
  };

  const PathTable& paths_;
  String text_;
  std::vector<Held> held_;
};

}  // namespace pelm::detail
