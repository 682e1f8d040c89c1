/*
 * Keeps keywords with their "|"-separated value lists and hands out one piece at each lookup.
 * index_ maps a keyword to its place in slots_, where a cursor remembers the next piece; setting
 * the keyword again rewinds it.
 */
#include "build/keyword_table.hpp"

#include "genlib/checked.hpp"

namespace pelm::detail {

void KeywordTable::ClearKeywordTable() noexcept {
  slots_ = {};
  index_ = {};
}

void KeywordTable::SetKeywordValue(std::u16string_view cKeyWord, std::u16string_view cKeyValue) {
  const auto found = index_.find(cKeyWord);
  if (found != index_.end()) {
    Slot& slot = slots_[found->second];
    slot.entry.cValueList.assign(cKeyValue);
    slot.entry.nNextValue = 1;
    slot.nextOffset = 0;
  }
  // This comes after an update but before an insertion: with 32767 entries the step fails, an
  // existing keyword already has its new value, and a new one is not added.
  StepPastLastEntry();
  if (found == index_.end()) {
    index_.emplace(String(cKeyWord), slots_.size());
    slots_.push_back({{String(cKeyWord), String(cKeyValue), 1}, 0});
  }
}

std::u16string_view KeywordTable::FindKeywordValue(std::u16string_view cKey) {
  std::u16string_view result = kRemoveMarker;
  const auto found = index_.find(cKey);
  if (found != index_.end()) {
    Slot& slot = slots_[found->second];
    const std::u16string_view value = slot.entry.cValueList;
    std::size_t next = std::u16string_view::npos;
    result = {};
    // npos marks a list that is used up. "a|b" gives "a" and moves the offset to 2, then gives "b"
    // and sets npos; later calls give an empty text.
    if (slot.nextOffset != std::u16string_view::npos) {
      const std::size_t bar = value.find(u'|', slot.nextOffset);
      result = value.substr(slot.nextOffset, bar - slot.nextOffset);
      if (bar != std::u16string_view::npos) next = bar + 1;
    }
    // The cursor moves only when its step succeeds, so it stays at 32767 once it got there.
    Increment(slot.entry.nNextValue, "keyword value cursor passes piece 32767");
    slot.nextOffset = next;
  }
  StepPastLastEntry();
  // The view may point into the slot's own text, so the caller must use it before changing the
  // table.
  return result;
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
