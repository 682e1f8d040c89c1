/*
 * Resets, trims and reads the node table, which stores slot 0 and the pushed nodes while the slots
 * above them share one empty record.
 */
#include "parse/node_table.hpp"

#include "genlib/checked.hpp"

namespace pelm::detail {
namespace {

const NodeRecord kEmptyRecord{};

}  // namespace

std::u16string_view MarkerText(Marker marker) noexcept {
  switch (marker) {
    case Marker::Attributes:
      return u"<*";
    case Marker::Closed:
      return u"<>";
    case Marker::None:
      break;
  }
  return {};
}

void NodeTable::Reset(std::int32_t highestSlot) {
  records_.Reuse();
  paths_.Clear();
  // Slot 0 is stored but not counted, so the records number count_ + 1 and Root() has a record
  // before the first push.
  records_.push_back(kEmptyRecord);
  count_ = 0;
  highestSlot_ = highestSlot;
  ++generation_;
}

void NodeTable::ReleaseSpare() {
  records_.ReleaseSpare();
  if (openNodes_.size() > kKeptDepth) {
    openNodes_.resize(kKeptDepth);
    openNodes_.shrink_to_fit();
  }
}

const NodeRecord& NodeTable::Slot(std::int32_t i) const {
  // After Reset(5) and two pushes, slots 3 to 5 give the empty record and 6 throws.
  if (i < 0 || i > highestSlot_) ThrowIndex("node outside the node table");
  if (i > count_) return kEmptyRecord;
  return records_[static_cast<std::size_t>(i)];
}

NodeEntry NodeTable::Entry(std::int32_t i) const {
  const NodeRecord& node = Slot(i);
  return WithTexts(node, paths_.Text(node.cPath), String(MarkerText(node.cMarker)));
}

}  // namespace pelm::detail
