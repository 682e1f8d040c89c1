#include "parse/value_index.hpp"

#include "genlib/char_search.hpp"
#include "genlib/checked.hpp"

#include <algorithm>
#include <bit>
#include <utility>

namespace pelm::detail {

namespace {

// Where the node's start tag begins in the input lines, or nullptr when its line is not there.
const void* StartTag(const NodeRecord& node, const InputLines& lines) noexcept {
  if (node.nBegLine < 1 || node.nBegLine > lines.Count()) return nullptr;
  const LineText line = lines.Line(node.nBegLine);
  // Positions count from 1. One past the line is cut to the line's end, and so is 0, because minus
  // one becomes a huge size. Search uses the pointer only for prefetching.
  const std::size_t at = std::min(static_cast<std::size_t>(node.nBegPos - 1), line.size);
  return line.wide ? static_cast<const void*>(line.Wide() + at)
                   : static_cast<const void*>(line.Narrow() + at);
}

}  // namespace

bool ValueIndex::Key::Current(const QueryContext& context) const noexcept {
  return nodeGeneration == context.nodes.Generation() &&
         lineGeneration == context.lines.Generation();
}

bool ValueIndex::Key::Is(const QueryContext& context, const PathTest& matches,
                         std::u16string_view attribute) const {
  return Current(context) && suffix == matches.Suffix() && compared == matches.Compared() &&
         cAttribute == attribute;
}

ValueIndex::Index* ValueIndex::Serving(QueryContext& context, const PathTest& matches,
                                       std::u16string_view cAttribute) {
  for (auto index = indexes_.begin(); index != indexes_.end();) {
    if ((*index)->key.Current(context)) {
      ++index;
    } else {
      Retire(std::move(*index));
      index = indexes_.erase(index);
    }
  }
  std::erase_if(asked_, [&](const Key& key) { return !key.Current(context); });
  const auto is = [&](const Key& key) { return key.Is(context, matches, cAttribute); };
  auto index = std::find_if(indexes_.begin(), indexes_.end(),
                            [&](const auto& candidate) { return is(candidate->key); });
  if (index == indexes_.end()) {
    // A search asked once runs linearly; an index pays when it is asked again.
    const auto asked = std::find_if(asked_.begin(), asked_.end(), is);
    if (asked == asked_.end()) {
      asked_.insert(asked_.begin(),
                    Key{context.nodes.Generation(), context.lines.Generation(), matches.Suffix(),
                        String(matches.Compared()), String(cAttribute)});
      if (asked_.size() > kAsked) asked_.pop_back();
      return nullptr;
    }
    asked_.erase(asked);
    indexes_.push_back(Build(context, matches, cAttribute));
    index = indexes_.end() - 1;
  }
  std::rotate(indexes_.begin(), index, index + 1);
  if (indexes_.size() > kIndexes) {
    Retire(std::move(indexes_.back()));
    indexes_.pop_back();
  }
  return indexes_.front().get();
}

void ValueIndex::Retire(std::unique_ptr<Index> index) noexcept {
  // The storage of a large message's index is given back rather than kept for small ones.
  if (index->entries.capacity() > kKeptEntries) return;
  index->Clear();
  spare_ = std::move(index);
}

void ValueIndex::Index::Clear() noexcept {
  candidates.clear();
  failures.clear();
  entries.clear();
  values.clear();
  found.clear();
  valueOf.clear();
  placed.clear();
}

std::optional<std::int32_t> ValueIndex::Search(QueryContext& context, const PathTest& matches,
                                               std::u16string_view cAttribute,
                                               std::u16string_view wanted, std::int64_t first,
                                               std::int64_t last, std::int16_t nCount) {
  const Index* index = Serving(context, matches, cAttribute);
  if (index == nullptr) return std::nullopt;
  if (first > last) return 0;
  const std::int64_t end = std::min<std::int64_t>(last, context.nodes.HighestSlot());

  // The pass that ends the search: the nCount-th node with the value from `first` on.
  const Index::Bucket range = index->EntriesOf(wanted);
  const auto from = index->entries.begin() + range.from;
  const auto to = index->entries.begin() + range.to;
  const auto at = std::lower_bound(from, to, first,
                                   [](const Entry& e, std::int64_t node) { return e.node < node; });
  const std::ptrdiff_t skip = nCount > 1 ? nCount - 1 : 0;
  std::int64_t stop = -1;
  if (to - at > skip && at[skip].node <= end) {
    stop = at[skip].node;
    context.nodes.Prefetch(at[skip].node);
    if (const auto* tag = static_cast<const char*>(at[skip].tag)) {
      // A start tag with its attributes takes a cache line or two; a client reads the node found.
      __builtin_prefetch(tag);
      __builtin_prefetch(tag + 64);
    }
  }

  // A candidate before it whose attributes cannot be loaded fails the search there.
  const auto failure = std::lower_bound(index->failures.begin(), index->failures.end(), first);
  if (failure != index->failures.end() && *failure <= end && (stop < 0 || *failure < stop)) {
    GetAttributes(*failure, context.nodes, context.lines, context.attributes);
    // The load failed when the index was built and cannot succeed now; should it, the linear
    // search takes over.
    indexes_.erase(indexes_.begin());
    return std::nullopt;
  }
  if (stop >= 0) {
    const auto node = static_cast<std::int32_t>(stop);
    DeferAttributes(node, context.nodes, context.lines, context.attributes);
    if (nCount == -32768) ThrowOverflow("match count below -32768");
    return node;
  }
  // Nothing found: the table holds the last candidate of the range.
  const auto after = std::upper_bound(index->candidates.begin(), index->candidates.end(), end);
  if (after != index->candidates.begin() && after[-1] >= first) {
    DeferAttributes(after[-1], context.nodes, context.lines, context.attributes);
  }
  if (last > context.nodes.HighestSlot()) ThrowIndex("node outside the node table");
  return 0;
}

std::unique_ptr<ValueIndex::Index> ValueIndex::Build(QueryContext& context, const PathTest& matches,
                                                     std::u16string_view cAttribute) {
  std::unique_ptr<Index> index = spare_ != nullptr ? std::move(spare_) : std::make_unique<Index>();
  index->key.nodeGeneration = context.nodes.Generation();
  index->key.lineGeneration = context.lines.Generation();
  index->key.suffix = matches.Suffix();
  index->key.compared.assign(matches.Compared());
  index->key.cAttribute.assign(cAttribute);
  const NodeTable& nodes = context.nodes;
  String value;
  for (std::int32_t i = 1; i <= nodes.HighestSlot(); ++i) {
    if (!matches(nodes.Slot(i).cPath)) continue;
    index->candidates.push_back(i);
    bool found = false;
    try {
      found = FirstAttributeValue(i, nodes, context.lines, cAttribute, value);
    } catch (const Error&) {
      index->failures.push_back(i);
      continue;
    }
    if (found) {
      index->found.push_back(
          {index->values.size(), value.size(), StartTag(nodes.Slot(i), context.lines), i});
      index->values += value;
    }
  }
  index->HashValues();
  return index;
}

// A table at most half full, so that a probe ends after a step or two. The values are numbered
// as they are first met, each bucket taking the number of its value; the entries are then placed
// value after value, which keeps each value's in node order, in time linear in their number.
void ValueIndex::Index::HashValues() {
  const std::size_t wanted = std::max<std::size_t>(16, found.size() * 2);
  buckets.assign(std::bit_ceil(wanted), {});
  const std::size_t mask = buckets.size() - 1;
  std::vector<std::uint32_t>& count = placed;  // entries of each value, until they are placed
  valueOf.resize(found.size());
  for (std::size_t e = 0; e < found.size(); ++e) {
    const std::u16string_view value = ValueOf(found[e]);
    std::size_t slot = FirstBucket(value);
    // While building, a used bucket holds its value's number in `from` and the first entry
    // with the value, plus one, in `to`.
    while (buckets[slot].to != 0 && !SameUnits(ValueOf(found[buckets[slot].to - 1]), value)) {
      slot = (slot + 1) & mask;
    }
    if (buckets[slot].to == 0) {
      buckets[slot] = {static_cast<std::uint32_t>(count.size()), static_cast<std::uint32_t>(e + 1)};
      count.push_back(0);
    }
    valueOf[e] = buckets[slot].from;
    ++count[buckets[slot].from];
  }
  std::uint32_t start = 0;
  for (std::uint32_t& next : count) start += std::exchange(next, start);
  for (Bucket& bucket : buckets) {
    if (bucket.to == 0) continue;
    const std::uint32_t from = placed[bucket.from];
    const std::uint32_t after = bucket.from + 1 < placed.size()
                                    ? placed[bucket.from + 1]
                                    : static_cast<std::uint32_t>(found.size());
    bucket = {from, after};
  }
  entries.resize(found.size());
  for (std::size_t e = 0; e < found.size(); ++e) entries[placed[valueOf[e]]++] = found[e];
  if (found.capacity() > kKeptEntries) {
    found = {};
    valueOf = {};
    placed = {};
  }
}

ValueIndex::Index::Bucket ValueIndex::Index::EntriesOf(std::u16string_view value) const noexcept {
  const std::size_t mask = buckets.size() - 1;
  // The loop has no bound of its own; it ends because at least half of the buckets are free.
  for (std::size_t slot = FirstBucket(value);; slot = (slot + 1) & mask) {
    const Bucket& bucket = buckets[slot];
    if (bucket.to == 0) return {};
    if (SameUnits(ValueOf(entries[bucket.from]), value)) return bucket;
  }
}

}  // namespace pelm::detail
