#include "parse/value_index.hpp"

#include "genlib/checked.hpp"

#include <algorithm>

namespace pelm::detail {

bool ValueIndex::Key::Is(const QueryContext& context, const PathTest& matches,
                         std::u16string_view attribute) const {
  return nodeGeneration == context.nodes.Generation() &&
         lineGeneration == context.lines.Generation() && suffix == matches.Suffix() &&
         compared == matches.Compared() && cAttribute == attribute;
}

std::optional<std::int32_t> ValueIndex::Search(QueryContext& context, const PathTest& matches,
                                               std::u16string_view cAttribute,
                                               std::u16string_view wanted, std::int64_t first,
                                               std::int64_t last, std::int16_t nCount) {
  if (!ready_ || !built_.Is(context, matches, cAttribute)) {
    // A search asked once runs linearly; the index pays when it is asked again.
    if (!asked_.Is(context, matches, cAttribute)) {
      asked_ = {context.nodes.Generation(), context.lines.Generation(), matches.Suffix(),
                String(matches.Compared()), String(cAttribute)};
      return std::nullopt;
    }
    Build(context, matches, cAttribute);
  }
  if (first > last) return 0;
  const std::int64_t end = std::min<std::int64_t>(last, context.nodes.HighestSlot());

  // The pass that ends the search: the nCount-th node with the value from `first` on.
  const auto [from, to] = std::equal_range(
      entries_.begin(), entries_.end(), wanted, [this](const auto& a, const auto& b) {
        if constexpr (std::is_same_v<std::decay_t<decltype(a)>, Entry>) {
          return ValueOf(a) < b;
        } else {
          return a < ValueOf(b);
        }
      });
  const auto at = std::lower_bound(from, to, first,
                                   [](const Entry& e, std::int64_t node) { return e.node < node; });
  const std::ptrdiff_t skip = nCount > 1 ? nCount - 1 : 0;
  std::int64_t stop = -1;
  if (to - at > skip && at[skip].node <= end) stop = at[skip].node;

  // A candidate before it whose attributes cannot be loaded fails the search there.
  const auto failure = std::lower_bound(failures_.begin(), failures_.end(), first);
  if (failure != failures_.end() && *failure <= end && (stop < 0 || *failure < stop)) {
    GetAttributes(*failure, context.nodes, context.lines, context.attributes);
    ready_ = false;  // it failed when built; the load cannot succeed now
    return std::nullopt;
  }
  if (stop >= 0) {
    const auto node = static_cast<std::int32_t>(stop);
    GetAttributes(node, context.nodes, context.lines, context.attributes);
    if (nCount == -32768) ThrowOverflow("match count below -32768");
    return node;
  }
  // Nothing found: the table holds the last candidate of the range.
  const auto after = std::upper_bound(candidates_.begin(), candidates_.end(), end);
  if (after != candidates_.begin() && after[-1] >= first) {
    GetAttributes(after[-1], context.nodes, context.lines, context.attributes);
  }
  if (last > context.nodes.HighestSlot()) ThrowIndex("node outside the node table");
  return 0;
}

void ValueIndex::Build(QueryContext& context, const PathTest& matches,
                       std::u16string_view cAttribute) {
  built_ = asked_;
  ready_ = true;
  candidates_.clear();
  failures_.clear();
  entries_.clear();
  values_.clear();
  const NodeTable& nodes = context.nodes;
  for (std::int32_t i = 1; i <= nodes.HighestSlot(); ++i) {
    if (!matches(nodes.Slot(i).path)) continue;
    candidates_.push_back(i);
    try {
      GetAttributes(i, nodes, context.lines, scratch_);
    } catch (const Error&) {
      failures_.push_back(i);
      continue;
    }
    if (const AttributeEntry* entry = FirstMatch(scratch_, cAttribute)) {
      entries_.push_back({values_.size(), entry->cAttrValue.size(), i});
      values_ += entry->cAttrValue;
    }
  }
  std::stable_sort(entries_.begin(), entries_.end(),
                   [this](const Entry& a, const Entry& b) { return ValueOf(a) < ValueOf(b); });
}

}  // namespace pelm::detail
