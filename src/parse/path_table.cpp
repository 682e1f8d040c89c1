/*
 * Stores element paths as a tree of pieces, each entry naming its parent, and finds their ids
 * through one slot vector. Child tries a recent slot first; FindOrAdd then probes the open
 * addressing part and adds what is missing, while Find only probes. Ids index the entries and
 * start again from 0 after Clear, so Clear also drops the remembered searches and short names.
 * PathCursor rebuilds texts from the same parent links.
 */
#include "parse/path_table.hpp"

#include "genlib/checked.hpp"

#include <algorithm>
#include <cstring>

namespace pelm::detail {
namespace {

// The slot comes from the low bits and a multiplication carries upwards only, so the shifts fold
// the high bits back down.
std::size_t HashOf(PathId parent, std::u16string_view piece) noexcept {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ parent;
  for (char16_t c : piece) h = (h ^ c) * 0x100000001B3ull;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return static_cast<std::size_t>(h);
}

}  // namespace

void ShortNameRoom::Grow() {
  const unsigned bits = bits_ == 0 ? kFirstBits : bits_ + 1;
  const std::size_t size = std::size_t{1} << bits;
  written_.resize(size);
  slots_.resize(size);
  // The resize keeps the old slots' contents, so the answers have to be zeroed here.
  std::memset(slots_.data(), 0, size * sizeof(Slot));
  writes_ = 0;
  bits_ = bits;
}

void ShortNameRoom::Forget() noexcept {
  // In a room of 64 slots, 70 writes leave only the first 64 indices on record, so the whole room
  // is zeroed; up to 64 writes, resetting the listed slots is enough.
  if (writes_ <= written_.size()) {
    for (std::size_t k = 0; k < writes_; ++k) slots_[written_[k]] = {};
  } else {
    std::memset(slots_.data(), 0, slots_.size() * sizeof(Slot));
  }
  writes_ = 0;
}

void PathTable::Clear() {
  ForgetFound();
  shortNames_.Forget();
  if (slots_.empty()) {
    Start();
    return;
  }
  // A recent slot filled meanwhile can only hold the empty path's id, which is still right.
  if (entries_.size() == 1) return;  // the empty path alone, as cleared
  entries_.clear();
  pieceText_.clear();
  AssignSlots(kFirstSlots);
  AddEmptyPath();
}

// The allocations come first: should one fail, the table still has no slots.
void PathTable::Start() {
  entries_.reserve(16);
  pieceText_.reserve(128);
  AssignSlots(kFirstSlots);
  AddEmptyPath();
}

// A count of 64 gets 128 recent slots, 192 in all; from 512 on the recent part stays at 1024. The
// count must be a power of two for the masks to work.
void PathTable::AssignSlots(std::size_t count) {
  const std::size_t recent = std::min(count * 2, kMostRecentSlots);
  slots_.assign(count + recent, kNone);
  slotMask_ = count - 1;
  recentMask_ = recent - 1;
}

// Needs empty entries and free slots: the first entry gets id 0, which is kEmpty, and takes its
// slot without probing.
void PathTable::AddEmptyPath() {
  entries_.push_back({kNone, 1, 0, 0});
  slots_[HashOf(kNone, u"") & slotMask_] = kEmpty;
}

// The probe ends at a free slot at the latest, and FindOrAdd keeps at least half of them free.
PathId PathTable::FindChild(PathId parent, std::u16string_view piece,
                            std::size_t hash) const noexcept {
  const std::size_t mask = slotMask_;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const PathId id = slots_[slot];
    if (id == kNone) return kNone;
    const Entry& entry = entries_[id];
    if (entry.parent == parent && SameUnits(LastPiece(entry), piece)) return id;
  }
}

PathId PathTable::FindOrAdd(PathId parent, std::u16string_view piece, std::size_t recentSlot) {
  const std::size_t hash = HashOf(parent, piece);
  const PathId found = FindChild(parent, piece, hash);
  if (found != kNone) {
    slots_[recentSlot] = found;
    return found;
  }
  // With 64 slots, the 33rd path, counting the empty one, doubles them. The masks change with
  // that, so the recent slot is worked out again.
  if ((entries_.size() + 1) * 2 > slotMask_ + 1) {
    Grow();
    recentSlot = RecentSlot(parent, piece);
  }
  ForgetFound();  // a text found missing may have a path now
  const auto id = static_cast<PathId>(entries_.size());
  const std::uint32_t pieces = parent == kNone ? 1 : entries_[parent].pieces + 1;
  entries_.push_back({parent, pieces, pieceText_.size(), piece.size()});
  pieceText_.append(piece);
  const std::size_t mask = slotMask_;
  std::size_t slot = hash & mask;
  while (slots_[slot] != kNone) slot = (slot + 1) & mask;
  slots_[slot] = id;
  slots_[recentSlot] = id;
  return id;
}

void PathTable::Grow() {
  AssignSlots((slotMask_ + 1) * 2);
  const std::size_t mask = slotMask_;
  // The entries are distinct, so each takes the first free slot without a comparison. The recent
  // slots stay empty until paths are met again.
  for (PathId id = 0; id < entries_.size(); ++id) {
    std::size_t slot = HashOf(entries_[id].parent, LastPiece(entries_[id])) & mask;
    while (slots_[slot] != kNone) slot = (slot + 1) & mask;
    slots_[slot] = id;
  }
}

PathId PathTable::Intern(std::u16string_view text) { return Extend(kNone, text); }

PathId PathTable::Find(std::u16string_view text) const {
  if (slots_.empty()) return text.empty() ? kEmpty : kNone;
  PathId path = kNone;
  for (;;) {
    const std::size_t dot = text.find(u'.');
    const std::u16string_view piece = text.substr(0, dot);
    // For "a.b", "a" is looked up under kNone, then "b" under the id of "a".
    path = FindChild(path, piece, HashOf(path, piece));
    if (path == kNone || dot == std::u16string_view::npos) return path;
    text.remove_prefix(dot + 1);
  }
}

PathId PathTable::FindRecent(std::u16string_view text) const {
  for (const Found& found : found_) {
    if (found.known && SameUnits(found.text, text)) return found.id;
  }
  const PathId id = Find(text);
  Found& slot = found_[nextFound_];
  nextFound_ = (nextFound_ + 1) % found_.size();
  // Unset while the text changes, so that an assign that throws leaves no wrong answer behind. A
  // kNone result is remembered as well.
  slot.known = false;
  slot.text.assign(text);
  slot.id = id;
  slot.known = true;
  return id;
}

String PathTable::Text(PathId path) const {
  std::size_t size = 0;
  for (PathId p = path; p != kNone; p = entries_[p].parent) size += entries_[p].pieceSize + 1;
  // "Body.Item" sums to 5 + 5, less one as the first piece has no "." before it: 9 units,
  // prefilled with dots so that only the pieces are copied. The path must not be kNone, or the
  // size would wrap.
  String text(size - 1, u'.');
  std::size_t end = text.size();
  for (PathId p = path; p != kNone; p = entries_[p].parent) {
    const std::u16string_view piece = LastPiece(entries_[p]);
    end -= piece.size();
    std::copy(piece.begin(), piece.end(), text.begin() + static_cast<std::ptrdiff_t>(end));
    if (end > 0) --end;
  }
  return text;
}

// Testing "Order.Item" for "r.Item" strips "Item" and the ".", then finds that "Order" ends with
// "r".
bool PathTable::EndsWith(PathId path, std::u16string_view suffix) const {
  for (PathId p = path; p != kNone; p = entries_[p].parent) {
    const std::u16string_view piece = LastPiece(entries_[p]);
    if (suffix.size() <= piece.size()) return piece.ends_with(suffix);
    if (!suffix.ends_with(piece)) return false;
    suffix.remove_suffix(piece.size());
    if (entries_[p].parent == kNone) return false;  // the text is shorter than the suffix
    if (suffix.back() != u'.') return false;
    suffix.remove_suffix(1);
    if (suffix.empty()) return true;
  }
  return suffix.empty();
}

std::u16string_view PathCursor::MoveTo(PathId path) {
  // Up from the path to the deepest of its paths that the text holds already, adding up what
  // the pieces below it take, each with the "." before it.
  std::size_t added = 0;
  PathId kept = path;
  for (; kept != PathTable::kNone; kept = paths_.Parent(kept)) {
    const std::uint32_t pieces = paths_.Pieces(kept);
    if (pieces <= held_.size() && held_[pieces - 1].path == kept) break;
    added += paths_.LastPiece(kept).size() + 1;
  }
  const std::size_t keep = kept == PathTable::kNone ? 0 : paths_.Pieces(kept);
  if (keep == 0) --added;  // the first piece has no "." before it
  // Then the pieces written from the end back.
  text_.resize((keep == 0 ? 0 : held_[keep - 1].end) + added);
  // Going from "a.b.c" to "a.b.d" keeps 2 pieces, which end at 3, and adds 2 units: "d" goes to 4
  // and its "." to 3.
  held_.resize(paths_.Pieces(path));
  std::size_t at = text_.size();
  for (PathId p = path; p != kept; p = paths_.Parent(p)) {
    held_[paths_.Pieces(p) - 1] = {p, at};
    const std::u16string_view piece = paths_.LastPiece(p);
    at -= piece.size();
    std::copy(piece.begin(), piece.end(), text_.begin() + static_cast<std::ptrdiff_t>(at));
    if (at > 0) text_[--at] = u'.';
  }
  return text_;
}

}  // namespace pelm::detail
