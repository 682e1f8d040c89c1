#include <pelmxml/component.hpp>

#include "component/state.hpp"
#include "compose/template_builder.hpp"
#include "parse/element_text.hpp"
#include "parse/parser.hpp"
#include "parse/path_table.hpp"

#include <vector>

namespace pelm {
namespace {

// Build reads the clock at every call, so an object cannot be made without one.
std::shared_ptr<const Clock> Required(std::shared_ptr<const Clock> clock) {
  if (clock == nullptr) throw Error(ErrorKind::InvalidArgument, "a component needs a clock");
  return clock;
}

}  // namespace

PELMXML::PELMXML() : PELMXML(HostClock()) {}

// A new object starts as ClearKeywordTable followed by ClearOutput leave one.
PELMXML::PELMXML(std::shared_ptr<const Clock> clock)
    : state_(std::make_unique<State>(Required(std::move(clock)))) {
  ClearKeywordTable();
  ClearOutput();
}

// Releasing an object empties its input lines as ClearInput does.
PELMXML::~PELMXML() { ClearInput(); }

Variant PELMXML::AddInput(const String& cData) {
  state_->input.AddInput(cData);
  return {};
}

void PELMXML::AddInputBytes(std::string_view bytes) { state_->input.AddInputBytes(bytes); }

void PELMXML::AddInputFile(const std::string& path) { state_->input.AddInputFile(path); }

void PELMXML::AddInputStream(std::FILE* stream) { state_->input.AddInputStream(stream); }

String PELMXML::AttributeNames(std::int32_t nBegNode, std::int32_t nEndNode, std::int16_t nCount,
                               const String& cElement, const String& cAttribute) {
  detail::QueryContext queries = state_->Queries();
  return detail::AttributeNames(queries, nBegNode, nEndNode, nCount, cElement, cAttribute);
}

void PELMXML::Build(const String& cAction, const StringArray& Template,
                    const Variant& bRetainFormat) {
  detail::Build(cAction, Template, bRetainFormat, state_->keywords, state_->output, *state_->clock,
                state_->unfilled, state_->built);
}

std::vector<UnfilledPlaceholder> PELMXML::UnfilledPlaceholders() const {
  return state_->unfilled.Placeholders();
}

// Build stores the time stamp itself at every call, whether a template places it or not.
std::vector<String> PELMXML::UnusedKeywords() const {
  std::vector<String> keys = state_->keywords.UnreadKeys();
  std::erase(keys, detail::kTimeStampKey);
  return keys;
}

void PELMXML::ClearInput() { state_->input.ClearInput(); }

void PELMXML::ClearKeywordTable() { state_->keywords.Clear(); }

void PELMXML::ClearOutput() { state_->output.ClearOutput(); }

void PELMXML::GetNodeBegEnd(std::int32_t nCurrPtr, std::int32_t& nNodeBeg,
                            std::int32_t& nNodeEnd) const {
  detail::GetNodeBegEnd(state_->nodes, nCurrPtr, nNodeBeg, nNodeEnd);
}

std::int32_t PELMXML::GetNodePointer(std::int32_t nBegNode, std::int32_t nEndNode,
                                     std::int16_t nCount, const String& cElement,
                                     const String& cAttribute, const Variant& cValue) {
  detail::QueryContext queries = state_->Queries();
  return detail::GetNodePointer(queries, nBegNode, nEndNode, nCount, cElement, cAttribute, cValue);
}

std::int16_t PELMXML::MessageLineCount() const { return state_->output.MessageLineCount(); }

String PELMXML::MessageLine(std::int16_t nLine) const { return state_->output.MessageLine(nLine); }

std::string PELMXML::MessageBytes() const { return state_->output.MessageBytes(); }

String PELMXML::MessageText() const { return state_->output.MessageText(); }

String PELMXML::NodeValue(std::int32_t nBegNode, std::int32_t nEndNode, std::int16_t nCount,
                          const String& cElement, const String& cAttribute,
                          const Variant& vDefault) {
  detail::QueryContext queries = state_->Queries();
  return detail::NodeValue(queries, nBegNode, nEndNode, nCount, cElement, cAttribute, vDefault);
}

void PELMXML::Parse() { detail::Parse(state_->input, state_->nodes); }

void PELMXML::SetKeywordValue(const String& cKeyWord, const String& cKeyValue) {
  state_->keywords.SetKeywordValue(cKeyWord, cKeyValue);
}

std::int32_t PELMXML::NodeCount() const noexcept { return state_->nodes.Count(); }

std::int32_t PELMXML::NodeSlotCount() const noexcept { return state_->nodes.HighestSlot() + 1; }

NodeEntry PELMXML::Node(std::int32_t index) const { return state_->nodes.Entry(index); }

String PELMXML::NodeText(std::int32_t node) const {
  return detail::NodeText(node, state_->nodes, state_->input, state_->textNodes);
}

std::vector<Attribute> PELMXML::NodeAttributes(std::int32_t node) const {
  detail::AttributeTable table;
  detail::GetAttributes(node, state_->nodes, state_->input, table);
  std::vector<Attribute> attributes;
  attributes.reserve(table.Entries().size());
  for (const detail::AttributeEntry& entry : table.Entries()) {
    attributes.push_back({entry.name, entry.value});
  }
  return attributes;
}

void PELMXML::ForEachNode(
    const std::function<void(std::int32_t index, const NodeView& node)>& visit) const {
  const detail::NodeTable& nodes = state_->nodes;
  // Most tables repeat a few paths over and over, so each path's text is kept once it is put
  // together, within a budget. The distinct paths of a deep table take memory quadratic in its
  // depth: past the budget, a path is put together in the cursor's one buffer at each node.
  constexpr std::size_t kKeptUnits = std::size_t{4} << 20;
  std::vector<String> kept(nodes.Paths().Size());
  std::vector<bool> isKept(kept.size());
  std::size_t keptUnits = 0;
  detail::PathCursor cursor(nodes.Paths());
  nodes.ForEachNode([&](std::int32_t index, const detail::NodeRecord& node) {
    std::u16string_view path;
    if (isKept[node.path]) {
      path = kept[node.path];
    } else {
      path = cursor.MoveTo(node.path);
      if (path.size() <= kKeptUnits - keptUnits) {
        keptUnits += path.size();
        kept[node.path] = path;
        isKept[node.path] = true;
      }
    }
    visit(index, NodeView{path, detail::MarkerText(node.cMarker),
                          static_cast<std::int32_t>(node.path), node.nLevel, node.nLastNode,
                          node.nBegLine, node.nBegPos, node.nEndLine, node.nEndPos});
  });
}

}  // namespace pelm
