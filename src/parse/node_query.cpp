#include "parse/node_query.hpp"

#include "genlib/checked.hpp"
#include "parse/value_index.hpp"

namespace pelm::detail {
namespace {

String OptionalText(const Variant& value, const char* name) {
  if (value.IsMissing()) return {};
  try {
    return ToText(value);
  } catch (Error& e) {
    e.ForArgument(name);
    throw;
  }
}

}  // namespace

// generation_ starts at 0 and a table's at 1, so the first call fills the cache. It is sized for
// the paths known then, so the table must gain no path between that call and its next reset.
bool SuffixMatches::Test(const NodeTable& nodes, PathId path, std::u16string_view suffix) {
  if (generation_ != nodes.Generation() || suffix_ != suffix) {
    // Nothing is kept until both are made, so that a failed allocation leaves no answers that
    // seem to be for this table and suffix.
    std::vector<std::uint8_t> answers(nodes.Paths().Size(), kUnknown);
    String kept(suffix);
    answers_.swap(answers);
    suffix_.swap(kept);
    generation_ = nodes.Generation();
  }
  std::uint8_t& answer = answers_[path];
  if (answer == kUnknown) answer = nodes.Paths().EndsWith(path, suffix) ? kMatch : kNoMatch;
  return answer == kMatch;
}

PathTest::PathTest(const NodeTable& nodes, SuffixMatches& suffixes, std::u16string_view cElement)
    : nodes_(nodes),
      suffixes_(suffixes),
      suffix_(!cElement.empty() && cElement.front() == u'*'),
      compared_(suffix_ ? cElement.substr(1) : cElement) {
  To16(compared_.size(), "element pattern longer than 32767 characters");
  if (!suffix_) exact_ = nodes.Paths().FindRecent(compared_);
}

namespace {

// The node search, with `wanted` as the value wanted. Where the search read the first value of
// the attribute pattern of the node found, `value` holds it and `valueRead` is true.
std::int32_t Search(QueryContext& context, std::int32_t nBegNode, std::int32_t nEndNode,
                    std::int16_t nCount, std::u16string_view cElement,
                    std::u16string_view cAttribute, std::u16string_view wanted, String& value,
                    bool& valueRead) {
  valueRead = false;
  const NodeTable& nodes = context.nodes;
  const std::int64_t first = nBegNode <= 0 ? 1 : nBegNode;
  const std::int64_t last = nEndNode <= 0 ? nodes.Count() : nEndNode;
  std::int16_t remaining = nCount;
  context.attributes.Reset();
  const PathTest matches(nodes, context.suffixes, cElement);

  // A search for an attribute value is answered from an index once it repeats.
  if (!cAttribute.empty() && !wanted.empty()) {
    const std::optional<std::int32_t> found =
        context.index.Search(context, matches, cAttribute, wanted, first, last, nCount);
    if (found) return *found;
  }

  // Each candidate's table is only read where it is asked for: the search needs one value.
  for (std::int64_t i = first; i <= last; ++i) {
    const auto at = static_cast<std::int32_t>(i);
    if (!matches(nodes.Slot(at).cPath)) continue;
    if (cAttribute.empty()) {
      DeferAttributes(at, nodes, context.lines, context.attributes);
    } else if (!DeferredFirstValue(at, nodes, context.lines, cAttribute, context.attributes,
                                   value) ||
               (!wanted.empty() && value != wanted)) {
      continue;
    }
    if (Decrement(remaining, "match count below -32768") <= 0) {
      valueRead = !cAttribute.empty();
      return at;
    }
  }
  return 0;
}

}  // namespace

std::int32_t GetNodePointer(QueryContext& context, std::int32_t nBegNode, std::int32_t nEndNode,
                            std::int16_t nCount, std::u16string_view cElement,
                            std::u16string_view cAttribute, const Variant& cValue) {
  const String wanted = OptionalText(cValue, "cValue");
  String value;
  bool valueRead = false;
  return Search(context, nBegNode, nEndNode, nCount, cElement, cAttribute, wanted, value,
                valueRead);
}

String NodeValue(QueryContext& context, std::int32_t nBegNode, std::int32_t nEndNode,
                 std::int16_t nCount, std::u16string_view cElement, std::u16string_view cAttribute,
                 const Variant& vDefault) {
  String fallback = OptionalText(vDefault, "vDefault");
  String value;
  bool valueRead = false;
  if (Search(context, nBegNode, nEndNode, nCount, cElement, cAttribute, {}, value, valueRead) <=
      0) {
    return fallback;
  }
  if (valueRead) return value;
  LoadDeferred(context.nodes, context.lines, context.attributes);
  const AttributeEntry* entry = FirstMatch(context.attributes, cAttribute);
  return entry != nullptr ? entry->value : fallback;
}

String AttributeNames(QueryContext& context, std::int32_t nBegNode, std::int32_t nEndNode,
                      std::int16_t nCount, std::u16string_view cElement,
                      std::u16string_view cAttribute) {
  String names;
  String value;
  bool valueRead = false;
  if (Search(context, nBegNode, nEndNode, nCount, cElement, cAttribute, {}, value, valueRead) > 0) {
    LoadDeferred(context.nodes, context.lines, context.attributes);
    for (const AttributeEntry& entry : context.attributes.Entries()) {
      // A "|" joins a name only to a result that is not empty so far.
      if (!names.empty()) names += u'|';
      names += entry.name;
    }
  }
  return names;
}

void GetNodeBegEnd(const NodeTable& nodes, std::int32_t nCurrPtr, std::int32_t& nNodeBeg,
                   std::int32_t& nNodeEnd) {
  // Set before Slot can throw, so an index error leaves nNodeBeg changed and nNodeEnd as it was.
  nNodeBeg = nCurrPtr;
  nNodeEnd = nodes.Slot(nCurrPtr).nLastNode;
}

}  // namespace pelm::detail
