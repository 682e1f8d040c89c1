#pragma once

#include <pelmxml/text.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pelm::detail {

// What a lookup answers for a key that is not in the table.
inline constexpr std::u16string_view kRemoveMarker = u"*REMOVE*";

struct KeywordEntry {
  String key;
  String values;               // one value, or several joined by "|"
  std::int16_t nextValue = 0;  // the piece the next lookup hands out
};

// The keyword table: entries in the order their keys were first set, each handing out the
// "|"-separated pieces of its value one per lookup. Observably every operation scans all
// entries without stopping at a match (so a full table of 32767 entries fails every call after
// its effect on the matching entry), but entries are found through an index and each one keeps
// the offset of its next piece, so neither the table size nor the piece number costs time.
class KeywordTable {
 public:
  KeywordTable() noexcept;
  void Clear() noexcept;
  void SetKeywordValue(std::u16string_view cKeyWord, std::u16string_view cKeyValue);
  // The next value for the key, or the removal marker. A failure of either names the key.
  String FindKeywordValue(std::u16string_view cKey);

  // A lookup in steps, so that a caller who meets the same key again can skip the search. None
  // of the steps but TakeValue has an effect; a place found stays valid until a key is added or
  // the table cleared.
  static constexpr std::int32_t kAbsent = -1;
  static std::uint32_t HashKey(std::u16string_view key) noexcept;
  // The place of the key made of head and then tail, whose HashKey is hash.
  std::int32_t Locate(std::u16string_view head, std::u16string_view tail,
                      std::uint32_t hash) const noexcept;
  std::int32_t Locate(std::u16string_view cKey) const noexcept {
    return Locate(cKey, {}, HashKey(cKey));
  }
  // Changes whenever a key is added or the table cleared, to a number no table had before: a
  // place found under the same generation is still valid.
  std::uint64_t Generation() const noexcept { return generation_; }
  // What FindKeywordValue answers for the key found at that place, with the same effects; the
  // view is valid until the table changes again.
  std::u16string_view TakeValue(std::int32_t located);

  // The keys that no lookup has read since they were set, in table order.
  std::vector<String> UnreadKeys() const;

  // Read-only view: nKeywordCount and the entries 1 to it.
  std::int16_t Count() const noexcept { return static_cast<std::int16_t>(slots_.size()); }
  const KeywordEntry& Entry(std::int16_t index) const;

 private:
  struct Slot {
    KeywordEntry entry;
    std::size_t nextOffset;  // where piece nextValue starts; npos once the pieces ran out
  };
  // The index: open addressing over the key hashes. A bucket sees its key's characters, so that
  // a lookup reads the bucket and the key, and the slot it finds only for the value.
  struct Bucket {
    std::uint32_t hash;
    std::int32_t slot;        // kAbsent for an empty bucket
    std::u16string_view key;  // the slot's key, wherever the slots are now
  };
  // The index of the bucket holding the key head + tail, or of the empty bucket where it would go.
  std::size_t BucketOf(std::u16string_view head, std::u16string_view tail,
                       std::uint32_t hash) const noexcept;
  void Store(std::u16string_view cKeyWord, std::u16string_view cKeyValue);
  // The key set again: its new value, handed out from the first piece.
  static void Reset(Slot& slot, std::u16string_view cKeyValue);
  void Grow();
  // After the slots moved: a short key lives inside its string, and moved with it.
  void RepointKeys() noexcept;

  // Every operation counts its way through all entries and one step past the last, in a 16-bit
  // counter: with 32767 entries that step overflows, and the operation fails after its effect.
  void StepPastLastEntry() const;

  std::vector<Slot> slots_;
  std::vector<Bucket> buckets_;  // a power of two in size, at most half full
  std::uint64_t generation_;
  std::size_t lastSet_ = 0;  // the entry that SetKeywordValue set last
};

}  // namespace pelm::detail
