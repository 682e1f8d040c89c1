/*
 * Keeps keyword values in a vector of slots and finds them through a separate hash index whose
 * buckets hold slot numbers. Setting a key tries the slot after the one set last, then the index,
 * and appends a slot only when both miss. Reading locates a slot number first, then takes the next
 * piece of its value and moves that slot's cursor. The buckets view the key strings inside the
 * slots, so slots that move in memory must have their buckets repointed before the next search.
 */
#include "compose/keyword_table.hpp"

#include "genlib/char_search.hpp"
#include "genlib/checked.hpp"
#include "genlib/simd/kernels.hpp"

#include <atomic>
#include <cstring>

namespace pelm::detail {
namespace {

// Relaxed order is enough because only the uniqueness of the number matters. The first one handed
// out is 1.
std::uint64_t NewGeneration() noexcept {
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::uint64_t Word(const char16_t* units) noexcept {
  std::uint64_t word;
  std::memcpy(&word, units, sizeof word);
  return word;
}

// The sizes are compared first, which also keeps both substr calls within the key.
bool SameKey(std::u16string_view key, std::u16string_view head, std::u16string_view tail) noexcept {
  return key.size() == head.size() + tail.size() && SameUnits(key.substr(0, head.size()), head) &&
         SameUnits(key.substr(head.size()), tail);
}

}  // namespace

KeywordTable::KeywordTable() noexcept : generation_(NewGeneration()) {}

void KeywordTable::Clear() noexcept {
  slots_ = {};
  buckets_ = {};
  lastSet_ = 0;
  generation_ = NewGeneration();
}

// The length is mixed into the seed because short keys are padded with zero bits: without it, an
// empty key and a single zero unit would hash alike.
std::uint32_t KeywordTable::HashKey(std::u16string_view key) noexcept {
  std::uint64_t hash = 0x9E3779B97F4A7C15u ^ key.size();
  const char16_t* units = key.data();
  const std::size_t size = key.size();
  std::size_t at = 0;
  for (; at + 4 <= size; at += 4) {
    hash = (hash ^ Word(units + at)) * 0xFF51AFD7ED558CCDu;
    hash ^= hash >> 32;
  }
  // The last units: the final four again, overlapping, when the key has that many.
  std::uint64_t tail = 0;
  if (at < size) {
    if (size >= 4) {
      // With 6 units the loop has taken units 0 to 3, and this word takes 2 to 5, so nothing past
      // the key is read.
      tail = Word(units + size - 4);
    } else {
      for (std::size_t i = 0; i < size; ++i) tail |= std::uint64_t{units[i]} << (16 * i);
    }
  }
  // The bucket comes from the low bits, which a product alone leaves blind to the high ones.
  hash ^= tail;
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCDu;
  hash ^= hash >> 33;
  hash *= 0xC4CEB9FE1A85EC53u;
  hash ^= hash >> 33;
  return static_cast<std::uint32_t>(hash);
}

// Needs a non-empty index. The probe ends because at least half the buckets are empty, and since
// keys are never removed singly, an empty bucket proves the key absent.
std::size_t KeywordTable::BucketOf(std::u16string_view head, std::u16string_view tail,
                                   std::uint32_t hash) const noexcept {
  const std::size_t mask = buckets_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Bucket& bucket = buckets_[at];
    if (bucket.slot < 0) return at;
    if (bucket.hash == hash && SameKey(bucket.key, head, tail)) return at;
  }
}

// The larger index is complete before it replaces the old one, so that a failed allocation
// leaves every key findable.
void KeywordTable::Grow() {
  std::vector<Bucket> grown(buckets_.empty() ? 16 : buckets_.size() * 2, Bucket{0, kAbsent, {}});
  const std::size_t mask = grown.size() - 1;
  for (const Bucket& bucket : buckets_) {
    if (bucket.slot < 0) continue;
    // The stored hash places the key again without reading it, and no keys are compared because
    // those in the index are all different.
    std::size_t at = bucket.hash & mask;
    while (grown[at].slot >= 0) at = (at + 1) & mask;
    grown[at] = bucket;
  }
  // Places handed out are slot numbers, not bucket positions, so they survive this and the
  // generation stays.
  buckets_.swap(grown);
}

void KeywordTable::RepointKeys() noexcept {
  for (Bucket& bucket : buckets_) {
    if (bucket.slot >= 0) bucket.key = slots_[static_cast<std::size_t>(bucket.slot)].entry.key;
  }
}

void KeywordTable::SetKeywordValue(std::u16string_view cKeyWord, std::u16string_view cKeyValue) {
  try {
    Store(cKeyWord, cKeyValue);
  } catch (Error& e) {
    e.ForKey(ToUtf8(cKeyWord));
    throw;
  }
}

String KeywordTable::FindKeywordValue(std::u16string_view cKey) {
  try {
    return String(TakeValue(Locate(cKey)));
  } catch (Error& e) {
    e.ForKey(ToUtf8(cKey));
    throw;
  }
}

void KeywordTable::Store(std::u16string_view cKeyWord, std::u16string_view cKeyValue) {
  // A client sets the same keys in the same order for every message: the entry after the one
  // set last is tried before the index.
  if (!slots_.empty()) {
    const std::size_t next = (lastSet_ + 1) % slots_.size();
    if (SameUnits(slots_[next].entry.key, cKeyWord)) {
      Reset(slots_[next], cKeyValue);
      lastSet_ = next;
      StepPastLastEntry();
      return;
    }
  }
  // Growing comes before the search, as it would invalidate the bucket reference below. With 16
  // buckets, 8 keys fit; the next call to get here doubles them.
  if ((slots_.size() + 1) * 2 > buckets_.size()) Grow();
  const std::uint32_t hash = HashKey(cKeyWord);
  Bucket& bucket = buckets_[BucketOf(cKeyWord, {}, hash)];
  const bool found = bucket.slot >= 0;
  if (found) {
    Reset(slots_[static_cast<std::size_t>(bucket.slot)], cKeyValue);
    lastSet_ = static_cast<std::size_t>(bucket.slot);
  }
  // Runs after a found key is reset but before a new one is added, so a full table still takes the
  // new value yet never grows past 32767 entries.
  StepPastLastEntry();
  if (!found) {
    const Slot* before = slots_.data();
    slots_.push_back({{String(cKeyWord), String(cKeyValue), 1}, 0});
    // The bucket is filled only once the slot exists, so a failed append leaves it empty.
    bucket = {hash, static_cast<std::int32_t>(slots_.size() - 1), slots_.back().entry.key};
    if (slots_.data() != before) RepointKeys();
    generation_ = NewGeneration();
    lastSet_ = slots_.size() - 1;
  }
}

void KeywordTable::Reset(Slot& slot, std::u16string_view cKeyValue) {
  slot.entry.values.assign(cKeyValue);
  slot.entry.nextValue = 1;
  slot.nextOffset = 0;
}

std::int32_t KeywordTable::Locate(std::u16string_view head, std::u16string_view tail,
                                  std::uint32_t hash) const noexcept {
  if (buckets_.empty()) return kAbsent;
  return buckets_[BucketOf(head, tail, hash)].slot;
}

std::u16string_view KeywordTable::TakeValue(std::int32_t located) {
  std::u16string_view result = kRemoveMarker;
  if (located != kAbsent) {
    Slot& slot = slots_[static_cast<std::size_t>(located)];
    const std::u16string_view value = slot.entry.values;
    std::size_t next = std::u16string_view::npos;
    result = {};
    if (slot.nextOffset != std::u16string_view::npos) {
      const char16_t* found =
          simd::FindUnit(value.data() + slot.nextOffset, value.size() - slot.nextOffset, u'|');
      const std::size_t bar = found == nullptr ? std::u16string_view::npos
                                               : static_cast<std::size_t>(found - value.data());
      // For "a|b" the lookups give "a", then "b", then empty text. At the last piece bar is npos,
      // and substr cuts the oversized length at the end.
      result = value.substr(slot.nextOffset, bar - slot.nextOffset);
      if (bar != std::u16string_view::npos) next = bar + 1;
    }
    // The cursor moves only when its step succeeds, so it stays at 32767 once it got there.
    Increment(slot.entry.nextValue, "keyword value cursor passes piece 32767");
    slot.nextOffset = next;
  }
  StepPastLastEntry();
  return result;
}

// Setting a key puts its cursor at 1 and every lookup moves it on.
std::vector<String> KeywordTable::UnreadKeys() const {
  std::vector<String> keys;
  for (const Slot& slot : slots_) {
    if (slot.entry.nextValue == 1) keys.push_back(slot.entry.key);
  }
  return keys;
}

const KeywordEntry& KeywordTable::Entry(std::int16_t index) const {
  if (index < 1 || index > Count()) ThrowIndex("keyword entry outside the table");
  return slots_[static_cast<std::size_t>(index - 1)].entry;
}

void KeywordTable::StepPastLastEntry() const {
  Int16 counter = Count();
  Increment(counter, "keyword table scan passes entry 32767");
}

}  // namespace pelm::detail
